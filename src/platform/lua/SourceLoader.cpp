/*
 * Replaces Lua's loaders with ones that accept only source text. LoadSource rejects a chunk whose
 * first byte starts Lua's precompiled signature and hands anything else to luaL_loadbuffer.
 * LoadSourceFile reads a whole file or standard input into memory and then calls LoadSource. The
 * script-facing load, loadstring, loadfile, dofile and require searcher all go through these two,
 * and OpenSourceOnlyLoaders installs them as globals and in package.loaders.
 */
#include "platform/lua/SourceLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace LuaPlus
{
namespace
{
// Lua's own naming of a chunk in messages: "@file" and "=name" shown bare.
std::string ChunkId(const char* chunkName)
{
    // "@scripts/a.lua" gives "scripts/a.lua"; any name without a marker gives "[string]".
    if (*chunkName == '@' || *chunkName == '=')
        return chunkName + 1;
    return "[string]";
}

// The reply of the base library's loaders: the chunk, or nil and the message.
int ChunkOrNilAndMessage(lua_State* state, int status)
{
    if (status == 0)
        return 1;
    // On failure the message is on top, so nil is pushed and moved under it, leaving nil, message.
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int LoadStringFunction(lua_State* state)
{
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    // As in Lua's loadstring, the chunk name defaults to the source text itself.
    const char* chunkName = luaL_optstring(state, 2, text);
    return ChunkOrNilAndMessage(state, LoadSource(state, text, size, chunkName));
}

int LoadFunction(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    // The pieces are gathered first, so the first byte can be checked.
    std::string text;
    for (;;)
    {
        lua_pushvalue(state, 1);
        // A reader error leaves its message on top, which is returned after nil.
        if (lua_pcall(state, 0, 1, 0) != 0)
            return ChunkOrNilAndMessage(state, LUA_ERRRUN);
        if (lua_isnil(state, -1))
            break;
        // lua_isstring is true for numbers too, so a numeric piece is taken as its text.
        if (!lua_isstring(state, -1))
        {
            lua_pushliteral(state, "reader function must return a string");
            return ChunkOrNilAndMessage(state, LUA_ERRRUN);
        }
        size_t size = 0;
        const char* piece = lua_tolstring(state, -1, &size);
        // A nil or empty piece ends the chunk and stays on the stack until the pop after the loop.
        if (size == 0)
            break;
        text.append(piece, size);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return ChunkOrNilAndMessage(state, LoadSource(state, text.data(), text.size(), chunkName));
}

int LoadFileFunction(lua_State* state)
{
    return ChunkOrNilAndMessage(state, LoadSourceFile(state, luaL_optstring(state, 1, nullptr)));
}

int DoFileFunction(lua_State* state)
{
    const char* path = luaL_optstring(state, 1, nullptr);
    // Taken after the optional path so that only the chunk and then its results lie above it;
    // after lua_call pops the chunk, the count of all results is what remains above top.
    const int top = lua_gettop(state);
    if (LoadSourceFile(state, path) != 0)
        lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - top;
}

// require's search of package.path, as Lua's own but loading source only. The
// package table is the closure's upvalue.
int SearchLuaModule(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    lua_getfield(state, lua_upvalueindex(1), "path");
    const char* templates = lua_tostring(state, -1);
    if (!templates)
        return luaL_error(state, "'package.path' must be a string");
    // Dots become directory separators, so "a.b" with the template "./?.lua" gives "./a/b.lua".
    const std::string file = luaL_gsub(state, name, ".", LUA_DIRSEP);
    std::string tried;
    for (const char* start = templates; *start;)
    {
        const char* end = std::strchr(start, *LUA_PATHSEP);
        std::string candidate(start, end ? end - start : std::strlen(start));
        start = end ? end + 1 : start + candidate.size();
        if (candidate.empty())
            continue;
        // Each search resumes after the inserted name, so a mark inside the name is never replaced
        // again.
        for (size_t mark = candidate.find(*LUA_PATH_MARK); mark != std::string::npos;
             mark = candidate.find(*LUA_PATH_MARK, mark + file.size()))
            candidate.replace(mark, 1, file);
        // Opening the file first means a missing file only adds to the tried list, while a file
        // that exists but fails to load raises an error.
        if (FILE* probe = std::fopen(candidate.c_str(), "r"))
        {
            std::fclose(probe);
            if (LoadSourceFile(state, candidate.c_str()) != 0)
                return luaL_error(state, "error loading module " LUA_QS " from file " LUA_QS ":\n\t%s", name,
                                  candidate.c_str(), lua_tostring(state, -1));
            return 1;
        }
        tried += "\n\tno file '" + candidate + "'";
    }
    // Returning the list of tried files as a string lets require add it to its "module not found"
    // message.
    lua_pushlstring(state, tried.data(), tried.size());
    return 1;
}
} // namespace

int LoadSource(lua_State* state, const char* text, size_t size, const char* chunkName)
{
    // Compared after any "#" line is skipped, on the first byte of what is actually parsed.
    if (size > 0 && text[0] == LUA_SIGNATURE[0])
    {
        lua_pushfstring(state, "%s: attempt to load a binary chunk", ChunkId(chunkName).c_str());
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, text, size, chunkName);
}

int LoadSourceFile(lua_State* state, const char* path)
{
    // The "@" or "=" prefix lets Lua's messages show the path bare, and it is skipped again when
    // the read fails.
    const std::string chunkName = path ? std::string("@") + path : std::string("=stdin");
    FILE* file = path ? std::fopen(path, "rb") : stdin;
    if (!file)
    {
        lua_pushfstring(state, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    std::string text;
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    // Standard input is left open for the caller.
    if (path)
        std::fclose(file);
    if (failed)
    {
        lua_pushfstring(state, "cannot read %s", chunkName.c_str() + 1);
        return LUA_ERRFILE;
    }
    // A "#" first line (a Unix exec line) is skipped; its newline stays, so
    // line numbers do not move.
    const size_t start = text.compare(0, 1, "#") == 0 ? std::min(text.find('\n'), text.size()) : 0;
    return LoadSource(state, text.data() + start, text.size() - start, chunkName.c_str());
}

void OpenSourceOnlyLoaders(lua_State* state)
{
    const luaL_Reg base[] = {{"load", LoadFunction},
                             {"loadstring", LoadStringFunction},
                             {"loadfile", LoadFileFunction},
                             {"dofile", DoFileFunction}};
    for (const luaL_Reg& entry : base)
    {
        lua_pushcfunction(state, entry.func);
        lua_setfield(state, LUA_GLOBALSINDEX, entry.name);
    }
    lua_getglobal(state, "package");
    if (lua_istable(state, -1))
    {
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1))
        {
            lua_pushvalue(state, -2);
            lua_pushcclosure(state, SearchLuaModule, 1);
            // Index 2 of the loaders is Lua 5.1's Lua file searcher; the closure keeps the package
            // table so it can read package.path.
            lua_rawseti(state, -2, 2);
        }
        lua_pop(state, 1);
    }
    // Pops package, or the non-table found there, leaving the stack as it was.
    lua_pop(state, 1);
}
} // namespace LuaPlus
