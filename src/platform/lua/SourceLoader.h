#pragma once

#include <cstddef>
#include <lua.hpp>

// Lua 5.1 runs precompiled chunks without verifying them, so a hostile one can
// corrupt memory: every loader takes source text only and answers a chunk
// starting with the escape byte with a syntax error, as any bad chunk.
namespace LuaPlus
{
// lua_load's contract: 0 with the chunk on the stack, or the status with the message.
int LoadSource(lua_State* state, const char* text, size_t size, const char* chunkName);
// As luaL_loadfile, including its skipped "#" first line; standard input when path is null.
int LoadSourceFile(lua_State* state, const char* path);

// Replaces the base library's load, loadstring, loadfile and dofile, and the Lua
// file searcher of require, with ones that take source text only.
void OpenSourceOnlyLoaders(lua_State* state);
} // namespace LuaPlus
