#pragma once

namespace LuaPlus
{
// Where LuaState::DumpObject writes its text.
class LuaStateOutFile
{
public:
    virtual ~LuaStateOutFile() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void Print(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};
} // namespace LuaPlus
