#pragma once

#include "core/SYS/Singleton.h"
#include "display/Rect.h"
#include "gui/GUI/XMLRegister.h"

#include <map>
#include <memory>
#include <string>

namespace LuaPlus
{
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace IPT
{
class AxisCommand;
class BinaryCommand;
class CommandCategory;
} // namespace IPT

namespace SND
{
class SoundBuffer_ABC;
}

namespace GUI
{
class DialogStack;
class Layout;
class ParsedXML;

// What the whole toolkit shares: the factories of the ".ui" class names, the GUI's
// input commands, the dialog stack, the clip rectangle and hardware viewport of the
// GUI pass, the interface sounds and the Lua state new roots register in. Main
// thread only.
class WindowHandler : public SYS::Singleton<WindowHandler>
{
public:
    WindowHandler();
    ~WindowHandler() override;

    // Registers the factories and makes the dialog stack.
    void Initialize() override;
    void RegisterFactories();

    // A new document of the ".ui" file, null when it cannot be read or its version
    // is refused (both reported).
    ParsedXML* ParseUiFile(const std::string& path);

    // One interface sound on the shared emitter group "gui::Source"; nothing for a
    // null sound or when no emitter is free.
    void PlayInterfaceSound(SND::SoundBuffer_ABC* sound);

    // The previous clip rectangle; nothing reaches the display.
    GUI::Rect SetClipRect(const GUI::Rect& rect);
    void RestoreClipRect(const GUI::Rect& saved) { ClipRect = saved; }
    // Narrows the viewport to its part inside rect and applies it, answering the
    // one to pop; an empty part changes nothing and answers an empty rectangle.
    GUI::Rect PushViewport(const GUI::Rect& rect);
    // Nothing for an empty rectangle.
    void PopViewport(const GUI::Rect& saved);
    // The display driver's viewport, after the quads queued under the old one are drawn.
    void ApplyViewport(const GUI::Rect& rect);

    // The state's global table "GUI", made with its methods when the state has none.
    LuaPlus::LuaObject RegisterLuaTable(LuaPlus::LuaState* state);

    std::unique_ptr<DialogStack> Dialogs;
    std::map<std::string, XMLAbstractFactory<Widget>*> WidgetFactories;
    std::map<std::string, XMLAbstractFactory<GUI::Layout>*> LayoutFactories;
    // Global coordinates: the content rectangle of the container being drawn, and
    // the hardware viewport.
    GUI::Rect ClipRect;
    GUI::Rect Viewport;
    // The GUI's commands; none without an input device manager.
    std::unique_ptr<IPT::CommandCategory> Commands;
    IPT::BinaryCommand* LeftReleased = nullptr;
    IPT::BinaryCommand* LeftPressed = nullptr;
    IPT::BinaryCommand* LeftOn = nullptr;
    IPT::BinaryCommand* Quit = nullptr;
    IPT::BinaryCommand* ClickCommand = nullptr;
    IPT::BinaryCommand* DefaultCommand = nullptr;
    IPT::BinaryCommand* NextFocus = nullptr;
    IPT::BinaryCommand* PreviousFocus = nullptr;
    IPT::AxisCommand* ScrollCommand = nullptr;
    // Text draws nothing while false (a root drawn for picking).
    bool TextEnabled = true;
    LuaPlus::LuaState* LuaState = nullptr;

private:
    void CreateCommands();
};

// The rectangle that stands for "no viewport was pushed".
inline const GUI::Rect EmptyRect;

// Where a point of the container being drawn lands on the render target, less the point itself:
// the clip origin less the viewport's; none without a handler.
struct DrawingOffset
{
    int32_t x = 0;
    int32_t y = 0;
};
DrawingOffset CurrentDrawingOffset();
// False only while the handler turns text off.
bool TextDrawingEnabled();
// False for a missing command and, as every poll, while input is blocked.
bool IsTriggered(IPT::BinaryCommand* command);
// The GUI debug switch scripts toggle; nothing reads it.
extern bool DebugSwitch;
} // namespace GUI
