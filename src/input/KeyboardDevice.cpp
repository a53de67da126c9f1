/*
 * Platform-neutral keyboard behaviour: the key-name table, the methods published to Lua, and a
 * text-entry mode. In that mode a character handler appends printable characters to a buffer,
 * which GetCurrentAsciiInputCode drains one character per call; Escape leaves the mode. The
 * "current input" queries report the lowest key code held down, as a key text, a control name or
 * nothing.
 */
#include "input/KeyboardDevice.h"

#include "core/LUA/Binding.h"
#include "input/Control.h"
#include "platform/lua/LuaObject.h"

namespace IPT
{
namespace
{
// One row of the name table: a control name and the key code it looks up.
struct KeyName
{
    const char* name;
    int32_t code;
};

// DirectInput's key codes under "KEY_" names, aliases included, and the key
// positions of a French keyboard.
constexpr KeyName kKeyNames[] = {
    {"KEY_ESCAPE", 0x01}, {"KEY_1", 0x02}, {"KEY_2", 0x03}, {"KEY_3", 0x04}, {"KEY_4", 0x05}, {"KEY_5", 0x06},
    {"KEY_6", 0x07}, {"KEY_7", 0x08}, {"KEY_8", 0x09}, {"KEY_9", 0x0A}, {"KEY_0", 0x0B}, {"KEY_MINUS", 0x0C},
    {"KEY_EQUALS", 0x0D}, {"KEY_BACK", 0x0E}, {"KEY_TAB", 0x0F}, {"KEY_Q", 0x10}, {"KEY_W", 0x11},
    {"KEY_E", 0x12}, {"KEY_R", 0x13}, {"KEY_T", 0x14}, {"KEY_Y", 0x15}, {"KEY_U", 0x16}, {"KEY_I", 0x17},
    {"KEY_O", 0x18}, {"KEY_P", 0x19}, {"KEY_LBRACKET", 0x1A}, {"KEY_RBRACKET", 0x1B}, {"KEY_RETURN", 0x1C},
    {"KEY_LCONTROL", 0x1D}, {"KEY_A", 0x1E}, {"KEY_S", 0x1F}, {"KEY_D", 0x20}, {"KEY_F", 0x21}, {"KEY_G", 0x22},
    {"KEY_H", 0x23}, {"KEY_J", 0x24}, {"KEY_K", 0x25}, {"KEY_L", 0x26}, {"KEY_SEMICOLON", 0x27},
    {"KEY_APOSTROPHE", 0x28}, {"KEY_GRAVE", 0x29}, {"KEY_LSHIFT", 0x2A}, {"KEY_BACKSLASH", 0x2B},
    {"KEY_Z", 0x2C}, {"KEY_X", 0x2D}, {"KEY_C", 0x2E}, {"KEY_V", 0x2F}, {"KEY_B", 0x30}, {"KEY_N", 0x31},
    {"KEY_M", 0x32}, {"KEY_COMMA", 0x33}, {"KEY_PERIOD", 0x34}, {"KEY_SLASH", 0x35}, {"KEY_RSHIFT", 0x36},
    {"KEY_MULTIPLY", 0x37}, {"KEY_LMENU", 0x38}, {"KEY_SPACE", 0x39}, {"KEY_CAPITAL", 0x3A}, {"KEY_F1", 0x3B},
    {"KEY_F2", 0x3C}, {"KEY_F3", 0x3D}, {"KEY_F4", 0x3E}, {"KEY_F5", 0x3F}, {"KEY_F6", 0x40}, {"KEY_F7", 0x41},
    {"KEY_F8", 0x42}, {"KEY_F9", 0x43}, {"KEY_F10", 0x44}, {"KEY_NUMLOCK", 0x45}, {"KEY_SCROLL", 0x46},
    {"KEY_NUMPAD7", 0x47}, {"KEY_NUMPAD8", 0x48}, {"KEY_NUMPAD9", 0x49}, {"KEY_SUBTRACT", 0x4A},
    {"KEY_NUMPAD4", 0x4B}, {"KEY_NUMPAD5", 0x4C}, {"KEY_NUMPAD6", 0x4D}, {"KEY_ADD", 0x4E}, {"KEY_NUMPAD1", 0x4F},
    {"KEY_NUMPAD2", 0x50}, {"KEY_NUMPAD3", 0x51}, {"KEY_NUMPAD0", 0x52}, {"KEY_DECIMAL", 0x53},
    {"KEY_OEM_102", 0x56}, {"KEY_F11", 0x57}, {"KEY_F12", 0x58}, {"KEY_F13", 0x64}, {"KEY_F14", 0x65},
    {"KEY_F15", 0x66}, {"KEY_KANA", 0x70}, {"KEY_ABNT_C1", 0x73}, {"KEY_CONVERT", 0x79}, {"KEY_NOCONVERT", 0x7B},
    {"KEY_YEN", 0x7D}, {"KEY_ABNT_C2", 0x7E}, {"KEY_NUMPADEQUALS", 0x8D}, {"KEY_PREVTRACK", 0x90},
    {"KEY_AT", 0x91}, {"KEY_COLON", 0x92}, {"KEY_UNDERLINE", 0x93}, {"KEY_KANJI", 0x94}, {"KEY_STOP", 0x95},
    {"KEY_AX", 0x96}, {"KEY_UNLABELED", 0x97}, {"KEY_NEXTTRACK", 0x99}, {"KEY_NUMPADENTER", 0x9C},
    {"KEY_RCONTROL", 0x9D}, {"KEY_MUTE", 0xA0}, {"KEY_CALCULATOR", 0xA1}, {"KEY_PLAYPAUSE", 0xA2},
    {"KEY_MEDIASTOP", 0xA4}, {"KEY_VOLUMEDOWN", 0xAE}, {"KEY_VOLUMEUP", 0xB0}, {"KEY_WEBHOME", 0xB2},
    {"KEY_NUMPADCOMMA", 0xB3}, {"KEY_DIVIDE", 0xB5}, {"KEY_SYSRQ", 0xB7}, {"KEY_RMENU", 0xB8},
    {"KEY_PAUSE", 0xC5}, {"KEY_HOME", 0xC7}, {"KEY_UP", 0xC8}, {"KEY_PRIOR", 0xC9}, {"KEY_LEFT", 0xCB},
    {"KEY_RIGHT", 0xCD}, {"KEY_END", 0xCF}, {"KEY_DOWN", 0xD0}, {"KEY_NEXT", 0xD1}, {"KEY_INSERT", 0xD2},
    {"KEY_DELETE", 0xD3}, {"KEY_LWIN", 0xDB}, {"KEY_RWIN", 0xDC}, {"KEY_APPS", 0xDD}, {"KEY_POWER", 0xDE},
    {"KEY_SLEEP", 0xDF}, {"KEY_WAKE", 0xE3}, {"KEY_WEBSEARCH", 0xE5}, {"KEY_WEBFAVORITES", 0xE6},
    {"KEY_WEBREFRESH", 0xE7}, {"KEY_WEBSTOP", 0xE8}, {"KEY_WEBFORWARD", 0xE9}, {"KEY_WEBBACK", 0xEA},
    {"KEY_MYCOMPUTER", 0xEB}, {"KEY_MAIL", 0xEC}, {"KEY_MEDIASELECT", 0xED},
    // Aliases.
    {"KEY_BACKSPACE", 0x0E}, {"KEY_NUMPADSTAR", 0x37}, {"KEY_LALT", 0x38}, {"KEY_CAPSLOCK", 0x3A},
    {"KEY_NUMPADMINUS", 0x4A}, {"KEY_NUMPADPLUS", 0x4E}, {"KEY_NUMPADPERIOD", 0x53}, {"KEY_NUMPADSLASH", 0xB5},
    {"KEY_RALT", 0xB8}, {"KEY_UPARROW", 0xC8}, {"KEY_PGUP", 0xC9}, {"KEY_LEFTARROW", 0xCB},
    {"KEY_RIGHTARROW", 0xCD}, {"KEY_DOWNARROW", 0xD0}, {"KEY_PGDN", 0xD1},
    // French keyboard positions.
    {"KEY_AZERTY_SQUARE", 0x29}, {"KEY_AZERTY_RPARENTHESIS", 0x0C}, {"KEY_AZERTY_EQUALS", 0x0D},
    {"KEY_AZERTY_A", 0x10}, {"KEY_AZERTY_Z", 0x11}, {"KEY_AZERTY_E", 0x12}, {"KEY_AZERTY_R", 0x13},
    {"KEY_AZERTY_T", 0x14}, {"KEY_AZERTY_Y", 0x15}, {"KEY_AZERTY_U", 0x16}, {"KEY_AZERTY_I", 0x17},
    {"KEY_AZERTY_O", 0x18}, {"KEY_AZERTY_P", 0x19}, {"KEY_AZERTY_CIRCUMFLEX", 0x1A}, {"KEY_AZERTY_DOLLAR", 0x1B},
    {"KEY_AZERTY_Q", 0x1E}, {"KEY_AZERTY_S", 0x1F}, {"KEY_AZERTY_D", 0x20}, {"KEY_AZERTY_F", 0x21},
    {"KEY_AZERTY_G", 0x22}, {"KEY_AZERTY_H", 0x23}, {"KEY_AZERTY_J", 0x24}, {"KEY_AZERTY_K", 0x25},
    {"KEY_AZERTY_L", 0x26}, {"KEY_AZERTY_M", 0x27}, {"KEY_AZERTY_COLON", 0x34}, {"KEY_AZERTY_U_GRAVE", 0x28},
    {"KEY_AZERTY_STAR", 0x2B}, {"KEY_AZERTY_MULTIPLY", 0x2B}, {"KEY_AZERTY_LESS_THAN", 0x56},
    {"KEY_AZERTY_W", 0x2C}, {"KEY_AZERTY_X", 0x2D}, {"KEY_AZERTY_C", 0x2E}, {"KEY_AZERTY_V", 0x2F},
    {"KEY_AZERTY_B", 0x30}, {"KEY_AZERTY_N", 0x31}, {"KEY_AZERTY_COMMA", 0x32}, {"KEY_AZERTY_SEMICOLON", 0x33},
    {"KEY_AZERTY_BANG", 0x35}, {"KEY_AZERTY_EXCLAMATION_MARK", 0x35},
};

// Compared only with codes that arrive as non-character keys.
constexpr int kEscape = 27;

// One result: the text, or nil when there is none.
int PushTextOrNil(lua_State* state, bool found, const std::string& text)
{
    // Pushes exactly one value either way, so the Lua function returns 1.
    if (found)
        lua_pushstring(state, text.c_str());
    else
        lua_pushnil(state);
    return 1;
}
// Inclusive range of accepted character codes: 32 to 255 are kept, anything below or above goes on
// to the next handler.
constexpr uint32_t kFirstPrintable = 32;
constexpr uint32_t kLastCharacter = 255;
} // namespace

// Several names share a code, for example KEY_BACK and KEY_BACKSPACE both map to 0x0E; codes that
// appear in no row still get a table place.
KeyboardDevice_ABC::KeyboardDevice_ABC(SYS_Window* window) : window_(window)
{
    binaryControls_.resize(kKeyCount, nullptr);
    for (const KeyName& key : kKeyNames)
        binaryNames_.emplace(key.name, key.code);
}

KeyboardDevice_ABC::~KeyboardDevice_ABC()
{
    LUA::LiveObjects::Remove(this);
}

void KeyboardDevice_ABC::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::PublishObject(table, this);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "GetKeyName", &KeyboardDevice_ABC::GetKeyName);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "GetCurrentInputName", &KeyboardDevice_ABC::GetCurrentInputName);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "GetCurrentInputControlName",
                                            &KeyboardDevice_ABC::GetCurrentInputControlName);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "GetCurrentInputCode",
                                            &KeyboardDevice_ABC::GetCurrentInputControlName);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "EnterAsciiInputMode", &KeyboardDevice_ABC::EnterAsciiInputMode);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "ExitAsciiInputMode", &KeyboardDevice_ABC::ExitAsciiInputMode);
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "IsInAsciiInputMode", &KeyboardDevice_ABC::IsInAsciiInputMode);
    // The cast picks the overload that takes a lua_State, since GetCurrentAsciiInputCode is also
    // declared with no arguments.
    LUA::RegisterMethod<KeyboardDevice_ABC>(table, "GetCurrentAsciiInputCode",
                                            static_cast<int (KeyboardDevice_ABC::*)(lua_State*)>(
                                                &KeyboardDevice_ABC::GetCurrentAsciiInputCode));
}

void KeyboardDevice_ABC::EnterAsciiInputMode()
{
    // Text left from an earlier session is dropped before new characters can arrive.
    textBuffer_.clear();
    asciiInputMode_ = true;
    // The keyboard passes itself as the handler's data, which HandleAsciiInput casts back.
    SetCharHandler(&KeyboardDevice_ABC::HandleAsciiInput, this);
}

void KeyboardDevice_ABC::ExitAsciiInputMode()
{
    // Also called from inside HandleAsciiInput when Escape arrives, so it runs while the handler
    // is still being called.
    ClearCharHandler();
    asciiInputMode_ = false;
    textBuffer_.clear();
}

int KeyboardDevice_ABC::GetCurrentAsciiInputCode()
{
    if (textBuffer_.empty())
        return -1;
    // The character goes through unsigned char so codes 128 to 255 come out positive; for example
    // a byte of 0xE9 gives 233, not -23.
    const int code = static_cast<unsigned char>(textBuffer_.front());
    textBuffer_.erase(0, 1);
    return code;
}

int32_t KeyboardDevice_ABC::GetCurrentInputCode() const
{
    // Scans upward from 1, so the lowest held code wins and code 0 is never reported; -1 when no
    // key is down.
    for (int32_t code = 1; code < kKeyCount; ++code)
        if (IsKeyDown(code))
            return code;
    return -1;
}

bool KeyboardDevice_ABC::HandleAsciiInput(uint32_t code, intptr_t, bool isCharacter, void* data)
{
    auto* keyboard = static_cast<KeyboardDevice_ABC*>(data);
    // Example: the character 97 is appended and consumed, while 10 is below 32 and is passed on.
    if (isCharacter && code >= kFirstPrintable && code <= kLastCharacter)
    {
        keyboard->textBuffer_ += static_cast<char>(code);
        return true;
    }
    // Escape as a key, not as a character, ends the mode and is consumed.
    if (!isCharacter && code == kEscape)
    {
        keyboard->ExitAsciiInputMode();
        return true;
    }
    // Control characters and other keys go on to the next handler.
    return false;
}

std::string KeyboardDevice_ABC::GetKeyName(const std::string& controlName)
{
    // Exactly as passed: no upper-casing, no added prefix.
    const auto found = binaryNames_.find(controlName);
    std::string text;
    if (found == binaryNames_.end() || !GetKeyText(found->second, text))
        return std::string();
    return text;
}

int KeyboardDevice_ABC::GetCurrentInputName(lua_State* state)
{
    const int32_t code = GetCurrentInputCode();
    std::string text;
    // Nil when no key is down or the key has no text.
    return PushTextOrNil(state, code >= 0 && GetKeyText(code, text), text);
}

int KeyboardDevice_ABC::GetCurrentInputControlName(lua_State* state)
{
    const int32_t code = GetCurrentInputCode();
    // The text "Unknown binary control" is taken as no name and gives nil, like no key being down.
    const std::string name = code < 0 ? std::string() : GetBinaryControlName(GetBinaryControlAt(code));
    return PushTextOrNil(state, code >= 0 && name != "Unknown binary control", name);
}

int KeyboardDevice_ABC::GetCurrentAsciiInputCode(lua_State* state)
{
    // Takes one character from the buffer per call: nil when the buffer is empty, otherwise its
    // code as an integer.
    const int code = GetCurrentAsciiInputCode();
    if (code < 0)
        lua_pushnil(state);
    else
        lua_pushinteger(state, code);
    return 1;
}
} // namespace IPT
