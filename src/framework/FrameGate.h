#pragma once

#include <cstdint>

namespace SYS
{
// Caps the frame rate: a frame may start once the clock reaches the deadline, and
// the next deadline keeps the period's phase unless the frame is a period or more late.
// Two frames never start at the same clock value.
class FrameGate
{
public:
    // Milliseconds between frames; 0 means no cap.
    void SetPeriod(uint32_t period) { period_ = period; }
    uint32_t Period() const { return period_; }
    uint32_t NextDeadline() const { return nextDeadline_; }

    // True when a frame may start at this clock value, moving the deadline on.
    bool TryOpen(uint32_t now);
    // Milliseconds still to wait at this clock value; 0 when the gate would open.
    uint32_t TimeToWait(uint32_t now) const;

private:
    uint32_t period_ = 0;
    uint32_t nextDeadline_ = 0;
    bool opened_ = false;
    uint32_t lastOpening_ = 0;
};

// The main loop's gate, its period set at start-up from the frame rate.
extern FrameGate MainFrameGate;

// The millisecond clock value the gate compares: the accurate clock narrowed to
// single precision, then rounded to the nearest integer.
uint32_t FrameClock();
// Blocks until the main gate lets a frame start; returns at once when there is no period.
bool WaitForFrame();
} // namespace SYS
