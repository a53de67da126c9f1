#pragma once

#include "core/SYS/Singleton.h"
#include "display/Rect.h"
#include "gui/GUI/XMLRegister.h"

#include <map>
#include <string>

namespace LuaPlus
{
class LuaState;
}

namespace SND
{
class SoundBuffer_ABC;
}

namespace GUI
{
class Layout;

// What the whole toolkit shares: the factories of the ".ui" class names, the clip
// rectangle and hardware viewport of the GUI pass, the interface sounds and the
// Lua state new roots register in. Main thread only.
class WindowHandler : public SYS::Singleton<WindowHandler>
{
public:
    WindowHandler();
    ~WindowHandler() override;

    // Registers the factories.
    void Initialize() override;
    void RegisterFactories();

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

    std::map<std::string, XMLAbstractFactory<Widget>*> WidgetFactories;
    std::map<std::string, XMLAbstractFactory<GUI::Layout>*> LayoutFactories;
    // Global coordinates: the content rectangle of the container being drawn, and
    // the hardware viewport.
    GUI::Rect ClipRect;
    GUI::Rect Viewport;
    // Text draws nothing while false (a root drawn for picking).
    bool TextEnabled = true;
    LuaPlus::LuaState* LuaState = nullptr;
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
} // namespace GUI
