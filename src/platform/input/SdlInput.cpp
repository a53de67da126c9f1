/*
 * Implements the SDL back end. Keyboards do not query SDL when read: one process-wide
 * KeyboardTracker watches key and focus events and passes each key change to the SwitchStates of
 * every keyboard that listens. A keyboard's reads copy from that SwitchStates. Joysticks are read
 * straight from SDL at each GetDeviceState, with axes shifted into 0..65535 and hats turned into
 * angles. SdlDirectInput lists the keyboard under id -1 and the joysticks present at its creation
 * under their SDL device index, and CreateDevice opens the device with that id. A keyboard needs
 * SetCooperativeLevel before Acquire, since only then does the tracker follow a window's focus.
 */
#include "platform/input/SdlInput.h"

#include "platform/input/SwitchStates.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace DI
{
namespace
{
// Below every SDL joystick index, which starts at 0, so the keyboard's id never matches a
// joystick's.
constexpr int32_t kKeyboardId = -1;
// The high bit marks a key or button as down in a state byte.
constexpr uint8_t kDown = 0x80;
constexpr int kJoystickAxes = 6;
constexpr int kSliders = 2;
constexpr int kPovs = 4;
constexpr int kButtons = 32;
// SDL axes run from -32768 to 32767; adding this moves them to 0..65535, the range GetRange
// reports: -32768 reads 0 and 0 reads 32768.
constexpr int32_t kAxisBias = 32768;

// Packs the extended flag into the top bit, so a code of 0x1C that is extended becomes 0x9C.
// Callers treat a result of 0 as a key with no code.
uint8_t DirectInputCode(SDL_Scancode scancode)
{
    const Win::ScanCode code = Win::ScanCodeOf(scancode);
    return static_cast<uint8_t>(code.code | (code.extended ? 0x80 : 0));
}

// The keyboard as key events leave it, kept by an event watch so that events
// pushed by code reach it as well as the user's. Every keyboard device that
// listens gets each change, in order, to give its reads.
struct KeyboardTracker
{
    // The current byte of each code, kDown or 0.
    SwitchStates::States keys{};
    // Maps each code back to one SDL scancode, or to unknown where none maps.
    std::array<SDL_Scancode, kKeyboardStateSize> scancodes{};
    // Not owned; each keyboard removes its own entry in Unacquire and in its destructor.
    std::vector<SwitchStates*> listeners;
    // The window whose keyboard focus the device follows, and whether it has it.
    uint32_t windowId = 0;
    bool focused = false;
    // Set on the first Follow; the watch is added once and stays for the program's life.
    bool watching = false;

    KeyboardTracker()
    {
        scancodes.fill(SDL_SCANCODE_UNKNOWN);
        // Where several scancodes give the same code, the lowest keeps the slot, because later
        // ones are skipped once it is set.
        for (int scancode = SDL_SCANCODE_UNKNOWN + 1; scancode < SDL_NUM_SCANCODES; ++scancode)
        {
            const uint8_t code = DirectInputCode(static_cast<SDL_Scancode>(scancode));
            if (code != 0 && scancodes[code] == SDL_SCANCODE_UNKNOWN)
                scancodes[code] = static_cast<SDL_Scancode>(scancode);
        }
    }

    // Runs for each event as SDL queues it, so pushed events are seen too; it returns 0 in every
    // case.
    static int Watch(void* data, SDL_Event* event)
    {
        auto& tracker = *static_cast<KeyboardTracker*>(data);
        if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP)
        {
            const uint8_t code = DirectInputCode(event->key.keysym.scancode);
            // A key with no code changes nothing and reaches no listener.
            if (code == 0)
                return 0;
            // The tracker's byte is set before the listeners hear it, so a keyboard that starts
            // listening later restarts from the same value.
            tracker.keys[code] = event->type == SDL_KEYDOWN ? kDown : 0;
            for (SwitchStates* listener : tracker.listeners)
                listener->Change(code, tracker.keys[code]);
        }
        else if (event->type == SDL_WINDOWEVENT && event->window.windowID == tracker.windowId)
        {
            // Focus events of any other window are ignored.
            if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                tracker.focused = true;
            else if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                tracker.focused = false;
        }
        return 0;
    }

    void Follow(Win::Window* window)
    {
        if (!watching)
        {
            // The tracker itself is the watch's data; it is a function static, so the pointer
            // stays valid.
            SDL_AddEventWatch(&KeyboardTracker::Watch, this);
            watching = true;
        }
        windowId = window ? window->Id() : 0;
        // Focus is read from SDL now, because the watch only sees later focus changes. A null
        // window reads as unfocused.
        focused = window && (SDL_GetWindowFlags(window->Sdl()) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    // The listener's reads start at the keyboard's state now.
    void Listen(SwitchStates& listener)
    {
        // Restarting before joining means the first read matches the tracker now, not keys left
        // from an earlier listen.
        listener.Restart(keys);
        listeners.push_back(&listener);
    }
    void StopListening(const SwitchStates& listener)
    {
        // Removes every copy of the pointer; removing a listener that is not in the list does
        // nothing.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), &listener), listeners.end());
    }
};

KeyboardTracker& Tracker()
{
    // One tracker for all keyboards, so they share one event watch and one view of focus.
    static KeyboardTracker tracker;
    return tracker;
}

// Latin-1 from UTF-8; characters beyond it become '?'.
std::string ToLatin1(const char* utf8)
{
    std::string out;
    // As an example, 'é' encoded as C3 A9 decodes to 0xE9 and stays one byte, while a three-byte
    // character such as the euro sign gives '?'.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(utf8); *c;)
    {
        if (*c < 0x80)
            out += static_cast<char>(*c++);
        else if ((*c & 0xE0) == 0xC0 && (c[1] & 0xC0) == 0x80)
        {
            const unsigned value = ((c[0] & 0x1Fu) << 6) | (c[1] & 0x3Fu);
            out += value < 0x100 ? static_cast<char>(value) : '?';
            c += 2;
        }
        else
        {
            // Any other lead, or a lone continuation byte, yields one '?' and skips the
            // continuation bytes after it. The terminator fails that test, so the loop stops
            // there.
            out += '?';
            ++c;
            while ((*c & 0xC0) == 0x80)
                ++c;
        }
    }
    return out;
}

// Acquisition shared by both kinds: a device reads only while acquired.
class SdlDevice : public Device
{
public:
    // The flags are not used; every cooperative level behaves the same.
    Result SetCooperativeLevel(Win::Window* window, uint32_t) override
    {
        window_ = window;
        return DI_OK;
    }
    Result Unacquire() override
    {
        acquired_ = false;
        return DI_OK;
    }
    // Default answers for devices without key names or ranges; the keyboard overrides GetKeyName
    // and the joystick overrides GetRange.
    Result GetKeyName(uint32_t, std::string&) override { return DIERR_UNSUPPORTED; }
    Result GetRange(uint32_t, PropRange&) override { return DIERR_UNSUPPORTED; }

protected:
    Win::Window* window_ = nullptr;
    bool acquired_ = false;
};

class SdlKeyboard : public SdlDevice
{
public:
    // Leaves the tracker's list even when never unacquired, as the tracker outlives every
    // keyboard.
    ~SdlKeyboard() override { Tracker().StopListening(keys_); }

    Result GetCapabilities(DeviceCaps& caps) override
    {
        if (caps.size != 44)
            return DIERR_INVALIDPARAM;
        // Counts the codes that map to a scancode; axes and povs keep the caller's values.
        caps.buttons = 0;
        for (SDL_Scancode scancode : Tracker().scancodes)
            caps.buttons += scancode != SDL_SCANCODE_UNKNOWN;
        return DI_OK;
    }
    Result EnumObjects(const std::function<bool(const DeviceObjectInstance&)>& visit, uint32_t) override
    {
        const KeyboardTracker& tracker = Tracker();
        // Code 0 is never offered. Names are SDL scancode names, while GetKeyName gives
        // layout-dependent key names.
        for (uint32_t code = 1; code < kKeyboardStateSize; ++code)
            if (tracker.scancodes[code] != SDL_SCANCODE_UNKNOWN &&
                !visit({ObjectKind::Key, code, DIDFT_PSHBUTTON, SDL_GetScancodeName(tracker.scancodes[code])}))
                break;
        return DI_OK;
    }
    Result SetCooperativeLevel(Win::Window* window, uint32_t flags) override
    {
        // Following the window is what lets Acquire see focus; without it, focused stays false and
        // Acquire fails.
        Tracker().Follow(window);
        return SdlDevice::SetCooperativeLevel(window, flags);
    }
    Result SetDataFormat(DataFormat format) override
    {
        return format == DataFormat::Keyboard ? DI_OK : DIERR_INVALIDPARAM;
    }
    // Listening goes on while the focus comes and goes, so that the keys pressed
    // between the focus's return and the next read are read; only the program's own
    // Unacquire stops it, and the next Acquire starts again from the keys as they are.
    Result Acquire() override
    {
        // Listening starts only once, so repeated Acquire calls while focus is away keep
        // collecting changes instead of restarting.
        if (!listening_)
            Tracker().Listen(keys_);
        listening_ = true;
        // Without focus this fails but leaves listening on, so after focus returns a read includes
        // keys pressed in between.
        acquired_ = Tracker().focused;
        return acquired_ ? DI_OK : DIERR_NOTACQUIRED;
    }
    Result Unacquire() override
    {
        Tracker().StopListening(keys_);
        listening_ = false;
        return SdlDevice::Unacquire();
    }
    Result Poll() override
    {
        // Losing the focus unacquires, as the foreground level does.
        if (!Tracker().focused)
            acquired_ = false;
        return acquired_ ? DI_OK : DIERR_NOTACQUIRED;
    }
    Result GetDeviceState(uint32_t size, void* data) override
    {
        // The size is checked first, so a wrong size gives DIERR_INVALIDPARAM even when not
        // acquired.
        if (size != kKeyboardStateSize)
            return DIERR_INVALIDPARAM;
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        // Copies from this keyboard's own SwitchStates, which the tracker feeds while it listens.
        std::memcpy(data, keys_.Read().data(), size);
        return DI_OK;
    }
    Result GetKeyName(uint32_t offset, std::string& name) override
    {
        if (offset >= kKeyboardStateSize || Tracker().scancodes[offset] == SDL_SCANCODE_UNKNOWN)
            return DIERR_INVALIDPARAM;
        // The name follows the current keyboard layout; a null or empty name reads as unsupported.
        const char* text = SDL_GetKeyName(SDL_GetKeyFromScancode(Tracker().scancodes[offset]));
        if (!text || !*text)
            return DIERR_UNSUPPORTED;
        name = ToLatin1(text);
        return DI_OK;
    }

private:
    SwitchStates keys_;
    bool listening_ = false;
};

// The objects of a joystick at their DIJOYSTATE offsets: the first six axes,
// then two sliders, four hats and 32 buttons.
class SdlJoystick : public SdlDevice
{
public:
    // Takes the opened joystick and closes it in the destructor.
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~SdlJoystick() override { SDL_JoystickClose(joystick_); }

    Result GetCapabilities(DeviceCaps& caps) override
    {
        if (caps.size != 44)
            return DIERR_INVALIDPARAM;
        // A detached joystick fails before any count is read.
        if (!SDL_JoystickGetAttached(joystick_))
            return DIERR_INPUTLOST;
        // Sliders count as axes, so at most 8 are reported: a device with 10 SDL axes reports 8.
        // Buttons stop at 32 and hats at 4.
        caps.axes = static_cast<uint32_t>(std::min(SDL_JoystickNumAxes(joystick_), kJoystickAxes + kSliders));
        caps.buttons = static_cast<uint32_t>(std::min(SDL_JoystickNumButtons(joystick_), kButtons));
        caps.povs = static_cast<uint32_t>(std::min(SDL_JoystickNumHats(joystick_), kPovs));
        return DI_OK;
    }
    Result EnumObjects(const std::function<bool(const DeviceObjectInstance&)>& visit, uint32_t) override
    {
        static const ObjectKind axes[kJoystickAxes] = {ObjectKind::XAxis,  ObjectKind::YAxis,  ObjectKind::ZAxis,
                                                       ObjectKind::RxAxis, ObjectKind::RyAxis, ObjectKind::RzAxis};
        static const char* const axisNames[kJoystickAxes] = {"X Axis",     "Y Axis",     "Z Axis",
                                                             "X Rotation", "Y Rotation", "Z Rotation"};
        const int axisCount = std::min(SDL_JoystickNumAxes(joystick_), kJoystickAxes + kSliders);
        for (int axis = 0; axis < axisCount; ++axis)
        {
            // SDL axes 6 and 7 become the two sliders at offsets 24 and 28; later axes are not
            // listed.
            const bool slider = axis >= kJoystickAxes;
            const DeviceObjectInstance object{slider ? ObjectKind::Slider : axes[axis], AxisOffset(axis), DIDFT_ABSAXIS,
                                              slider ? "Slider" : axisNames[axis]};
            if (!visit(object))
                return DI_OK;
        }
        // Hats sit 4 bytes apart from 32 and buttons one byte apart from 48, as in JoyState.
        for (int hat = 0; hat < std::min(SDL_JoystickNumHats(joystick_), kPovs); ++hat)
            if (!visit({ObjectKind::Pov, 32u + 4u * static_cast<uint32_t>(hat), DIDFT_POV,
                        "Hat Switch " + std::to_string(hat)}))
                return DI_OK;
        for (int button = 0; button < std::min(SDL_JoystickNumButtons(joystick_), kButtons); ++button)
            if (!visit({ObjectKind::Button, 48u + static_cast<uint32_t>(button), DIDFT_PSHBUTTON,
                        "Button " + std::to_string(button)}))
                return DI_OK;
        return DI_OK;
    }
    Result SetDataFormat(DataFormat format) override
    {
        return format == DataFormat::Joystick ? DI_OK : DIERR_INVALIDPARAM;
    }
    Result Acquire() override
    {
        // Only attachment is checked; the cooperative window plays no part.
        acquired_ = SDL_JoystickGetAttached(joystick_);
        return acquired_ ? DI_OK : DIERR_INPUTLOST;
    }
    Result Poll() override
    {
        // Once detached, the joystick stays unacquired until Acquire succeeds again.
        if (!SDL_JoystickGetAttached(joystick_))
            acquired_ = false;
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        // Updates the state of every open joystick, not just this one.
        SDL_JoystickUpdate();
        return DI_OK;
    }
    Result GetDeviceState(uint32_t size, void* data) override
    {
        if (size != kJoyStateSize)
            return DIERR_INVALIDPARAM;
        if (!acquired_)
            return DIERR_NOTACQUIRED;
        // Starts from a default JoyState, so objects the device lacks read 0, or centred for hats.
        JoyState state;
        int32_t* axes[kJoystickAxes + kSliders] = {&state.x,  &state.y,  &state.z,          &state.rx,
                                                   &state.ry, &state.rz, &state.sliders[0], &state.sliders[1]};
        const int axisCount = std::min(SDL_JoystickNumAxes(joystick_), kJoystickAxes + kSliders);
        // With the bias, an SDL value of 0 becomes 32768, the middle of the reported range.
        for (int axis = 0; axis < axisCount; ++axis)
            *axes[axis] = SDL_JoystickGetAxis(joystick_, axis) + kAxisBias;
        for (int hat = 0; hat < std::min(SDL_JoystickNumHats(joystick_), kPovs); ++hat)
            state.povs[hat] = HatAngle(SDL_JoystickGetHat(joystick_, hat));
        for (int button = 0; button < std::min(SDL_JoystickNumButtons(joystick_), kButtons); ++button)
            state.buttons[button] = SDL_JoystickGetButton(joystick_, button) ? kDown : 0;
        // Copied whole; size was checked equal to the 80 bytes of JoyState.
        std::memcpy(data, &state, size);
        return DI_OK;
    }
    Result GetRange(uint32_t offset, PropRange& range) override
    {
        const int axisCount = std::min(SDL_JoystickNumAxes(joystick_), kJoystickAxes + kSliders);
        // Any 4-aligned offset below the end of the present axes passes: with 3 axes, offsets 0, 4
        // and 8 pass and 12 fails.
        if (offset % 4 != 0 || offset >= AxisOffset(axisCount))
            return DIERR_INVALIDPARAM;
        range = {0, 65535};
        return DI_OK;
    }

private:
    static uint32_t AxisOffset(int axis) { return 4u * static_cast<uint32_t>(axis); }

    // Hundredths of degrees clockwise from up.
    static uint32_t HatAngle(Uint8 hat)
    {
        // Opposite directions held together, or any other unlisted value, read as centred.
        switch (hat)
        {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return kPovCentred;
        }
    }

    SDL_Joystick* joystick_;
};

uint32_t JoystickDevType(SDL_JoystickType type)
{
    // Any other type, including unknown, becomes a plain joystick.
    switch (type)
    {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
        return DI8DEVTYPE_GAMEPAD;
    case SDL_JOYSTICK_TYPE_WHEEL:
        return DI8DEVTYPE_DRIVING;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE:
        return DI8DEVTYPE_FLIGHT;
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
        return DI8DEVTYPE_DEVICE;
    default:
        return DI8DEVTYPE_JOYSTICK;
    }
}

class SdlDirectInput : public DirectInput
{
public:
    SdlDirectInput()
    {
        // The joysticks present now: devices plugged in later are not seen.
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index)
        {
            const char* name = SDL_JoystickNameForIndex(index);
            // A null SDL name gets a numbered name; the same text serves as instance and product
            // name.
            const std::string text = name ? ToLatin1(name) : "Joystick " + std::to_string(index);
            // The id is the SDL device index, which CreateDevice passes to SDL_JoystickOpen.
            joysticks_.push_back({JoystickDevType(SDL_JoystickGetDeviceType(index)), text, text, index});
        }
    }

    Result EnumDevices(const std::function<bool(const DeviceInstance&)>& visit) override
    {
        // The keyboard is always listed first; stopping on it skips every joystick.
        if (!visit({DI8DEVTYPE_KEYBOARD, "Keyboard", "Keyboard", kKeyboardId}))
            return DI_OK;
        for (const DeviceInstance& joystick : joysticks_)
            if (!visit(joystick))
                break;
        return DI_OK;
    }
    Result CreateDevice(const DeviceInstance& instance, Device** device) override
    {
        // Each call makes a new SdlKeyboard over the shared tracker.
        if (instance.id == kKeyboardId)
        {
            *device = new SdlKeyboard();
            return DI_OK;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(instance.id);
        // A joystick that cannot be opened reads as lost input.
        if (!joystick)
            return DIERR_INPUTLOST;
        *device = new SdlJoystick(joystick);
        return DI_OK;
    }

private:
    std::vector<DeviceInstance> joysticks_;
};

class SdlInputBackEnd : public BackEnd
{
public:
    Result CreateDirectInput(DirectInput** input) override
    {
        // The joystick subsystem must be running before the constructor counts joysticks.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return DIERR_GENERIC;
        *input = new SdlDirectInput();
        return DI_OK;
    }
    // The desktop offers no such features to a program: they read as off, without hot keys.
    bool GetAccessibility(AccessibilityFeature, uint32_t& flags) override
    {
        flags = 0;
        return true;
    }
    // Settings are accepted and dropped, so GetAccessibility still gives 0 after a set.
    bool SetAccessibility(AccessibilityFeature, uint32_t) override { return true; }
};
} // namespace

BackEnd& SdlBackEnd()
{
    // One back end for the whole program, built on first use.
    static SdlInputBackEnd backEnd;
    return backEnd;
}
} // namespace DI
