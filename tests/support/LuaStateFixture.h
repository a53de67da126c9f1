#pragma once

#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>

namespace ZephTest
{
// A fresh Lua state for each test.
class LuaStateFixture : public testing::Test
{
protected:
    LuaStateFixture() : state_(LuaPlus::LuaState::Create()) {}
    ~LuaStateFixture() override { LuaPlus::LuaState::Destroy(state_); }

    LuaPlus::LuaState* state_;
};
} // namespace ZephTest
