#pragma once

#include "input/Control.h"

#include <cstdint>
#include <cfloat>
#include <vector>

namespace IPT
{
// On while every one of its controls is on; never on when empty.
class AllBinaryControl : public BinaryControl_ABC
{
public:
    // Appends the control unless it is already listed.
    void Add(BinaryControl_ABC* control);

    Device* GetDevice() const override;
    bool IsOn() const override;
    // Its controls' names joined with " & ".
    const std::string& GetName(std::string& out) const override;

private:
    std::vector<BinaryControl_ABC*> controls_;
};

// An adapter over one control: consumption, device and name are the inner control's.
template <class Base, class Inner> class SingleControlAdapter : public Base
{
public:
    explicit SingleControlAdapter(Inner* inner) : inner_(inner) {}

    void Consume() override { inner_->Consume(); }
    bool IsConsumed() const override { return inner_->IsConsumed(); }
    Device* GetDevice() const override { return inner_->GetDevice(); }
    const std::string& GetName(std::string& out) const override { return inner_->GetName(out); }

protected:
    Inner* inner_;
};

using BinaryAdapter = SingleControlAdapter<BinaryControl_ABC, BinaryControl_ABC>;

// On in the first frame of a press.
class BinaryControlPressed : public BinaryAdapter
{
public:
    using BinaryAdapter::BinaryAdapter;

    void Update() override;
    BinaryControl_ABC* GetPressed() override { return this; }
    bool IsOn() const override;

private:
    bool previous_ = false;
};

// On in the frame of a release that ends a press lasting between the minimum
// and the maximum time (milliseconds of the game clock).
class BinaryControlReleased : public BinaryAdapter
{
public:
    using BinaryAdapter::BinaryAdapter;

    void Update() override;
    BinaryControl_ABC* GetReleased() override { return this; }
    bool IsOn() const override;

    void SetMaxPressedTime(float milliseconds) { maxPressedTime_ = milliseconds; }
    void SetMinPressedTime(float milliseconds) { minPressedTime_ = milliseconds; }

private:
    bool previous_ = false;
    float maxPressedTime_ = FLT_MAX;
    float minPressedTime_ = 0.0f;
    uint32_t pressStart_ = 0;
};

// On at the second of two presses less than 200 ms apart.
class BinaryControlDoubleClicked : public BinaryAdapter
{
public:
    using BinaryAdapter::BinaryAdapter;

    void Update() override;
    bool IsOn() const override;

private:
    int32_t count_ = 0;
    uint32_t lastTime_ = 0;
};

// A single click that waits to be sure no second click follows: on for one
// update once a short press was not followed by another within 210 ms.
class BinaryControlOnDoubleClickAdapter : public BinaryAdapter
{
public:
    using BinaryAdapter::BinaryAdapter;

    void Update() override;
    bool IsOn() const override { return fired_ == 1; }

private:
    enum State : int32_t
    {
        Idle = 0,
        Pressed = 1,
        Released = 3,
        Done = 4,
    };

    int32_t fired_ = 0;
    int32_t state_ = Idle;
    uint32_t startTime_ = 0;
};

// On while the analogic value is above one half.
class Analogic2BinaryControlAdapter : public SingleControlAdapter<BinaryControl_ABC, AnalogicControl_ABC>
{
public:
    using SingleControlAdapter::SingleControlAdapter;

    bool IsOn() const override { return inner_->GetValue() > 0.5f; }
};

// 1 while the binary control is on, else 0.
class Binary2AnalogicControlAdapter : public SingleControlAdapter<AnalogicControl_ABC, BinaryControl_ABC>
{
public:
    using SingleControlAdapter::SingleControlAdapter;

    float GetValue() const override { return inner_->IsOn() ? 1.0f : 0.0f; }
};
} // namespace IPT
