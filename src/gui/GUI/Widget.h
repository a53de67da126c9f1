#pragma once

#include "core/XML/DomElementFwd.h"
#include "display/Rect.h"
#include "gui/GUI/WidgetSignals.h"

#include <boost/noncopyable.hpp>
#include <cstdint>
#include <functional>
#include <gc/gc_cpp.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace LuaPlus
{
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace SND
{
class SoundBuffer_ABC;
}

namespace GUI
{
class Container;
class LayoutWidgetItem;
class ParsedXML;
class Root;

// The base of every element of the interface. A widget counts as visible,
// enabled or collapsed only together with its ancestors; its position is relative
// to its parent's child origin. Widgets are collected objects that their owners
// delete: a container deletes its children, and deleting a widget anywhere first
// takes it out of its layout and its parent. Main thread only.
class Widget : public gc, private boost::noncopyable
{
public:
    // Scripts reach every widget class through the one registration as a widget.
    using LuaPublishedClass = Widget;
    static constexpr uint32_t kDefaultMaxSize = 66666;

    Widget();
    virtual ~Widget();

    // Null for a widget without children.
    virtual std::vector<Widget*>* GetChildren();
    virtual void SetFocus(bool wanted);
    // x, y in the parent's child coordinates.
    virtual void UpdateHover(int x, int y);
    virtual void Scroll(float dx, float dy);
    virtual Root* GetRoot();
    // The element's "name" becomes Name.
    virtual void ReadXML(const xercesc::DOMElement* element);
    virtual void Draw() = 0;
    virtual void AnimateSelf(float seconds);
    virtual void AnimateChildren(float seconds);
    // The preferred size into Rect.
    virtual void UpdateWidth() = 0;
    virtual void UpdateHeight() = 0;
    // Resizes only when the widget stretches in that direction.
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void Refresh();
    virtual void UpdateColor();
    virtual void RefreshColors();
    // Adds the class's Lua methods to the method table its widget tables share.
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);

    bool IsVisible() const;
    bool IsEnabled() const;
    bool IsCollapsed() const;
    // True when the widget is this one or one of its descendants.
    bool Encloses(const Widget* widget) const;
    bool IsPressable() const { return Pressable && IsEnabled() && IsVisible(); }
    // The widget's own flags only.
    bool IsAnimated() const { return Animated && Visible && Enabled; }
    // Rect, or one shared empty rectangle while the widget or an ancestor is collapsed.
    const GUI::Rect& GetRect() const;

    void SetVisibility(bool visible);
    void SetEnabled(bool enabled);
    // Changing the collapse relays the tree out; the flag alone does not.
    void SetCollapsed(bool collapsed);
    void SwitchCollapsed();
    void SetCollapsedFlag(bool collapsed) { Collapsed = collapsed; }
    void SetAnimated(bool animated) { Animated = animated; }
    void SetFocusable(bool focusable) { Focusable = focusable; }
    void SetPressable(bool pressable) { Pressable = pressable; }
    void SetFrozen(bool frozen) { Frozen = frozen; }
    void SetName(const std::string& name) { Name = name; }
    void SetTooltip(const std::string& tooltip) { Tooltip = tooltip; }
    void SetClickedSound(SND::SoundBuffer_ABC* sound) { ClickedSound = sound; }
    void SetHoverSound(SND::SoundBuffer_ABC* sound) { HoverSound = sound; }
    // Stored as at most 255.
    void SetHorizontalStretch(unsigned stretch);
    void SetVerticalStretch(unsigned stretch);

    void SetPosition(int x, int y);
    void Translate(int dx, int dy);
    // The size the widget asks for (its minimum); no relayout.
    void SetSize(int width, int height);
    void ChangeSize(int dw, int dh);
    void ClampWidth(unsigned width);
    void ClampHeight(unsigned height);
    int GlobalPositionX() const;
    int GlobalPositionY() const;
    // x, y from the widget's top-left corner.
    bool IsInsideLocal(int x, int y) const;
    bool IsInsideGlobal(int x, int y) const;
    void GetLocalMousePosition(int& x, int& y) const;

    // The two layout passes over the subtree: every width, then every height.
    void RecomputeLayout();
    // RecomputeLayout from the top of the tree.
    void RecomputeTreeLayout();

    void SetHovered(bool hovered);
    void SetPressed(bool pressed, int x, int y);
    void Click();
    // x, y: the global mouse position.
    void MouseMove(int x, int y);
    Widget* FindFocusedChild();

    void Animate(float seconds);
    void DrawIfVisible();

    uint32_t ComputeColor() const { return ComputeColor(EnabledColor, DisabledColor); }
    // The colour of the widget's state, multiplied channel by channel by the parent's colour.
    uint32_t ComputeColor(uint32_t enabled, uint32_t disabled) const;
    void SetEnabledColorValue(uint32_t argb);
    void SetDisabledColorValue(uint32_t argb);

    // Out of the layout and the parent, not destroyed.
    void Detach();
    void RemoveFromParent();
    void BringToTop();
    // A name relative to the document's folder, normalised.
    std::string ResolvePath(const std::string& name) const;

    // Named signals: the slot is connected at the end of the signal of that name.
    boost::signals2::connection ConnectSignal(SYS::Symbol name, const WidgetSignal::slot_type& slot);
    boost::signals2::connection ConnectXYSignal(SYS::Symbol name, const WidgetXYSignal::slot_type& slot);
    boost::signals2::connection ConnectAnimateSignal(const WidgetTimeSignal::slot_type& slot);
    // Emits the named signal with this widget; a failing native slot is reported
    // and ends the emission.
    void Call(std::string_view name);
    void CallXY(std::string_view name, int x, int y);
    // Emits the named signal with the given widget as argument.
    void Emit(std::string_view name, Widget* argument);

    // Lua: a new table of the widget in the root table's state, "Root" being that table.
    static LuaPlus::LuaObject CreateLuaObject(Widget* widget, const LuaPlus::LuaObject& rootTable);
    // The same with the widget's root table in that state, or an empty one.
    static LuaPlus::LuaObject NewLuaObject(Widget* widget, LuaPlus::LuaState* state);
    static void RegisterCommonLuaMethods(const LuaPlus::LuaObject& table);

    ParsedXML* Document = nullptr;
    Container* Parent = nullptr;
    GUI::LayoutWidgetItem* LayoutItem = nullptr;
    std::string Name;
    std::string Tooltip;
    GUI::Rect Rect;
    uint32_t MinWidth = 0;
    uint32_t MinHeight = 0;
    uint32_t MaxWidth = kDefaultMaxSize;
    uint32_t MaxHeight = kDefaultMaxSize;
    SignalTable<WidgetSignal> Signals;
    SignalTable<WidgetXYSignal> XYSignals;
    std::unique_ptr<WidgetTimeSignal> AnimateSignal;
    std::unique_ptr<WidgetHitTestSignal> HitTestSignal;
    bool Visible = true;
    bool Collapsed = false;
    bool Enabled = true;
    bool Focusable = false;
    bool Focused = false;
    bool Hovered = false;
    bool Pressable = false;
    bool Pressed = false;
    bool Scrollable = false;
    bool Animated = false;
    bool Frozen = false;
    uint32_t Color = 0xFFFFFFFF;
    uint32_t EnabledColor = 0xFFFFFFFF;
    uint32_t DisabledColor = 0xFF7F7F7F;
    uint8_t HorizontalStretch = 0;
    uint8_t VerticalStretch = 0;
    SND::SoundBuffer_ABC* ClickedSound = nullptr;
    SND::SoundBuffer_ABC* HoverSound = nullptr;

protected:
    friend class Container;

    // The hover rule once the parent's state is known: its visibility, enabling
    // and collapse together (ancestorsShown), so that a tree is walked once.
    virtual void UpdateHoverBelow(int x, int y, bool ancestorsShown);
    // DrawIfVisible once the ancestors' collapse is known.
    void DrawIfShown(bool ancestorsCollapsed);
    bool IsInsideRect(const GUI::Rect& rect, int x, int y) const;
};

// Depth first, each widget before its children, children in list order. Each
// child list is read when its walk begins, so an operation may add or remove
// children of the widget it is given.
void ForEachWidget(const std::function<void(Widget*)>& operation, Widget* start);
// The first widget in that order that passes, null when none does.
Widget* FindFirstWidgetIf(const std::function<bool(Widget*)>& test, Widget* start);
// Names matched whole against a Perl regular expression; a bad pattern throws the
// library's boost::regex_error.
Widget* FindWidgetByName(Widget* start, const std::string& pattern);
std::vector<Widget*> FindWidgetsByName(Widget* start, const std::string& pattern);

// One untextured quad of the rectangle, in the coordinates of the container being
// drawn (the clip origin, less the viewport's).
void DrawFilled(const GUI::Rect& rect, uint32_t argb);

// A colour whose alpha is 0: filling with it shows nothing.
inline bool IsTransparent(uint32_t argb)
{
    return (argb >> 24) == 0;
}
} // namespace GUI
