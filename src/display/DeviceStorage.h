#pragma once

#include <boost/signals2/connection.hpp>
#include <functional>

// The two device-signal connections a holder of device storage keeps: the lost
// slot releases what the device drops, the reset slot makes it again.
class DPY_DeviceConnections
{
public:
    DPY_DeviceConnections() = default;
    ~DPY_DeviceConnections() { Disconnect(); }
    DPY_DeviceConnections(const DPY_DeviceConnections&) = delete;
    DPY_DeviceConnections& operator=(const DPY_DeviceConnections&) = delete;

    // Drops earlier connections first; nothing without a device object.
    void Connect(const std::function<void()>& onLost, const std::function<void()>& onReset);
    void Disconnect();

private:
    boost::signals2::scoped_connection lost_;
    boost::signals2::scoped_connection reset_;
};
