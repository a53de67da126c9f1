#include "core/LUA/ConfinedEnvironment.h"

#include "core/SYS/Paths.h"
#include "platform/lua/SourceLoader.h"

#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <string>

namespace LUA
{
namespace
{
// The registry key of the state's environment.
const char kEnvironmentKey = 0;

// Every confined function closes over the environment (upvalue 1) and the real
// function or table it stands in front of (upvalue 2).
constexpr int kEnvironment = 1;
constexpr int kReal = 2;

// The string argument at index resolved inside the data and home folders, in place;
// false (nil and a message pushed) when refused.
bool ResolveArgument(lua_State* state, int index)
{
    std::string resolved;
    if (!SYS::ResolveDataPath(luaL_checkstring(state, index), resolved))
    {
        lua_pushnil(state);
        lua_pushfstring(state, "%s: outside the data and home folders", lua_tostring(state, index));
        return false;
    }
    lua_pushstring(state, resolved.c_str());
    lua_replace(state, index);
    return true;
}

// Calls the real function with the arguments as they stand; all its results.
int CallReal(lua_State* state)
{
    const int arguments = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(kReal));
    lua_insert(state, 1);
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state);
}

// Loaded code runs in the environment too.
void ConfineTop(lua_State* state)
{
    lua_pushvalue(state, lua_upvalueindex(kEnvironment));
    lua_setfenv(state, -2);
}

// io.open, io.lines, io.input, io.output: a file name is resolved first.
int FileFunction(lua_State* state)
{
    if (lua_type(state, 1) == LUA_TSTRING && !ResolveArgument(state, 1))
        return 2;
    return CallReal(state);
}

// loadstring and load: the real (source-only) loader, its chunk confined.
int Loader(lua_State* state)
{
    const int results = CallReal(state);
    if (lua_isfunction(state, 1))
    {
        lua_pushvalue(state, 1);
        ConfineTop(state);
        lua_pop(state, 1);
    }
    return results;
}

// The chunk of the named file on top, confined; false with nil and the message pushed.
bool LoadConfinedFile(lua_State* state, int index)
{
    if (!ResolveArgument(state, index))
        return false;
    if (LuaPlus::LoadSourceFile(state, lua_tostring(state, index)) != 0)
    {
        lua_pushnil(state);
        lua_insert(state, -2);
        return false;
    }
    ConfineTop(state);
    return true;
}

int LoadFile(lua_State* state)
{
    return LoadConfinedFile(state, 1) ? 1 : 2;
}

int DoFile(lua_State* state)
{
    lua_settop(state, 1);
    if (!LoadConfinedFile(state, 1))
        return lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - 1;
}

int GetEnvironment(lua_State* state)
{
    const int results = CallReal(state);
    if (results > 0 && lua_rawequal(state, 1, LUA_GLOBALSINDEX))
    {
        lua_pushvalue(state, lua_upvalueindex(kEnvironment));
        lua_replace(state, 1);
    }
    return results;
}

// package.seeall: a module sees the environment, not the real globals.
int SeeAll(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    if (!lua_getmetatable(state, 1))
    {
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setmetatable(state, 1);
    }
    lua_pushvalue(state, lua_upvalueindex(kEnvironment));
    lua_setfield(state, -2, "__index");
    return 0;
}

bool FileExists(const std::string& path)
{
    if (FILE* file = std::fopen(SYS::ResolvePath(path).c_str(), "r"))
    {
        std::fclose(file);
        return true;
    }
    return false;
}

// The first file of package.path's relative templates that exists, empty when none; the
// templates tried are added to tried. Absolute templates name the machine's own folders.
std::string FindModule(lua_State* state, const std::string& name, std::string& tried)
{
    lua_getfield(state, lua_upvalueindex(kReal), "path");
    const std::string templates = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    lua_pop(state, 1);
    std::string file = name;
    for (char& c : file)
        if (c == '.')
            c = '/';
    for (size_t start = 0; start <= templates.size();)
    {
        const size_t end = std::min(templates.find(*LUA_PATHSEP, start), templates.size());
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty() || candidate[0] == '/' || (candidate.size() > 1 && candidate[1] == ':'))
            continue;
        for (size_t mark = candidate.find(*LUA_PATH_MARK); mark != std::string::npos;
             mark = candidate.find(*LUA_PATH_MARK, mark + file.size()))
            candidate.replace(mark, 1, file);
        if (FileExists(candidate))
            return candidate;
        tried += "\n\tno file '" + candidate + "'";
    }
    return std::string();
}

// require over package.loaded, package.preload and the relative templates of package.path.
int Require(lua_State* state)
{
    const std::string name = luaL_checkstring(state, 1);
    lua_settop(state, 1);
    lua_getfield(state, lua_upvalueindex(kReal), "loaded");
    const int loaded = lua_gettop(state);
    if (!lua_istable(state, loaded))
        return luaL_error(state, "'package.loaded' must be a table");
    lua_getfield(state, loaded, name.c_str());
    if (lua_toboolean(state, -1))
        return 1;
    lua_pop(state, 1);

    lua_getfield(state, lua_upvalueindex(kReal), "preload");
    if (lua_istable(state, -1))
        lua_getfield(state, -1, name.c_str());
    else
        lua_pushnil(state);
    if (!lua_isfunction(state, -1))
    {
        lua_settop(state, loaded);
        std::string tried;
        const std::string file = FindModule(state, name, tried);
        if (file.empty())
            return luaL_error(state, "module '%s' not found:%s", name.c_str(), tried.c_str());
        lua_pushstring(state, file.c_str());
        if (!LoadConfinedFile(state, lua_gettop(state)))
            return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s", name.c_str(), file.c_str(),
                              lua_tostring(state, -1));
    }
    lua_pushstring(state, name.c_str());
    lua_call(state, 1, 1);
    if (!lua_isnil(state, -1))
        lua_setfield(state, loaded, name.c_str());
    lua_getfield(state, loaded, name.c_str());
    if (lua_isnil(state, -1))
    {
        lua_pushboolean(state, 1);
        lua_pushvalue(state, -1);
        lua_setfield(state, loaded, name.c_str());
    }
    return 1;
}

// The proxy's lookup: the overrides first (false hides a name), then the real table.
int ProxyIndex(lua_State* state)
{
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));
    if (!lua_isnil(state, -1))
    {
        if (lua_isboolean(state, -1) && !lua_toboolean(state, -1))
            lua_pushnil(state);
        return 1;
    }
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(1));
    return 1;
}

// Pushes a closure of the function over the environment and the value at real.
void PushConfined(lua_State* state, int environment, lua_CFunction function, int real)
{
    lua_pushvalue(state, environment);
    lua_pushvalue(state, real);
    lua_pushcclosure(state, function, 2);
}

struct Override
{
    const char* name;
    lua_CFunction function; // null hides the name
};

// A table that reads the real library named library but for the overrides, and writes to it.
void SetProxy(lua_State* state, int environment, const char* library, std::initializer_list<Override> overrides)
{
    lua_getglobal(state, library);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return;
    }
    const int real = lua_gettop(state);
    lua_newtable(state);
    const int table = lua_gettop(state);
    for (const Override& override : overrides)
    {
        if (override.function)
        {
            lua_getfield(state, real, override.name);
            PushConfined(state, environment, override.function, lua_gettop(state));
            lua_remove(state, -2);
        }
        else
            lua_pushboolean(state, 0);
        lua_setfield(state, table, override.name);
    }
    lua_newtable(state);
    lua_newtable(state);
    lua_pushvalue(state, real);
    lua_pushvalue(state, table);
    lua_pushcclosure(state, ProxyIndex, 2);
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, real);
    lua_setfield(state, -2, "__newindex");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    lua_setmetatable(state, -2);
    lua_setfield(state, environment, library);
    lua_settop(state, real - 1);
}

void SetFunction(lua_State* state, int environment, const char* name, lua_CFunction function)
{
    lua_getglobal(state, name);
    PushConfined(state, environment, function, lua_gettop(state));
    lua_setfield(state, environment, name);
    lua_pop(state, 1);
}

void BuildEnvironment(lua_State* state)
{
    lua_newtable(state);
    const int environment = lua_gettop(state);
    lua_newtable(state);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    lua_setfield(state, -2, "__newindex");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    lua_setmetatable(state, environment);
    lua_pushvalue(state, environment);
    lua_setfield(state, environment, "_G");

    SetFunction(state, environment, "loadstring", Loader);
    SetFunction(state, environment, "load", Loader);
    SetFunction(state, environment, "loadfile", LoadFile);
    SetFunction(state, environment, "dofile", DoFile);
    SetFunction(state, environment, "getfenv", GetEnvironment);
    lua_getglobal(state, "package");
    PushConfined(state, environment, Require, lua_gettop(state));
    lua_setfield(state, environment, "require");
    lua_pop(state, 1);
    SetProxy(state, environment, "io",
             {{"open", FileFunction},
              {"lines", FileFunction},
              {"input", FileFunction},
              {"output", FileFunction},
              {"popen", nullptr}});
    SetProxy(state, environment, "os",
             {{"execute", nullptr}, {"exit", nullptr}, {"remove", nullptr}, {"rename", nullptr}});
    SetProxy(state, environment, "package", {{"loadlib", nullptr}, {"loaders", nullptr}, {"seeall", SeeAll}});
    // The engine's shell-command global runs commands too: here it reads false.
    lua_pushboolean(state, 0);
    lua_setfield(state, environment, "execute_quietly");

    // The debug library reaches every environment and upvalue: only its traceback stays.
    lua_newtable(state);
    lua_getglobal(state, "debug");
    if (lua_istable(state, -1))
        lua_getfield(state, -1, "traceback");
    else
        lua_pushnil(state);
    lua_setfield(state, -3, "traceback");
    lua_pop(state, 1);
    lua_setfield(state, environment, "debug");
}
} // namespace

void PushConfinedEnvironment(lua_State* state)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kEnvironmentKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    BuildEnvironment(state);
    lua_pushlightuserdata(state, const_cast<char*>(&kEnvironmentKey));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

void SetConfinedEnvironment(lua_State* state, int index)
{
    const int function = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    PushConfinedEnvironment(state);
    lua_setfenv(state, function);
}
} // namespace LUA
