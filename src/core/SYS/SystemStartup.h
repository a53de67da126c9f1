#pragma once

namespace SYS
{
// The system start-up, first thing of the platform step: the clocks, then the
// frame-rate counter, so that every frame the clock ticks before the counter
// counts; then the disk file system, whose memory file system becomes current,
// and the file option handler.
// Runs once per process; later calls do nothing. True.
bool Initialize();
} // namespace SYS
