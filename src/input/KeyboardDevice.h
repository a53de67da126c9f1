#pragma once

#include "input/DeviceHelper.h"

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
// The platform-neutral keyboard: one binary control per DirectInput key code,
// named "KEY_..." (with the AZERTY key positions), the text buffer of the ASCII
// input mode and the Lua table "Keyboard".
class KeyboardDevice_ABC : public DeviceHelper<KeyboardTraits>
{
public:
    static constexpr int32_t kKeyCount = 255;
    // A key press (isCharacter false, code a virtual key) or a character; true
    // when the handler took the message.
    using CharHandler = bool (*)(uint32_t code, intptr_t lParam, bool isCharacter, void* data);

    // The fallback keyboard: no name and no control table.
    KeyboardDevice_ABC() = default;
    // 255 control places and the key-name table, for a keyboard of that window.
    explicit KeyboardDevice_ABC(SYS_Window* window);
    ~KeyboardDevice_ABC() override;

    std::string GetName() const override { return "keyboard"; }

    virtual void ReadHardwareState() = 0;
    // False for every key while a character handler is installed.
    virtual bool IsKeyDown(int32_t code) const = 0;
    // The key's display name; false with "Unknown Key" when there is none.
    virtual bool GetKeyText(int32_t code, std::string& text) const = 0;
    // Installing also starts the window layer's text input, removing stops it.
    virtual void SetCharHandler(CharHandler handler, void* data) = 0;
    virtual void ClearCharHandler() = 0;

    // Fills the Lua table "Keyboard" for this keyboard.
    void RegisterLuaMethods(const LuaPlus::LuaObject& table);

    void EnterAsciiInputMode();
    void ExitAsciiInputMode();
    bool IsInAsciiInputMode() const { return asciiInputMode_; }
    // The oldest typed character, 32 to 255, taken from the buffer; -1 when empty.
    int GetCurrentAsciiInputCode();
    // The key down with the lowest code; -1 when none is.
    int32_t GetCurrentInputCode() const;
    SYS_Window* GetWindow() const { return window_; }

private:
    static bool HandleAsciiInput(uint32_t code, intptr_t lParam, bool isCharacter, void* data);

    // Lua methods.
    std::string GetKeyName(const std::string& controlName);
    int GetCurrentInputName(lua_State* state);
    int GetCurrentInputControlName(lua_State* state);
    int GetCurrentAsciiInputCode(lua_State* state);

    std::string textBuffer_;
    bool asciiInputMode_ = false;
    SYS_Window* window_ = nullptr;
};
} // namespace IPT
