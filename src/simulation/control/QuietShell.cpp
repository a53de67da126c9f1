/*
 * Runs a command through the command interpreter in a child process and returns its exit code.
 */
#include "simulation/control/QuietShell.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace LSD
{
int ExecuteQuietly(const char* command)
{
    const char* interpreter = std::getenv("COMSPEC");
    if (!interpreter)
        interpreter = "CMD.EXE";
    char* const arguments[] = {const_cast<char*>(interpreter), const_cast<char*>("/c"), const_cast<char*>(command),
                               nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH for the interpreter; its nonzero result is an error number.
    if (const int error = posix_spawnp(&child, interpreter, nullptr, nullptr, arguments, environ); error != 0)
        return error;
    int status = 0;
    // A wait cut short by a signal is retried; any other failure gives 0.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return 0;
    // A child ended by a signal has no exit code and reads as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}
} // namespace LSD
