/*
 * Implements the behaviour shared by all widgets. It covers flags that count only together with
 * every ancestor; hover, press, focus and visibility changes that fire named signals; the layout
 * pass started from the top of the tree; colour inheritance; and the checks done before drawing.
 * Input arrives through UpdateHover, SetPressed and MouseMove, which turn state changes into Call
 * or CallXY on the widget's signal tables, and sounds go through the window handler when one
 * exists. Size and collapse changes end in RecomputeTreeLayout, which climbs to the topmost
 * ancestor and lays out its whole subtree again. A widget's Color is its state colour multiplied
 * by its parent's Color field, so it is only as current as that field.
 */
#include "gui/GUI/Widget.h"

#include "core/LUA/LiveObjects.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "display/Immediate2dQuad.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/Vocabulary.h"
#include "gui/GUI/WindowHandler.h"
#include "input/DeviceManager.h"
#include "input/MouseDevice.h"
#include "platform/window/TextEncoding.h"

#include <algorithm>
#include <boost/filesystem/path.hpp>

namespace GUI
{
namespace
{
// What every collapsed widget answers for its rectangle.
const GUI::Rect kNoRoom;

// Without a window handler instance the sound is silently skipped.
void PlayInterfaceSound(SND::SoundBuffer_ABC* sound)
{
    if (WindowHandler* handler = WindowHandler::InstancePointer())
        handler->PlayInterfaceSound(sound);
}

// Multiplies the four 8-bit channels pairwise and scales each product back to 0..255, so no
// channel carries into the next. For example, channel values 0x80 and 0x80 give 16384/255, which
// is 64 or 0x40, and 0xFF leaves the other channel unchanged.
uint32_t MultiplyChannels(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (int shift = 0; shift < 32; shift += 8)
        product |= (((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) / 255u) << shift;
    return product;
}
} // namespace

Widget::Widget()
{
    LUA::LiveObjects::Add(this, LUA::TypeTagOf<Widget>());
}

// The destroyed() signal fires first, while the widget is still in its parent and registered, so
// its slots can still see it. The widget is then removed from the live-object registry last.
Widget::~Widget()
{
    Call(Vocabulary[kDestroyedSignal]);
    Detach();
    Document = nullptr;
    LUA::LiveObjects::Remove(this);
}

std::vector<Widget*>* Widget::GetChildren()
{
    return nullptr;
}

// Focus is granted only when the widget is focusable and it and all its ancestors are enabled and
// visible. The parent is notified before the widget emits focus_grab().
void Widget::SetFocus(bool wanted)
{
    const bool focused = wanted && Focusable && IsEnabled() && IsVisible();
    if (focused == Focused)
        return;
    Focused = focused;
    if (!focused)
    {
        Call(Vocabulary[kFocusLoseSignal]);
        return;
    }
    if (Parent)
        Parent->EmitChildGrabFocus(this);
    Call(Vocabulary[kFocusGrabSignal]);
}

void Widget::UpdateHover(int x, int y)
{
    // The parent's visibility, enabling and collapse, each checked up the whole chain, are
    // combined once here and passed down. A widget with no parent counts as shown.
    UpdateHoverBelow(x, y, !Parent || (Parent->IsVisible() && Parent->IsEnabled() && !Parent->IsCollapsed()));
}

void Widget::UpdateHoverBelow(int x, int y, bool ancestorsShown)
{
    // A collapsed ancestor leaves the widget no room: the same answer as the inside test.
    if (Visible && Enabled && ancestorsShown)
        SetHovered(IsInsideRect(Collapsed ? kNoRoom : Rect, x - Rect.x, y - Rect.y));
    else if (Hovered)
    {
        Hovered = false;
        Call(Vocabulary[kMouseLeaveSignal]);
    }
}

void Widget::Scroll(float, float) {}

Root* Widget::GetRoot()
{
    return Parent ? Parent->GetRoot() : nullptr;
}

void Widget::ReadXML(const xercesc::DOMElement* element)
{
    std::string name;
    if (XML::GetAttribute(element, Vocabulary[kNameAttribute], name))
        Name = Win::Latin1FromUtf8(name);
}

void Widget::AnimateSelf(float seconds)
{
    if (AnimateSignal && !AnimateSignal->empty())
        (*AnimateSignal)(this, seconds);
}

void Widget::AnimateChildren(float) {}

// A stretch of 0 ignores the request. A negative width becomes a large unsigned value; for
// example, -1 becomes 4294967295, which ClampWidth then limits to MaxWidth (66666 by default).
void Widget::SetWidth(int width)
{
    if (HorizontalStretch)
        ClampWidth(static_cast<unsigned>(width));
}

void Widget::SetHeight(int height)
{
    if (VerticalStretch)
        ClampHeight(static_cast<unsigned>(height));
}

void Widget::Refresh()
{
    UpdateColor();
}

void Widget::UpdateColor()
{
    Color = ComputeColor();
}

void Widget::RefreshColors()
{
    UpdateColor();
}

void Widget::RegisterLuaMethods(const LuaPlus::LuaObject&) {}

bool Widget::IsVisible() const
{
    for (const Widget* widget = this; widget; widget = widget->Parent)
        if (!widget->Visible)
            return false;
    return true;
}

bool Widget::IsEnabled() const
{
    for (const Widget* widget = this; widget; widget = widget->Parent)
        if (!widget->Enabled)
            return false;
    return true;
}

bool Widget::IsCollapsed() const
{
    for (const Widget* widget = this; widget; widget = widget->Parent)
        if (widget->Collapsed)
            return true;
    return false;
}

bool Widget::Encloses(const Widget* widget) const
{
    for (; widget; widget = widget->Parent)
        if (widget == this)
            return true;
    return false;
}

const GUI::Rect& Widget::GetRect() const
{
    return IsCollapsed() ? kNoRoom : Rect;
}

// Hiding the widget also drops its focus. If it becomes actually visible inside a parent with
// ExclusiveContent set, the parent hides its other children.
void Widget::SetVisibility(bool visible)
{
    if (visible == Visible)
        return;
    Visible = visible;
    Call(Vocabulary[kVisibilityChangedSignal]);
    if (!visible)
        SetFocus(false);
    if (Parent && Parent->ExclusiveContent && IsVisible())
        Parent->HideOtherChildren(this);
}

void Widget::SetEnabled(bool enabled)
{
    if (enabled == Enabled)
        return;
    Enabled = enabled;
    RefreshColors();
}

void Widget::SetCollapsed(bool collapsed)
{
    if (collapsed == Collapsed)
        return;
    Collapsed = collapsed;
    RecomputeTreeLayout();
}

// Unlike SetCollapsed, this always relays the tree out, because toggling always changes the flag.
void Widget::SwitchCollapsed()
{
    Collapsed = !Collapsed;
    RecomputeTreeLayout();
}

void Widget::SetHorizontalStretch(unsigned stretch)
{
    // Values above 255 saturate; for example, 300 is stored as 255.
    HorizontalStretch = static_cast<uint8_t>(std::min(stretch, 255u));
}

void Widget::SetVerticalStretch(unsigned stretch)
{
    VerticalStretch = static_cast<uint8_t>(std::min(stretch, 255u));
}

void Widget::SetPosition(int x, int y)
{
    Rect.x = x;
    Rect.y = y;
}

// While the widget or an ancestor is collapsed, only the position moves and no relayout happens.
void Widget::Translate(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    Rect.x += dx;
    Rect.y += dy;
    if (!IsCollapsed())
        RecomputeTreeLayout();
}

void Widget::SetSize(int width, int height)
{
    MinWidth = static_cast<uint32_t>(width);
    MinHeight = static_cast<uint32_t>(height);
}

// GetRect starts a collapsed widget from 0x0. A result of 0 is raised to 1; for example, a width
// of 10 with dw of -10 gives MinWidth 1.
void Widget::ChangeSize(int dw, int dh)
{
    if (dw == 0 && dh == 0)
        return;
    const GUI::Rect& rect = GetRect();
    const uint32_t width = static_cast<uint32_t>(rect.width + dw);
    const uint32_t height = static_cast<uint32_t>(rect.height + dh);
    MinWidth = width ? width : 1;
    MinHeight = height ? height : 1;
    if (!IsCollapsed())
        RecomputeTreeLayout();
}

// MaxWidth wins over MinWidth when the two conflict. For example, a width of 50 with MinWidth 80
// gives 80.
void Widget::ClampWidth(unsigned width)
{
    Rect.width = static_cast<int32_t>(std::min(std::max(width, MinWidth), MaxWidth));
}

void Widget::ClampHeight(unsigned height)
{
    Rect.height = static_cast<int32_t>(std::min(std::max(height, MinHeight), MaxHeight));
}

int Widget::GlobalPositionX() const
{
    return Rect.x + (Parent ? Parent->ChildOriginX() : 0);
}

int Widget::GlobalPositionY() const
{
    return Rect.y + (Parent ? Parent->ChildOriginY() : 0);
}

// Casting to unsigned turns negative coordinates into huge values, so one comparison checks both 0
// <= x and x < width; for example, -1 fails. An empty rectangle such as kNoRoom never contains a
// point. HitTestSignal can then refine the answer.
bool Widget::IsInsideRect(const GUI::Rect& rect, int x, int y) const
{
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(rect.width) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(rect.height))
        return false;
    return !HitTestSignal || (*HitTestSignal)(this, x, y);
}

bool Widget::IsInsideLocal(int x, int y) const
{
    return IsInsideRect(GetRect(), x, y);
}

bool Widget::IsInsideGlobal(int x, int y) const
{
    return IsInsideLocal(x - GlobalPositionX(), y - GlobalPositionY());
}

// Without a device manager the mouse position stays default-constructed.
void Widget::GetLocalMousePosition(int& x, int& y) const
{
    SPM::V2d mouse;
    if (IPT::DeviceManager* devices = IPT::DeviceManager::Get())
        mouse = devices->GetMouse()->GetPosition();
    x = static_cast<int>(mouse.x) - GlobalPositionX();
    y = static_cast<int>(mouse.y) - GlobalPositionY();
}

// Widths are computed before heights, each asking for the preferred size and then applying the
// stretch. After that, recompute_layout() fires on every widget in the subtree, each parent before
// its children.
void Widget::RecomputeLayout()
{
    if (IsCollapsed())
        return;
    UpdateWidth();
    SetWidth(GetRect().width);
    UpdateHeight();
    SetHeight(GetRect().height);
    Refresh();
    ForEachWidget([](Widget* widget) { widget->Call(Vocabulary[kRecomputeLayoutSignal]); }, this);
}

void Widget::RecomputeTreeLayout()
{
    // A root's container is the top of its tree: climbing there finds what the root would name.
    Widget* top = this;
    while (top->Parent)
        top = top->Parent;
    top->RecomputeLayout();
}

void Widget::SetHovered(bool hovered)
{
    if (hovered == Hovered)
        return;
    Hovered = hovered;
    if (!hovered)
    {
        Call(Vocabulary[kMouseLeaveSignal]);
        return;
    }
    Call(Vocabulary[kMouseEnterSignal]);
    PlayInterfaceSound(HoverSound);
}

// Only a pressable widget can be pressed. A release counts as a click only while the pointer still
// hovers over the widget.
void Widget::SetPressed(bool pressed, int x, int y)
{
    if (!IsEnabled() || !IsVisible())
        return;
    pressed = pressed && IsPressable();
    if (pressed == Pressed)
        return;
    Pressed = pressed;
    if (pressed)
    {
        CallXY(Vocabulary[kPressedSignal], x, y);
        return;
    }
    CallXY(Vocabulary[kReleasedSignal], x, y);
    if (Hovered)
        Click();
}

void Widget::Click()
{
    if (!IsEnabled())
        return;
    Call(Vocabulary[kClickedSignal]);
    PlayInterfaceSound(ClickedSound);
}

// The global mouse position is converted to the widget's local coordinates before the signal is
// emitted.
void Widget::MouseMove(int x, int y)
{
    if (!IsEnabled() || !IsVisible())
        return;
    CallXY(Vocabulary[kMouseMoveSignal], x - GlobalPositionX(), y - GlobalPositionY());
}

// All direct children are checked before any deeper level is searched.
Widget* Widget::FindFocusedChild()
{
    std::vector<Widget*>* children = GetChildren();
    if (!children)
        return nullptr;
    for (Widget* child : *children)
        if (child->Focused)
            return child;
    for (Widget* child : *children)
        if (Widget* found = child->FindFocusedChild())
            return found;
    return nullptr;
}

// The flags are checked again after AnimateSelf, because an animate slot may have hidden or
// disabled the widget.
void Widget::Animate(float seconds)
{
    if (!Visible || !Enabled)
        return;
    if (Animated)
    {
        AnimateSelf(seconds);
        if (!Visible || !Enabled)
            return;
    }
    AnimateChildren(seconds);
}

void Widget::DrawIfVisible()
{
    DrawIfShown(Parent && Parent->IsCollapsed());
}

void Widget::DrawIfShown(bool ancestorsCollapsed)
{
    // A Color at or below 0x00FFFFFF has an alpha byte of 0, so there is nothing to draw.
    if (Frozen || !Visible || ancestorsCollapsed || Collapsed || Rect.width == 0 || Rect.height == 0 ||
        Color <= 0x00FFFFFFu)
        return;
    Draw();
}

uint32_t Widget::ComputeColor(uint32_t enabled, uint32_t disabled) const
{
    // A widget without a parent is multiplied by opaque white, which leaves its colour unchanged.
    return MultiplyChannels(IsEnabled() ? enabled : disabled, Parent ? Parent->Color : 0xFFFFFFFFu);
}

void Widget::SetEnabledColorValue(uint32_t argb)
{
    EnabledColor = argb;
    RefreshColors();
}

void Widget::SetDisabledColorValue(uint32_t argb)
{
    DisabledColor = argb;
    RefreshColors();
}

// The widget leaves its layout first and then its parent's child list.
void Widget::Detach()
{
    if (LayoutItem && LayoutItem->Parent)
        Layout::DetachWidget(LayoutItem->Parent, this);
    if (Parent)
        Parent->RemoveChild(this);
}

// The tree is relaid out only when GetRoot still answers something after the detach.
void Widget::RemoveFromParent()
{
    Detach();
    if (GetRoot())
        RecomputeTreeLayout();
}

void Widget::BringToTop()
{
    if (Parent)
        Parent->BringChildToTop(this);
}

// A relative name is taken against the document's directory; for example, "../img/a.png" in
// "ui/menus" becomes "ui/img/a.png". Without a document, the name stays relative.
std::string Widget::ResolvePath(const std::string& name) const
{
    boost::filesystem::path path(name);
    if (!path.is_absolute() && Document)
        path = boost::filesystem::path(Document->Directory) / path;
    return path.lexically_normal().string();
}

boost::signals2::connection Widget::ConnectSignal(SYS::Symbol name, const WidgetSignal::slot_type& slot)
{
    return Signals.Get(name).connect(slot);
}

boost::signals2::connection Widget::ConnectXYSignal(SYS::Symbol name, const WidgetXYSignal::slot_type& slot)
{
    return XYSignals.Get(name).connect(slot);
}

// The animate signal is created on first use, so widgets nobody animates do not carry one.
boost::signals2::connection Widget::ConnectAnimateSignal(const WidgetTimeSignal::slot_type& slot)
{
    if (!AnimateSignal)
        AnimateSignal = std::make_unique<WidgetTimeSignal>();
    return AnimateSignal->connect(slot);
}

void Widget::Call(std::string_view name)
{
    Emit(name, this);
}

// A name with no signal does nothing. Any exception from a slot is reported, and the remaining
// slots are not called.
void Widget::Emit(std::string_view name, Widget* argument)
{
    WidgetSignal* signal = Signals.Find(name);
    if (!signal)
        return;
    try
    {
        (*signal)(argument);
    }
    catch (...)
    {
        SYS::Report(SYS::Error, 0, "Call: %s", "Unknow error");
    }
}

// Unlike Emit, this does not catch exceptions from slots, so they reach the caller.
void Widget::CallXY(std::string_view name, int x, int y)
{
    if (WidgetXYSignal* signal = XYSignals.Find(name))
        (*signal)(this, x, y);
}

// Without an Immediate2dQuad instance nothing is drawn. Otherwise the rectangle is shifted by the
// current drawing offset.
void DrawFilled(const GUI::Rect& rect, uint32_t argb)
{
    DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer();
    if (!quads)
        return;
    const DrawingOffset offset = CurrentDrawingOffset();
    const float left = static_cast<float>(rect.x + offset.x), top = static_cast<float>(rect.y + offset.y);
    quads->AddRect(SPM::V2d(left, top),
                   SPM::V2d(left + static_cast<float>(rect.width), top + static_cast<float>(rect.height)),
                   SPM::V2d(0.0f, 0.0f), nullptr, argb, SPM::V2d(1.0f, 1.0f), 0.0f);
}
} // namespace GUI
