#pragma once

// How native objects and functions are bound to Lua: a published object is a
// table holding its address under "__object"; every bound function is a C
// closure whose one upvalue carries its target; arguments are checked by exact
// Lua type ("bad argument" at the first wrong one) before anything is called.

#include "core/LUA/LiveObjects.h"
#include "platform/lua/LuaCallDispatch.h"
#include "platform/lua/LuaObject.h"

#include <cstring>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace LUA
{
// The native object of a method call: argument 1 as a full user datum, or the
// user datum under a table's raw "__object"; otherwise a Lua error.
void* GetObjectArgument(lua_State* state);

// The class an object of T is published as: T itself, or the base a class
// hierarchy names as `using LuaPublishedClass = Base;` so that every class of it
// is published once, as that base, and its methods find their class by dynamic_cast.
template <class T, class = void> struct PublishedClass
{
    using Type = T;
};
template <class T> struct PublishedClass<T, std::void_t<typename T::LuaPublishedClass>>
{
    using Type = typename T::LuaPublishedClass;
};

// The object of a method call checked to be a live object published as T (or,
// in a published hierarchy, a live T); a Lua error ("bad argument" for argument
// 1) otherwise. An object being destroyed is no longer of its derived classes.
template <class T> T* GetCheckedObject(lua_State* state)
{
    using Published = typename PublishedClass<T>::Type;
    void* object = GetObjectArgument(state);
    if (!LiveObjects::Contains(object, TypeTagOf<Published>()))
        luaL_argerror(state, 1, "bad argument");
    if constexpr (std::is_same_v<Published, T>)
        return static_cast<T*>(object);
    else
    {
        T* derived = dynamic_cast<T*>(static_cast<Published*>(object));
        if (!derived)
            luaL_argerror(state, 1, "bad argument");
        return derived;
    }
}
// A copy of the string argument at index, empty when it is not a string.
std::string GetStringArgument(int index, lua_State* state);

// Stores object under table's "__object" and lets scripts call T's bound
// methods on it until LiveObjects::Remove(object).
template <class T> void PublishObject(const LuaPlus::LuaObject& table, T* object)
{
    using Published = typename PublishedClass<T>::Type;
    Published* published = object;
    table.SetLightUserData("__object", static_cast<void*>(published));
    LiveObjects::Add(published, TypeTagOf<Published>());
}

// The Lua type each native parameter requires; the conversion is LPCD::Get's.
template <class T, class Enable = void> struct Argument;

template <class T> struct ArgumentOfType
{
    static T Get(lua_State* state, int index) { return LPCD::Get<T>(state, index); }
};
template <class T> struct NumberArgument : ArgumentOfType<T>
{
    static bool Check(lua_State* state, int index) { return lua_type(state, index) == LUA_TNUMBER; }
};
template <class T> struct StringArgument : ArgumentOfType<T>
{
    static bool Check(lua_State* state, int index) { return lua_type(state, index) == LUA_TSTRING; }
};

template <> struct Argument<float> : NumberArgument<float>
{
};
template <> struct Argument<double> : NumberArgument<double>
{
};
template <> struct Argument<int> : NumberArgument<int>
{
};
template <> struct Argument<unsigned int> : NumberArgument<unsigned int>
{
};
template <> struct Argument<unsigned short> : NumberArgument<unsigned short>
{
};
template <> struct Argument<bool> : ArgumentOfType<bool>
{
    static bool Check(lua_State* state, int index) { return lua_type(state, index) == LUA_TBOOLEAN; }
};
template <> struct Argument<std::string> : StringArgument<std::string>
{
};
// Valid for the call only: it points into the Lua string.
template <> struct Argument<const char*> : StringArgument<const char*>
{
};

// Argument index of a raw binding as T; "bad argument" when its Lua type is not T's.
template <class T> T GetCheckedArgument(lua_State* state, int index)
{
    if (!Argument<T>::Check(state, index))
        luaL_argerror(state, index, "bad argument");
    return Argument<T>::Get(state, index);
}

namespace Detail
{
template <class M> struct MethodTraits;
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...)>
{
    using Class = C;
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)>
{
};
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraits<R (C::*)(A...)>
{
};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraits<R (C::*)(A...)>
{
};

template <class F> struct FunctionTraits;
template <class R, class... A> struct FunctionTraits<R (*)(A...)>
{
    using Result = R;
    using Arguments = std::tuple<A...>;
};

// Raw bindings take the Lua state and return how many results they pushed.
template <class Arguments, class Result>
constexpr bool kIsRaw = std::is_same_v<Result, int> && (std::is_same_v<Arguments, std::tuple<lua_State*>> ||
                                                        std::is_same_v<Arguments, std::tuple<LuaPlus::LuaState*>>);

template <class Raw> int CallRaw(lua_State* state, Raw&& call)
{
    std::string failure;
    try
    {
        return call(state);
    }
    catch (const std::exception& error)
    {
        failure = error.what();
    }
    return luaL_error(state, "%s", failure.c_str());
}

template <class Arguments> struct Invoker;

template <class... A> struct Invoker<std::tuple<A...>>
{
    // Checks every parameter's Lua type in order, then converts, calls and
    // pushes the result. A C++ exception from the call becomes a Lua error;
    // converted strings are released on every path.
    template <class R, class F> static int Run(lua_State* state, int first, F&& call)
    {
        int failed = 0;
        int index = first;
        ((failed == 0 && !Argument<std::decay_t<A>>::Check(state, index) ? failed = index : 0, ++index), ...);
        if (failed)
            return luaL_argerror(state, failed, "bad argument");
        return Convert<R>(state, first, call, std::index_sequence_for<A...>{});
    }

private:
    template <class R, class F, size_t... I>
    static int Convert(lua_State* state, int first, F& call, std::index_sequence<I...>)
    {
        std::tuple<std::decay_t<A>...> arguments{Argument<std::decay_t<A>>::Get(state, first + int(I))...};
        std::string failure;
        try
        {
            if constexpr (std::is_void_v<R>)
            {
                std::apply(call, arguments);
                return 0;
            }
            else
            {
                LPCD::Push(state, std::apply(call, arguments));
                return 1;
            }
        }
        catch (const std::exception& error)
        {
            failure = error.what();
        }
        return luaL_error(state, "%s", failure.c_str());
    }
};

template <class Tuple> struct WithoutFirst;
template <class First, class... Rest> struct WithoutFirst<std::tuple<First, Rest...>>
{
    using Type = std::tuple<Rest...>;
};

template <class T> T ReadBlock(const unsigned char* block)
{
    T value;
    std::memcpy(&value, block, sizeof value);
    return value;
}
} // namespace Detail

// Dispatcher of a member function M called on an object published as T (T is M's
// class or derives from it); Lua arguments start at 2.
template <class T, class M> int CallMethod(lua_State* state)
{
    using Traits = Detail::MethodTraits<M>;
    using Class = typename Traits::Class;
    const M method = Detail::ReadBlock<M>(static_cast<unsigned char*>(lua_touserdata(state, lua_upvalueindex(1))));
    Class* self = GetCheckedObject<T>(state);
    if constexpr (Detail::kIsRaw<typename Traits::Arguments, typename Traits::Result>)
    {
        return Detail::CallRaw(state,
                               [self, method](lua_State* raw)
                               {
                                   if constexpr (std::is_same_v<typename Traits::Arguments, std::tuple<lua_State*>>)
                                       return (self->*method)(raw);
                                   else
                                       return (self->*method)(LuaPlus::LuaState::CastState(raw));
                               });
    }
    else
    {
        return Detail::Invoker<typename Traits::Arguments>::template Run<typename Traits::Result>(
            state, 2,
            [self, method](auto&&... arguments)
            { return (self->*method)(std::forward<decltype(arguments)>(arguments)...); });
    }
}

// Dispatcher of a free function F whose first parameter is the object of the
// call, published as T; Lua arguments start at 2.
template <class T, class F> int CallObjectFunction(lua_State* state)
{
    using Traits = Detail::FunctionTraits<F>;
    using Rest = typename Detail::WithoutFirst<typename Traits::Arguments>::Type;
    const F function = Detail::ReadBlock<F>(static_cast<unsigned char*>(lua_touserdata(state, lua_upvalueindex(1))));
    T* self = GetCheckedObject<T>(state);
    if constexpr (Detail::kIsRaw<Rest, typename Traits::Result>)
        return Detail::CallRaw(state, [self, function](lua_State* raw) { return function(*self, raw); });
    else
        return Detail::Invoker<Rest>::template Run<typename Traits::Result>(
            state, 2,
            [self, function](auto&&... arguments)
            { return function(*self, std::forward<decltype(arguments)>(arguments)...); });
}

// Dispatcher of a free function F; Lua arguments start at 1.
template <class F> int CallFunction(lua_State* state)
{
    using Traits = Detail::FunctionTraits<F>;
    const F function = Detail::ReadBlock<F>(static_cast<unsigned char*>(lua_touserdata(state, lua_upvalueindex(1))));
    return Detail::Invoker<typename Traits::Arguments>::template Run<typename Traits::Result>(
        state, 1,
        [function](auto&&... arguments) { return function(std::forward<decltype(arguments)>(arguments)...); });
}

// Dispatcher of a method bound to a fixed object: it reads its own arguments.
template <class T> int CallCallee(lua_State* state)
{
    using Method = int (T::*)(lua_State*);
    const auto* block = static_cast<unsigned char*>(lua_touserdata(state, lua_upvalueindex(1)));
    T* callee = Detail::ReadBlock<T*>(block);
    const Method method = Detail::ReadBlock<Method>(block + sizeof(T*));
    return Detail::CallRaw(state, [callee, method](lua_State* raw) { return (callee->*method)(raw); });
}

// Registers under name in table a method of the objects published there as T.
template <class T, class M> void RegisterMethod(const LuaPlus::LuaObject& table, const char* name, M method)
{
    static_assert(std::is_base_of_v<typename Detail::MethodTraits<M>::Class, T>, "the method must be T's");
    table.RegisterHelper(name, &CallMethod<T, M>, nullptr, 0, &method, sizeof method);
}

// Registers under name a function taking the object (published as T) first, for
// methods that are not members of T: a function pointer or a lambda without
// captures, `[](T& self, int value) { ... }`, or `(T&, lua_State*) -> int` that
// reads its own arguments.
template <class T, class F> void RegisterObjectFunction(const LuaPlus::LuaObject& table, const char* name, F function)
{
    auto pointer = +function;
    table.RegisterHelper(name, &CallObjectFunction<T, decltype(pointer)>, nullptr, 0, &pointer, sizeof pointer);
}

template <class R, class... A>
void RegisterFunction(const LuaPlus::LuaObject& table, const char* name, R (*function)(A...))
{
    table.RegisterHelper(name, &CallFunction<R (*)(A...)>, nullptr, 0, &function, sizeof function);
}

// The callee must outlive the table's function.
template <class T>
void RegisterCallee(const LuaPlus::LuaObject& table, const char* name, T* callee, int (T::*method)(lua_State*))
{
    table.RegisterHelper(name, &CallCallee<T>, &callee, sizeof callee, &method, sizeof method);
}
} // namespace LUA
