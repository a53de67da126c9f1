#pragma once

namespace SYS
{
// First call of every program: starts the collector (finalizers run on demand,
// from the main loop) and lets threads register with it.
void StartRuntime();
} // namespace SYS
