/*
 * Runs the input side of a frame. ReadHardwareState clears the input block and reads each existing
 * device, Update updates the devices and then every listed adapter, and EndFrame ends the devices'
 * frames and resets each adapter's consumed state. Each adapter factory pushes its new adapter
 * into one of three lists that the manager owns, and every pass visits them in the order
 * AdapterLists gives. Device lookups fall back on the fallback devices the subclass supplies when
 * no real device was found. The destructor deletes the devices, the listed adapters and the
 * modifiers of the table.
 */
#include "input/DeviceManager.h"

#include "input/ControlAdapters.h"
#include "input/JoypadDevice.h"
#include "input/KeyboardDevice.h"
#include "input/MouseDevice.h"

namespace IPT
{
namespace
{
// Key codes of the predefined modifiers' keys.
constexpr int32_t kLeftShift = 42, kRightShift = 54;
constexpr int32_t kLeftControl = 29, kRightControl = 157;
constexpr int32_t kLeftAlt = 56, kRightAlt = 184;
} // namespace

// Stays null until SetInstance or CreateInstance installs a manager, and UpdateAndEndFrame checks
// it for that reason.
DeviceManager* DeviceManager::instance_ = nullptr;

DeviceManager::DeviceManager(SYS_Window* window) : window_(window) {}

// Only the devices held in mouse_, keyboard_ and joypads_ are deleted here; the fallback devices
// come from virtual getters and are not touched.
DeviceManager::~DeviceManager()
{
    delete mouse_;
    delete keyboard_;
    for (JoypadDevice_ABC* joypad : joypads_)
        delete joypad;
    joypads_.clear();
    // Every adapter handed out by a factory is owned through these lists, so pointers returned by
    // the Create calls dangle once the manager is gone.
    for (std::vector<Control_ABC*>* list : AdapterLists())
    {
        for (Control_ABC* adapter : *list)
            delete adapter;
        list->clear();
    }
    // Unlike the other modifier lists, the table owns its modifiers.
    modifiers_.DeleteModifiers();
}

// For a joypad, an index at or past GetJoypadCount, or a null slot, answers the fallback joypad;
// with two joypads, index 2 gives the fallback.
Device* DeviceManager::GetDevice(uint32_t index, const std::string& name)
{
    if (name == "joypad")
        return index < GetJoypadCount() && joypads_[index] ? static_cast<Device*>(joypads_[index])
                                                           : GetFallbackJoypad();
    if (name == "mouse")
        return GetMouse();
    if (name == "keyboard")
        return GetKeyboard();
    return nullptr;
}

// Does nothing when no manager has been installed.
void DeviceManager::UpdateAndEndFrame()
{
    if (!instance_)
        return;
    instance_->Update();
    instance_->EndFrame();
}

void DeviceManager::ReadHardwareState()
{
    // The block set by BlockInput lasts only until this point of the next frame.
    inputBlocked_ = false;
    if (mouse_)
        mouse_->ReadHardwareState();
    if (keyboard_)
        keyboard_->ReadHardwareState();
    for (JoypadDevice_ABC* joypad : joypads_)
        joypad->ReadHardwareState();
}

void DeviceManager::Update()
{
    ForEachDevice([](Device& device) { device.Update(); });
    // Adapters are updated only after every device, list by list in the AdapterLists order.
    for (std::vector<Control_ABC*>* list : AdapterLists())
        for (Control_ABC* adapter : *list)
            adapter->Update();
}

void DeviceManager::EndFrame()
{
    ForEachDevice([](Device& device) { device.EndFrame(); });
    // Consumed marks are reset once per frame, after the devices have ended their frame.
    for (std::vector<Control_ABC*>* list : AdapterLists())
        for (Control_ABC* adapter : *list)
            adapter->ResetConsumed();
}

template <class Visit> void DeviceManager::ForEachDevice(Visit visit)
{
    if (mouse_)
        visit(*mouse_);
    if (keyboard_)
        visit(*keyboard_);
    for (JoypadDevice_ABC* joypad : joypads_)
        visit(*joypad);
}

std::array<std::vector<Control_ABC*>*, 3> DeviceManager::AdapterLists()
{
    // Detectors first, then the general adapters, then the on-double-click adapters.
    return {&doubleClickDetectors_, &adapters_, &onDoubleClickAdapters_};
}

MouseDevice* DeviceManager::GetMouse()
{
    return mouse_ ? mouse_ : GetFallbackMouse();
}

KeyboardDevice_ABC* DeviceManager::GetKeyboard()
{
    return keyboard_ ? keyboard_ : GetFallbackKeyboard();
}

// Records the adapter for the per-frame passes and for deletion in the destructor, and hands it
// back with its own type.
template <class Adapter> Adapter* DeviceManager::List(std::vector<Control_ABC*>& list, Adapter* adapter)
{
    list.push_back(adapter);
    return adapter;
}

AllBinaryControl* DeviceManager::CreateAllBinaryControl()
{
    return List(adapters_, new AllBinaryControl);
}

BinaryControl_ABC* DeviceManager::CreateOnDoubleClickAdapter(BinaryControl_ABC* control)
{
    // These adapters go in their own list, which is visited after both other lists.
    return List(onDoubleClickAdapters_, new BinaryControlOnDoubleClickAdapter(control));
}

BinaryControl_ABC* DeviceManager::CreatePressedAdapter(BinaryControl_ABC* control)
{
    return List(adapters_, new BinaryControlPressed(control));
}

BinaryControlReleased* DeviceManager::CreateReleasedAdapter(BinaryControl_ABC* control)
{
    return List(adapters_, new BinaryControlReleased(control));
}

AnalogicControl_ABC* DeviceManager::CreateBinaryToAnalogicAdapter(BinaryControl_ABC* control)
{
    return List(adapters_, new Binary2AnalogicControlAdapter(control));
}

BinaryControl_ABC* DeviceManager::CreateAnalogicToBinaryAdapter(AnalogicControl_ABC* control)
{
    return List(adapters_, new Analogic2BinaryControlAdapter(control));
}

BinaryControl_ABC* DeviceManager::CreateDoubleClickedAdapter(BinaryControl_ABC* control)
{
    // Shares its list with detectors that devices add through AddDoubleClickDetector, the list
    // visited first.
    return List(doubleClickDetectors_, new BinaryControlDoubleClicked(control));
}

void DeviceManager::AddPredefinedModifiers()
{
    KeyboardDevice_ABC* keyboard = GetKeyboard();
    const auto addKeys = [&](const char* name, int32_t left, int32_t right)
    {
        // GetOrCreateModifier reuses an existing modifier of that name, so each named modifier
        // exists once in the table.
        Modifier* modifier = modifiers_.GetOrCreateModifier(name);
        // The fallback keyboard has no key controls: its modifiers are never on.
        for (int32_t code : {left, right})
            if (BinaryControl_ABC* key = keyboard->GetBinaryControlAt(code); key != &EmptyBinaryControl::Shared())
                modifier->AddControl(key);
    };
    addKeys("SHFT", kLeftShift, kRightShift);
    addKeys("CTRL", kLeftControl, kRightControl);
    addKeys("ALT", kLeftAlt, kRightAlt);
    // ANY is created with no key controls of its own here.
    modifiers_.GetOrCreateModifier("ANY");
}
} // namespace IPT
