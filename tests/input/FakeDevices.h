/*
 * Stands in for hardware in input tests. It provides switches, axes and keys whose state tests set
 * directly, a keyboard whose character handler hides its keys, and mouse and joypad devices built
 * from one template. A manager owns these and installs itself as the process's manager while it
 * lives. Keys hold no state of their own: each IsOn reads the keyboard's down array. The fallback
 * devices are built with empty tables.
 */
#pragma once

// Devices filled by tests, a device manager over them and the game clock set
// by hand: the neutral input classes without hardware.

#include "core/SYS/Clock.h"
#include "input/Control.h"
#include "input/DeviceManager.h"
#include "input/JoypadDevice.h"
#include "input/KeyboardDevice.h"
#include "input/MouseDevice.h"

#include <array>
#include <cstdint>
#include <string>

namespace ZephTest
{
// Sets the game clock that commands and adapters read, in milliseconds.
inline void SetGameTime(uint32_t milliseconds)
{
    // Values above INT32_MAX become negative (modular conversion since C++20). For example,
    // 0xFFFFFF00 is stored as -256, so a clock crossing the wrap runs from negative to small
    // positive times.
    SYS::GameClock.gameTime = static_cast<int32_t>(milliseconds);
}

class FakeSwitch : public IPT::BinaryHardwareControl_ABC
{
public:
    explicit FakeSwitch(IPT::Device& device) : device_(device) {}

    IPT::Device* GetDevice() const override { return &device_; }
    // Tests set on directly; nothing else changes it.
    bool IsOn() const override { return on; }

    bool on = false;

private:
    IPT::Device& device_;
};

class FakeAxis : public IPT::AnalogicHardwareControl
{
public:
    explicit FakeAxis(IPT::Device& device) : device_(device) {}

    IPT::Device* GetDevice() const override { return &device_; }
    // Returns whatever a test last stored in value, with no clamping.
    float GetValue() const override { return value; }

    float value = 0.0f;

private:
    IPT::Device& device_;
};

// A key reads the keyboard's state, so a character handler hides it.
class FakeKey : public IPT::BinaryHardwareControl_ABC
{
public:
    FakeKey(IPT::KeyboardDevice_ABC& keyboard, int32_t code) : keyboard_(keyboard), code_(code) {}

    IPT::Device* GetDevice() const override { return &keyboard_; }
    int GetCode() const override { return code_; }
    // The state is read from the keyboard on each call, so setting down or installing a handler
    // takes effect at once.
    bool IsOn() const override { return keyboard_.IsKeyDown(code_); }

private:
    IPT::KeyboardDevice_ABC& keyboard_;
    int32_t code_;
};

class FakeKeyboard : public IPT::KeyboardDevice_ABC
{
public:
    struct Fallback
    {
    };

    // Every code a key.
    FakeKeyboard() : KeyboardDevice_ABC(nullptr)
    {
        // Every code below kKeyCount gets a key that reads this keyboard's state.
        for (int32_t code = 0; code < kKeyCount; ++code)
            binaryControls_[code] = new FakeKey(*this, code);
        // Marked mounted and active, so the manager treats it as a present keyboard.
        mounted_ = true;
        inactive_ = false;
    }
    // The fallback keyboard's empty tables.
    explicit FakeKeyboard(Fallback) {}

    void ReadHardwareState() override {}
    // A key reads down only when no character handler is installed and its code lies in 0..255.
    // Codes outside that range read up instead of indexing past down.
    bool IsKeyDown(int32_t code) const override { return !handler_ && code >= 0 && code < 256 && down[code]; }
    bool GetKeyText(int32_t code, std::string& text) const override
    {
        // An empty table identifies the fallback keyboard.
        if (binaryControls_.empty())
        {
            text = "Unknown Key";
            return false;
        }
        text = "Key " + std::to_string(code);
        return true;
    }
    void SetCharHandler(CharHandler handler, void* data) override
    {
        // Installing the same handler again returns early, keeping the earlier data pointer.
        if (handler == handler_)
            return;
        handler_ = handler;
        data_ = data;
        // The keyboard goes inactive while a handler owns its input.
        SetInactive(true);
    }
    void ClearCharHandler() override
    {
        // Clearing always reactivates the keyboard, even when no handler was installed.
        SetInactive(false);
        handler_ = nullptr;
        data_ = nullptr;
    }

    // A window message reaching the installed handler; false when none took it. Key messages carry
    // their repeat count in the low bits of lParam.
    bool Deliver(uint32_t code, bool isCharacter, intptr_t lParam = 1)
    {
        // With no handler installed every message goes unhandled and Deliver answers false.
        return handler_ && handler_(code, lParam, isCharacter, data_);
    }
    size_t NameCount() const { return binaryNames_.size(); }

    // Indexed by key code; tests set an entry to hold that key down.
    std::array<bool, 256> down{};

private:
    CharHandler handler_ = nullptr;
    void* data_ = nullptr;
};

// Fakes in every place of a device's tables, or empty controls for a fallback device.
template <class Base> class FakeDevice : public Base
{
public:
    // withControls is false for fallback devices. FillEmptyControls runs in both cases, after any
    // fakes are placed.
    explicit FakeDevice(bool withControls)
    {
        if (withControls)
        {
            for (auto*& control : this->binaryControls_)
                control = new FakeSwitch(*this);
            for (auto*& control : this->analogicControls_)
                control = new FakeAxis(*this);
        }
        this->FillEmptyControls();
    }

    void ReadHardwareState() override {}
    // at() throws for a number outside the table. The cast holds only on a device built with
    // controls, where every place is a fake.
    FakeSwitch& Switch(int32_t number) { return static_cast<FakeSwitch&>(*this->binaryControls_.at(number)); }
    FakeAxis& Axis(int32_t number) { return static_cast<FakeAxis&>(*this->analogicControls_.at(number)); }
    // Sums both name tables, the figure the lookup tests check.
    size_t NameCount() const { return this->binaryNames_.size() + this->analogicNames_.size(); }
};

class FakeMouse : public FakeDevice<IPT::MouseDevice>
{
public:
    using FakeDevice::FakeDevice;

    void HideMouse() override { visible = false; }
    void ShowMouse() override { visible = true; }
    int32_t GetX() const override { return x; }
    int32_t GetY() const override { return y; }
    int32_t GetDeltaX() const override { return deltaX; }
    int32_t GetDeltaY() const override { return deltaY; }
    void SetPosition(int32_t newX, int32_t newY) override
    {
        x = newX;
        y = newY;
    }
    // The wheel never turns, and cursor loads always answer null.
    int32_t GetWheelDelta() const override { return 0; }
    bool IsInRelativeMode() const override { return relative; }
    void EnterRelativeMode() override { relative = true; }
    void ExitRelativeMode() override { relative = false; }
    bool HasAxisControl(int32_t) const override { return false; }
    bool HasButton(int32_t) const override { return false; }
    IPT::MouseCursor* LoadCursor(const std::string&) override { return nullptr; }
    IPT::MouseCursor* LoadDefaultCursor() override { return nullptr; }
    IPT::MouseCursor* LoadCursorResource(uint32_t) override { return nullptr; }

    int32_t x = 0, y = 0, deltaX = 0, deltaY = 0;
    bool relative = false;
    bool visible = true;
};

class FakeJoypad : public FakeDevice<IPT::JoypadDevice_ABC>
{
public:
    using FakeDevice::FakeDevice;

    std::string GetInstanceName() const override { return "Fake joypad"; }
};

// A device manager over fake devices, installed as the process's manager for
// its lifetime, with the predefined modifiers over its keyboard.
class TestDeviceManager : public IPT::DeviceManager
{
public:
    // The three fallbacks are built before the body, with no controls and empty tables. The
    // keyboard is created only when asked, then the predefined modifiers are added over it, and
    // only then is the manager installed as the process's instance.
    explicit TestDeviceManager(int joypadCount = 2, bool withKeyboard = true)
        : DeviceManager(nullptr), fallbackMouse_(false), fallbackKeyboard_(FakeKeyboard::Fallback{}),
          fallbackJoypad_(false)
    {
        mouse_ = new FakeMouse(true);
        if (withKeyboard)
            keyboard_ = new FakeKeyboard;
        for (int i = 0; i < joypadCount; ++i)
            joypads_.push_back(new FakeJoypad(true));
        AddPredefinedModifiers();
        SetInstance(this);
    }
    // Clearing the instance keeps later code from reaching a destroyed manager.
    ~TestDeviceManager() override { SetInstance(nullptr); }

    IPT::MouseDevice* GetFallbackMouse() override { return &fallbackMouse_; }
    IPT::KeyboardDevice_ABC* GetFallbackKeyboard() override { return &fallbackKeyboard_; }
    IPT::JoypadDevice_ABC* GetFallbackJoypad() override { return &fallbackJoypad_; }

    FakeMouse& Mouse() { return static_cast<FakeMouse&>(*mouse_); }
    // Valid only when the manager was built with a keyboard; otherwise use GetKeyboard, which
    // answers the fallback.
    FakeKeyboard& Keyboard() { return static_cast<FakeKeyboard&>(*keyboard_); }
    // at() throws for an index past the joypads created.
    FakeJoypad& Joypad(size_t index) { return static_cast<FakeJoypad&>(*joypads_.at(index)); }

private:
    FakeMouse fallbackMouse_;
    FakeKeyboard fallbackKeyboard_;
    FakeJoypad fallbackJoypad_;
};
} // namespace ZephTest
