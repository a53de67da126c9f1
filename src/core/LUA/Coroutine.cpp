#include "core/LUA/Coroutine.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "platform/lua/LuaException.h"

#include <sys/stat.h>

namespace LUA
{
namespace
{
bool IsFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

void Coroutine::OnError(const std::string& message)
{
    SYS::Report(SYS::Error, 0, "Error running LUA script (%s)", message.c_str());
}

void Coroutine::Reset()
{
    started_ = false;
    pendingPath_.clear();
    thread_ = parent_->CreateThread();
    threadState_ = thread_.ToThread();
}

void Coroutine::SetScript(const std::string& name)
{
    // Script names come from scripts and levels: a path that leaves the data
    // and home folders is refused like a missing file.
    std::string path;
    if (!SYS::ResolveDataPath(GetScriptDirectory() + "/" + name + "." + GetScriptExtension(), path) || !IsFile(path))
        return;
    scriptName_ = name;
    Reset();
    pendingPath_ = path;
}

void Coroutine::Resume()
{
    if (!started_ && !pendingPath_.empty())
    {
        try
        {
            if (threadState_->LoadFile(pendingPath_.c_str()) == 0)
                started_ = true;
            else
            {
                OnError(LuaPlus::ErrorText(threadState_->GetCState()));
                pendingPath_.clear();
            }
        }
        catch (const LuaPlus::LuaException& error)
        {
            OnError(error.what());
            Stop();
        }
    }
    if (!started_)
        return;

    // The script may choose the next script while it runs: its own thread stays
    // on the parent's stack until it stops (cheaper than a registry reference),
    // and the choice stays pending.
    lua_State* parentState = parent_->GetCState();
    thread_.Push(parentState);
    const int anchor = lua_gettop(parentState);
    LuaPlus::LuaState* runningState = threadState_;
    lua_State* running = runningState->GetCState();
    const int status = runningState->CoResume(0);
    if (status != LUA_YIELD)
    {
        if (status != 0)
            OnError(LuaPlus::ErrorText(running));
        // A finished script is not resumed again: that would only report a dead coroutine.
        if (threadState_->GetCState() == running)
            Stop();
    }
    if (lua_gettop(parentState) >= anchor && lua_tothread(parentState, anchor) == running)
        lua_remove(parentState, anchor);
}

void Coroutine::Stop()
{
    started_ = false;
    pendingPath_.clear();
}
} // namespace LUA
