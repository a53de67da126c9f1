#pragma once

#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"

#include <string>

namespace LUA
{
// A script file run step by step as a coroutine of a parent state: SetScript
// names it, each Resume loads it if needed and runs it to its next yield. An
// error is reported once and ends the script until the next SetScript.
class Coroutine
{
public:
    explicit Coroutine(LuaPlus::LuaState* parent) : parent_(parent) {}
    virtual ~Coroutine() = default;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // The folder of the scripts.
    virtual std::string GetScriptDirectory() const = 0;
    // Reports "Error running LUA script (%s)".
    virtual void OnError(const std::string& message);
    virtual std::string GetScriptExtension() const { return "lua"; }

    // A fresh thread, nothing pending.
    void Reset();
    // Directory/name.extension becomes the pending script when that file
    // exists inside the data or home folder; otherwise nothing changes and a
    // running script keeps running.
    void SetScript(const std::string& name);
    void Resume();

    const std::string& GetScriptName() const { return scriptName_; }
    bool IsStarted() const { return started_; }
    LuaPlus::LuaState* GetThreadState() const { return threadState_; }

private:
    void Stop();

    LuaPlus::LuaState* parent_;
    LuaPlus::LuaObject thread_;
    LuaPlus::LuaState* threadState_ = nullptr;
    std::string pendingPath_;
    std::string scriptName_;
    bool started_ = false;
};
} // namespace LUA
