#pragma once

#include <exception>
#include <string>

namespace LuaPlus
{
// A failed Lua operation seen from native code; carries Lua's error text.
class LuaException : public std::exception
{
public:
    explicit LuaException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
} // namespace LuaPlus
