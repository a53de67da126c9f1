#pragma once

#include "input/CommandManager.h"
#include "input/Modifier.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SYS_Window;

namespace IPT
{
class AllBinaryControl;
class AnalogicControl_ABC;
class BinaryControl_ABC;
class BinaryControlReleased;
class Control_ABC;
class Device;
class JoypadDevice_ABC;
class KeyboardDevice_ABC;
class MouseDevice;

// The one owner of the input devices, of the control adapters that keep
// per-frame state, of the default command manager and of the modifier table;
// runs the input side of every frame.
class DeviceManager
{
public:
    explicit DeviceManager(SYS_Window* window);
    // Deletes the devices, the adapters and the modifiers of its table.
    virtual ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The devices that lookups answer when no real device of the kind exists.
    virtual MouseDevice* GetFallbackMouse() = 0;
    virtual KeyboardDevice_ABC* GetFallbackKeyboard() = 0;
    virtual JoypadDevice_ABC* GetFallbackJoypad() = 0;
    virtual uint32_t GetJoypadCount() const { return static_cast<uint32_t>(joypads_.size()); }
    // "joypad" (by number), "mouse" or "keyboard", compared case-sensitively;
    // null for any other name.
    virtual Device* GetDevice(uint32_t index, const std::string& name);
    // Until the next ReadHardwareState, commands answer false or 0.
    virtual void BlockInput() { inputBlocked_ = true; }

    // The process's manager; null until the framework makes it.
    static DeviceManager* Get() { return instance_; }
    // Makes the process's manager for the window unless one exists; returns it
    // (null when it could not be made).
    static DeviceManager* CreateInstance(SYS_Window* window);
    // Installs the process's manager, or takes one away (null).
    static void SetInstance(DeviceManager* manager) { instance_ = manager; }
    // Update then EndFrame on the process's manager, for a frame whose engine step threw.
    static void UpdateAndEndFrame();

    // The frame: read the devices, (the engine step), update, end.
    void ReadHardwareState();
    void Update();
    void EndFrame();

    bool IsInputBlocked() const { return inputBlocked_; }
    uint32_t GetDeviceMask() const { return deviceMask_; }
    // The real devices, falling back on the fallback devices.
    MouseDevice* GetMouse();
    KeyboardDevice_ABC* GetKeyboard();
    SYS_Window* GetWindow() const { return window_; }

    // Factories of adapters: each call makes a new adapter and lists it.
    AllBinaryControl* CreateAllBinaryControl();
    BinaryControl_ABC* CreateOnDoubleClickAdapter(BinaryControl_ABC* control);
    BinaryControl_ABC* CreatePressedAdapter(BinaryControl_ABC* control);
    BinaryControlReleased* CreateReleasedAdapter(BinaryControl_ABC* control);
    AnalogicControl_ABC* CreateBinaryToAnalogicAdapter(BinaryControl_ABC* control);
    BinaryControl_ABC* CreateAnalogicToBinaryAdapter(AnalogicControl_ABC* control);
    BinaryControl_ABC* CreateDoubleClickedAdapter(BinaryControl_ABC* control);
    // Lists a double-click detector made by a device.
    void AddDoubleClickDetector(Control_ABC* detector) { doubleClickDetectors_.push_back(detector); }

    CommandManager& GetDefaultCommandManager() { return defaultCommandManager_; }
    ModifierManager& GetModifierTable() { return modifiers_; }

protected:
    // SHFT, CTRL and ALT over the keyboard's keys (the fallback keyboard's when
    // none was found), then ANY.
    void AddPredefinedModifiers();

    MouseDevice* mouse_ = nullptr;
    KeyboardDevice_ABC* keyboard_ = nullptr;
    std::vector<JoypadDevice_ABC*> joypads_;

    static DeviceManager* instance_;

private:
    template <class Adapter> Adapter* List(std::vector<Control_ABC*>& list, Adapter* adapter);
    // The mouse, the keyboard, then the joypads, those that exist.
    template <class Visit> void ForEachDevice(Visit visit);
    // The double-click detectors, the other adapters, the single-click adapters:
    // the order of every pass over them.
    std::array<std::vector<Control_ABC*>*, 3> AdapterLists();

    // Bit 0 keyboards, bit 1 mice, bit 2 joypads.
    uint32_t deviceMask_ = 0xFFFFFFFFu;
    SYS_Window* window_;
    bool inputBlocked_ = false;
    std::vector<Control_ABC*> onDoubleClickAdapters_;
    std::vector<Control_ABC*> adapters_;
    std::vector<Control_ABC*> doubleClickDetectors_;
    CommandManager defaultCommandManager_;
    ModifierManager modifiers_;
};
} // namespace IPT
