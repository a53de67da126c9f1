#pragma once

#include <boost/signals2/connection.hpp>
#include <cstdint>

// A flag that toggles once its period of real time has passed. The owner sets the
// period, the first toggle time and the state, then starts it.
class SYS_Blinker
{
public:
    SYS_Blinker() = default;
    ~SYS_Blinker() { frameConnection.disconnect(); }
    SYS_Blinker(const SYS_Blinker&) = delete;
    SYS_Blinker& operator=(const SYS_Blinker&) = delete;

    // (Re)connects Update to the frame signal.
    void Start();
    void Update();

    boost::signals2::connection frameConnection;
    uint32_t period = 0;
    uint32_t nextToggleTime = 0;
    bool state = false;
};
