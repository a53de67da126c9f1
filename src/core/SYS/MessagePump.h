#pragma once

#include <cstdint>

namespace SYS
{
// The per-frame slot: waits for a message while the application is suspended
// (unless the loading screen is drawing), then dispatches every queued
// message. The quit message ends the process through the normal exit, code 0,
// so the exit signal's slots run.
void PumpMessages();
// How many pumps have run: what only messages change cannot change between two.
uint32_t PumpCount();
} // namespace SYS
