#pragma once

namespace SYS
{
// First call of every program: starts the collector (finalizers run on demand,
// from the main loop) and lets threads register with it.
void StartRuntime();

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
