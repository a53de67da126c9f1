#pragma once

namespace SYS
{
// First call of every program: starts the collector (one marker thread, finalizers
// run on demand from the main loop), lets threads register with it, then makes the
// names made at load so that they are the first texts interned.
void StartRuntime();

// Runs the finalizers of the objects the collector found unreachable. Called once
// a frame by the main loop, so that GL and OpenAL objects are released on the main
// thread only. Returns how many ran.
int RunFinalizers();

// Every thread we start registers with the collector for its whole life, so that
// the objects it alone points to are not reclaimed.
class CollectorThreadScope
{
public:
    CollectorThreadScope();
    ~CollectorThreadScope();
    CollectorThreadScope(const CollectorThreadScope&) = delete;
    CollectorThreadScope& operator=(const CollectorThreadScope&) = delete;

private:
    bool registered_;
};
} // namespace SYS
