#pragma once

namespace LSD
{
// Lua "execute_quietly" (command): runs the interpreter named by "COMSPEC" ("CMD.EXE" when it is
// not set) with "/c" and the command, without a window, and waits for it. The interpreter's exit
// code (0 when it cannot be read), or the error number when it cannot be started.
int ExecuteQuietly(const char* command);
} // namespace LSD
