#include "input/ControlAdapters.h"

#include "core/SYS/Clock.h"
#include "input/Device.h"

#include <algorithm>

namespace IPT
{
namespace
{
uint32_t Now()
{
    return SYS::GameClock.GetCurrentTime();
}

// Differences of clock times are unsigned, so they stay right across the clock's wrap.
uint32_t Since(uint32_t start)
{
    return Now() - start;
}

constexpr uint32_t kDoubleClickTime = 200;
constexpr uint32_t kSingleClickWait = 210;
} // namespace

void AllBinaryControl::Add(BinaryControl_ABC* control)
{
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
}

Device* AllBinaryControl::GetDevice() const
{
    return &EmptyDevice::Shared();
}

bool AllBinaryControl::IsOn() const
{
    return !controls_.empty() &&
           std::all_of(controls_.begin(), controls_.end(), [](const BinaryControl_ABC* c) { return c->IsOn(); });
}

const std::string& AllBinaryControl::GetName(std::string& out) const
{
    out.clear();
    std::string name;
    for (size_t i = 0; i < controls_.size(); ++i)
        out += (i ? " & " : "") + controls_[i]->GetName(name);
    return out;
}

void BinaryControlPressed::Update()
{
    previous_ = inner_->IsOn();
}

bool BinaryControlPressed::IsOn() const
{
    return inner_->IsOn() && !previous_;
}

void BinaryControlReleased::Update()
{
    const bool on = inner_->IsOn();
    if (!previous_ && on)
        pressStart_ = Now();
    previous_ = on;
}

bool BinaryControlReleased::IsOn() const
{
    if (inner_->IsOn() || !previous_)
        return false;
    // The held time as a difference, exact at any clock value; doubles hold
    // every 32-bit time and float limit exactly.
    const double held = Since(pressStart_);
    return static_cast<double>(minPressedTime_) <= held && held <= static_cast<double>(maxPressedTime_);
}

void BinaryControlDoubleClicked::Update()
{
    if (inner_->IsOn())
    {
        ++count_;
        lastTime_ = Now();
    }
    else if (count_ != 0 && Since(lastTime_) > kDoubleClickTime)
    {
        count_ = 0;
        lastTime_ = 0;
    }
}

bool BinaryControlDoubleClicked::IsOn() const
{
    return inner_->IsOn() && count_ == 1 && Since(lastTime_) < kDoubleClickTime;
}

void BinaryControlOnDoubleClickAdapter::Update()
{
    const bool on = inner_->IsOn();
    const uint32_t elapsed = Since(startTime_);
    switch (state_)
    {
    case Idle:
        if (on)
        {
            startTime_ = Now();
            state_ = Pressed;
        }
        break;
    case Pressed:
        if (elapsed >= kSingleClickWait)
            state_ = Done; // held too long: no click
        else if (elapsed < kDoubleClickTime)
        {
            if (!on)
                state_ = Released;
        }
        else if (!on)
        {
            fired_ = 1;
            state_ = Done;
        }
        break;
    case Released:
        if (on)
            state_ = Done; // a second press: a double click, not ours
        else if (elapsed >= kSingleClickWait)
        {
            fired_ = 1;
            startTime_ = 0;
            state_ = Done;
        }
        break;
    case Done:
        // A press held too long, or a second press, must end before a new click
        // can start: otherwise a long hold would click.
        if (elapsed >= kSingleClickWait && !on)
        {
            fired_ = 0;
            state_ = Idle;
            startTime_ = 0;
        }
        break;
    }
}
} // namespace IPT
