/*
 * Binds device-lost and device-reset callbacks through the API singleton; Connect disconnects
 * first, so calling it again replaces rather than adds.
 */
#include "display/DeviceStorage.h"

#include "display/Api.h"

void DPY_DeviceConnections::Connect(const std::function<void()>& onLost, const std::function<void()>& onReset)
{
    Disconnect();
    DPY_Api* api = DPY_Api::InstancePointer();
    if (!api)
        return;
    lost_ = api->ConnectDeviceLost(onLost);
    reset_ = api->ConnectDeviceReset(onReset);
}

void DPY_DeviceConnections::Disconnect()
{
    lost_.disconnect();
    reset_.disconnect();
}
