#pragma once

class SYS_Window;

namespace DPY
{
// Tests and benchmarks: the display on the recording null device of a standard machine, made on
// the window, with the drawing singletons and the 2D quad batch recording what it queues. False
// when the device cannot be made. StopRecordingDevice gives everything back, the window excepted.
bool StartRecordingDevice(SYS_Window& window);
void StopRecordingDevice();
} // namespace DPY
