#pragma once

#include "platform/lua/LuaAutoBlock.h"
#include "platform/lua/LuaCallDispatch.h"
#include "platform/lua/LuaException.h"
#include "platform/lua/LuaObject.h"

#include <type_traits>

namespace LuaPlus
{
// A Lua function kept by native code and called with native arguments; a Lua
// error in the call becomes a LuaException and leaves the stack as it was.
template <class Result> class LuaFunction
{
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>,
                  "a Lua callback answers nothing or a truth value");

public:
    explicit LuaFunction(const LuaObject& function) : function_(function)
    {
        if (!function_.IsFunction())
            throw LuaException("m_functionObj.IsFunction()");
    }

    template <class... Arguments> Result operator()(const Arguments&... arguments) const
    {
        lua_State* state = function_.GetCState();
        LuaAutoBlock block(state);
        function_.Push(state);
        (LPCD::Push(state, arguments), ...);
        if (function_.GetState()->ProtectedCall(sizeof...(Arguments), 1) != 0)
            throw LuaException(ErrorText(state));
        if constexpr (!std::is_void_v<Result>)
            return ReadResult(state);
    }

    const LuaObject& GetFunction() const { return function_; }

private:
    static bool ReadResult(lua_State* state) { return lua_toboolean(state, -1) != 0; }

    LuaObject function_;
};

using LuaFunctionVoid = LuaFunction<void>;
} // namespace LuaPlus
