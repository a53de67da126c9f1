#pragma once

#include "platform/lua/LuaStateOutFile.h"

#include <string>

namespace LUA
{
// Collects what is printed to it, for dumps as text.
class LuaStateOutFileString : public LuaPlus::LuaStateOutFile
{
public:
    bool Open() override;
    void Close() override {}
    void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};
} // namespace LUA
