#pragma once

#include "input/DeviceHelper.h"
#include "math/SPM/V2d.h"

#include <cstdint>
#include <lua.hpp>
#include <string>

class SYS_Window;

namespace LuaPlus
{
class LuaObject;
}

namespace IPT
{
class MouseCursor;

// The platform-neutral mouse: five buttons and the two wheel directions as
// binary controls, the two directions of each axis (live in relative mode) as
// analogic ones, and the Lua table "Mouse".
class MouseDevice : public DeviceHelper<MouseTraits>
{
public:
    enum BinaryIndex : int32_t
    {
        ButtonLeft = 0,
        ButtonMiddle,
        ButtonRight,
        ButtonX1,
        ButtonX2,
        WheelUp,
        WheelDown,
        kBinaryCount
    };
    enum AnalogicIndex : int32_t
    {
        XLeft = 0,
        XRight,
        YUp,
        YDown,
        kAnalogicCount
    };

    MouseDevice();
    ~MouseDevice() override;

    std::string GetName() const override { return "mouse"; }

    virtual void ReadHardwareState() = 0;
    virtual void HideMouse() = 0;
    virtual void ShowMouse() = 0;
    virtual int32_t GetX() const = 0;
    virtual int32_t GetY() const = 0;
    virtual int32_t GetDeltaX() const = 0;
    virtual int32_t GetDeltaY() const = 0;
    virtual void SetPosition(int32_t x, int32_t y) = 0;
    virtual bool IsMoving() const { return GetDeltaX() != 0 || GetDeltaY() != 0; }
    virtual bool IsInClientArea() const { return inClientArea_; }
    virtual int32_t GetWheelDelta() const = 0;
    virtual bool HasWheel() const { return false; }
    virtual bool IsInRelativeMode() const = 0;
    virtual void EnterRelativeMode() = 0;
    virtual void ExitRelativeMode() = 0;
    virtual bool HasAxisControl(int32_t index) const = 0;
    virtual bool HasButton(int32_t button) const = 0;
    virtual void OnWheel(SYS_Window* /*window*/, int32_t /*delta*/) {}
    // New cursors owned by the caller; null when none can be loaded.
    virtual MouseCursor* LoadCursor(const std::string& fileName) = 0;
    virtual MouseCursor* LoadDefaultCursor() = 0;
    virtual MouseCursor* LoadCursorResource(uint32_t id) = 0;

    SPM::V2d GetPosition() const { return SPM::V2d(static_cast<float>(GetX()), static_cast<float>(GetY())); }
    // Fills the Lua table "Mouse" for this mouse.
    void RegisterLuaMethods(const LuaPlus::LuaObject& table);

protected:
    bool inClientArea_ = false;

private:
    // Lua methods.
    int GetPos(lua_State* state);
    int GetDeltaPos(lua_State* state);
    void SetRelativeMode(bool relative);
};
} // namespace IPT
