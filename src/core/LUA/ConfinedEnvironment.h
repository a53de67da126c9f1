#pragma once

struct lua_State;

// Where Lua code that documents carry runs: an environment that reads and writes
// the state's globals, but whose file functions (io.open, io.lines, io.input,
// io.output, dofile, loadfile, require) resolve names inside the data and home
// folders, and which has no os.execute, io.popen, os.exit, os.remove, os.rename,
// package.loadlib, C module loaders or the engine's execute_quietly. Code loaded from inside it (loadstring,
// load, loadfile, dofile, require) runs in it too; _G and getfenv answer it, not
// the real globals, and its debug table holds traceback only.
namespace LUA
{
// Pushes the state's confined environment, made on first use.
void PushConfinedEnvironment(lua_State* state);
// Makes it the environment of the function at index.
void SetConfinedEnvironment(lua_State* state, int index);
} // namespace LUA
