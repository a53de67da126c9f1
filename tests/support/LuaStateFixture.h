#pragma once

#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>
#include <string>

namespace ZephTest
{
// The error text of running code in the state, empty on success.
inline std::string RunLua(LuaPlus::LuaState* state, const std::string& code)
{
    std::string error;
    state->DoString(code.c_str(), &error);
    return error;
}

// A fresh Lua state for each test.
class LuaStateFixture : public testing::Test
{
protected:
    LuaStateFixture() : state_(LuaPlus::LuaState::Create()) {}
    ~LuaStateFixture() override { LuaPlus::LuaState::Destroy(state_); }

    LuaPlus::LuaState* state_;
};
} // namespace ZephTest
