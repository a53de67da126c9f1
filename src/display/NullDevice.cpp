/*
 * Brings the display up on a standard null GPU machine and tears it down; the machine is installed
 * before Direct3D starts, and a failed start runs the full stop.
 */
#include "display/NullDevice.h"

#include "display/Api.h"
#include "display/Immediate2dQuad.h"
#include "display/Startup.h"
#include "platform/gpu/Object.h"

#include <memory>

namespace DPY
{
bool StartRecordingDevice(SYS_Window& window)
{
    GPU::UseNullMachine(std::make_shared<GPU::Machine>(GPU::Machine::Standard()));
    if (!DPY_Api::InitDirect3D() || !DPY_Api::Instance().Create(&window))
    {
        StopRecordingDevice();
        return false;
    }
    CreateDisplayHandlers();
    Immediate2dQuad::Instance().SetRecording(true);
    return true;
}

void StopRecordingDevice()
{
    ShutdownDisplay();
    while (DPY_Api::InstancePointer())
        DPY_Api::Release();
    // Uninstalled last, once the display and the API are gone.
    GPU::UseNullMachine(nullptr);
}
} // namespace DPY
