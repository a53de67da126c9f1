/*
 * Implements a scroll area whose children are laid out at a content size that can exceed the
 * visible size, with the area's own rectangle kept at the visible size. Each Axis record bundles
 * the members for one direction, so one routine serves both. A bar's slider "changed" signal calls
 * MoveContent, which clamps the offset that ChildOffsetX and ChildOffsetY subtract. A "recompute
 * layout" handler resets the slider's range after each layout. The factory must read the policies
 * from attributes before the bar properties, build the wrapper, and install the grid last.
 */
#include "gui/GUI/ScrollArea.h"

#include "core/LUA/Binding.h"
#include "gui/GUI/Direction.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/LayoutGrid.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/Slider.h"
#include "gui/GUI/WidgetProperties.h"

#include <algorithm>
#include <cmath>

namespace GUI
{
namespace
{
// "Qt::ScrollBarAsNeeded", "Qt::ScrollBarAlwaysOn", "Qt::ScrollBarAlwaysOff"; another text or no
// attribute leaves the policy.
void ReadPolicy(const xercesc::DOMElement* element, int word, int32_t& policy)
{
    std::string text;
    // Vocabulary[word] names the attribute; an absent attribute returns before any comparison.
    if (!XML::GetAttribute(element, Vocabulary[word], text))
        return;
    if (text == Vocabulary[kScrollBarAsNeeded])
        policy = ScrollArea::kBarAsNeeded;
    else if (text == Vocabulary[kScrollBarAlwaysOn])
        policy = ScrollArea::kBarAlwaysOn;
    else if (text == Vocabulary[kScrollBarAlwaysOff])
        policy = ScrollArea::kBarAlwaysOff;
}

Slider* FirstSlider(Widget* bar)
{
    // The predicate has already checked with dynamic_cast, so the static_cast only restores the
    // type.
    return static_cast<Slider*>(
        FindFirstWidgetIf([](Widget* widget) { return dynamic_cast<Slider*>(widget) != nullptr; }, bar));
}

// The bar's widget made from the property's "widget" element; nothing while the policy is off.
template <bool (ScrollArea::*Set)(Widget*), int32_t ScrollArea::*Policy>
bool ReadBar(ParsedXML* document, ScrollArea* area, const xercesc::DOMElement* value)
{
    // A policy that is off, or a value other than a "widget" element, creates nothing.
    if (area->*Policy == ScrollArea::kBarAlwaysOff || XML::GetTagName(value) != Vocabulary[kWidgetTag])
        return false;
    // A widget that cannot be created is skipped in silence, and false is returned in every case.
    if (Widget* bar = document->CreateWidgetFromElement(value))
        (area->*Set)(bar);
    return false;
}

int32_t Nearest(float value)
{
    // Rounds in the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(value));
}
} // namespace

ScrollArea::ScrollArea() : Grid(new LayoutGrid)
{
    HardwareViewport = true;
    Scrollable = true;
}

ScrollArea::~ScrollArea()
{
    // Once installed the grid is the wrapper's, which deletes it before its children.
    if (!gridInstalled_)
        delete Grid;
    Grid = nullptr;
}

void ScrollArea::InstallGrid(Container* wrapper)
{
    wrapper->InstallLayout(Grid);
    // Only a grid the wrapper actually took counts as installed; otherwise the destructor still
    // deletes it.
    gridInstalled_ = wrapper->Layout == Grid;
    Grid->HorizontalAlignment = 2;
    Grid->VerticalAlignment = 2;
    Grid->Margin = Grid->Spacing = Grid->HSpacing = Grid->VSpacing = 0;
    // The area fills the single cell from (0, 0) to (0, 0).
    Grid->AddWidgetAt(this, 0, 0, 0, 0);
}

void ScrollArea::ReadXML(const xercesc::DOMElement* element)
{
    Container::ReadXML(element);
    // The base reads first, then each policy; a missing or unknown attribute keeps kBarAlwaysOff.
    ReadPolicy(element, kVbarpolicyAttribute, VerticalBarPolicy);
    ReadPolicy(element, kHbarpolicyAttribute, HorizontalBarPolicy);
}

void ScrollArea::Scroll(float dx, float dy)
{
    // Without a slider on an axis, scrolling along that axis does nothing.
    if (VerticalSlider)
        VerticalSlider->Scroll(0.0f, dy);
    if (HorizontalSlider)
        HorizontalSlider->Scroll(dx, 0.0f);
}

void ScrollArea::MoveContent(int32_t x, int32_t y)
{
    const GUI::Rect& r = GetRect();
    // Content 300 wide in a 100-wide area: x = -5 becomes 0, and x = 250 becomes min(250, 200) =
    // 200.
    OffsetX = std::min(std::max(x, 0), int32_t(ContentWidth) - r.width);
    OffsetY = std::min(std::max(y, 0), int32_t(ContentHeight) - r.height);
    // Refresh runs after each move, including one the clamp leaves unchanged.
    Refresh();
}

void ScrollArea::Draw()
{
    const GUI::Rect& r = GetRect();
    const int parentX = Parent ? Parent->ChildOriginX() : 0;
    const int parentY = Parent ? Parent->ChildOriginY() : 0;
    // The area in its parent's child coordinates, against content of the same size placed at the
    // children's origin.
    const GUI::Rect area{parentX + r.x, parentY + r.y, r.width, r.height};
    const GUI::Rect content{ChildOriginX(), ChildOriginY(), r.width, r.height};
    HardwareViewport = true;
    DrawChildren(content, area);
}

struct ScrollArea::Axis
{
    const Direction& direction;
    uint32_t ScrollArea::*Content;
    int32_t ScrollArea::*Policy;
    Widget* ScrollArea::*BarWidget;
    GUI::Slider* ScrollArea::*BarSlider;
    boost::signals2::scoped_connection ScrollArea::*Move;
    // The bar's grid cell.
    int32_t Column;
    int32_t Row;
    bool Vertical;
};

// The vertical bar goes to grid cell column 1, row 0, to the right of the area.
const ScrollArea::Axis ScrollArea::kVertical{GUI::Vertical,
                                             &ScrollArea::ContentHeight,
                                             &ScrollArea::VerticalBarPolicy,
                                             &ScrollArea::VerticalBar,
                                             &ScrollArea::VerticalSlider,
                                             &ScrollArea::verticalMove_,
                                             1,
                                             0,
                                             true};
// The horizontal bar goes to grid cell column 0, row 1, below the area.
const ScrollArea::Axis ScrollArea::kHorizontal{GUI::Horizontal,
                                               &ScrollArea::ContentWidth,
                                               &ScrollArea::HorizontalBarPolicy,
                                               &ScrollArea::HorizontalBar,
                                               &ScrollArea::HorizontalSlider,
                                               &ScrollArea::horizontalMove_,
                                               0,
                                               1,
                                               false};

void ScrollArea::UpdateWidth()
{
    UpdateLength(kHorizontal);
}

void ScrollArea::UpdateHeight()
{
    UpdateLength(kVertical);
}

void ScrollArea::SetWidth(int width)
{
    SetLength(kHorizontal, width);
}

void ScrollArea::SetHeight(int height)
{
    SetLength(kVertical, height);
}

void ScrollArea::UpdateLength(const Axis& axis)
{
    const Direction& d = axis.direction;
    Container::UpdateLength(d);
    // The base's computed length is the content's; the area then asks only for its minimum, capped
    // at its maximum. With children needing 800, minimum 100 and maximum 400, Content is 800 and
    // the request is 100.
    this->*axis.Content = uint32_t(Rect.*d.Length);
    Rect.*d.Length = int32_t(std::min(this->*d.Minimum, this->*d.Maximum));
}

void ScrollArea::SetLength(const Axis& axis, int length)
{
    const Direction& d = axis.direction;
    // A stretching area takes the offered length first, so visible is read after the clamp.
    if (this->*d.Stretch)
        (this->*d.ClampLength)(unsigned(length));
    const uint32_t visible = uint32_t(GetRect().*d.Length);
    uint32_t& content = this->*axis.Content;
    // The content is never laid out shorter than the visible area.
    content = std::max(content, visible);
    Rect.*d.Length = int32_t(std::min(std::max(this->*d.Minimum, content), this->*d.Maximum));
    // Children are laid out across the content length, with the rectangle meanwhile set to it.
    // Afterwards the rectangle goes back to the visible length: content 800 and visible 300 lay
    // out at 800, then show 300.
    Container::SetLength(d, int(content));
    Rect.*d.Length = int32_t(std::min(std::max(this->*d.Minimum, visible), this->*d.Maximum));
}

bool ScrollArea::SetVerticalBar(Widget* bar)
{
    return SetBar(kVertical, bar);
}

bool ScrollArea::SetHorizontalBar(Widget* bar)
{
    return SetBar(kHorizontal, bar);
}

bool ScrollArea::SetBar(const Axis& axis, Widget* bar)
{
    GUI::Slider* slider = FirstSlider(bar);
    if (!slider)
        return false;
    // Whatever held the bar's cell is taken out before the new bar goes in.
    Grid->RemoveCellsAt(axis.Column, axis.Row);
    Grid->AddWidgetAt(bar, axis.Column, axis.Row, axis.Column, axis.Row);
    // Assigning to the scoped connection ends the earlier slider's link. The handler reads
    // BarSlider on each call and keeps the other axis's offset.
    this->*axis.Move =
        slider->ConnectSignal(SYS::Symbol(Vocabulary[kChangedSignal]),
                              [this, &axis](Widget*)
                              {
                                  const int32_t value = Nearest((this->*axis.BarSlider)->Value);
                                  MoveContent(axis.Vertical ? OffsetX : value, axis.Vertical ? value : OffsetY);
                              });
    // The layout handler is connected only for an axis's first bar, so a replacement adds no
    // duplicate; it reads the current slider when it runs.
    if (!(this->*axis.BarWidget))
        ConnectSignal(SYS::Symbol(Vocabulary[kRecomputeLayoutSignal]), [this, &axis](Widget*) { UpdateBar(axis); });
    this->*axis.BarSlider = slider;
    this->*axis.BarWidget = bar;
    return true;
}

void ScrollArea::UpdateBar(const Axis& axis)
{
    GUI::Slider* slider = this->*axis.BarSlider;
    if (!slider)
        return;
    const uint32_t visible = uint32_t(GetRect().*axis.direction.Length);
    const uint32_t content = this->*axis.Content;
    // Content 800 with visible 300 gives a maximum of 500 and a page step of 300. The values are
    // converted to float before subtracting, so content shorter than the area gives a negative
    // maximum instead of an unsigned wrap.
    slider->SetMaximum(float(content) - float(visible));
    slider->SetPageStep(float(visible));
    // Only the as-needed policy changes visibility here; always-on bars are left as they are.
    if (this->*axis.Policy == kBarAsNeeded)
        (this->*axis.BarWidget)->SetVisibility(visible < content);
}

void ScrollArea::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    Container::RegisterLuaMethods(table);
    LUA::RegisterObjectFunction<ScrollArea>(table, "SetOffset",
                                            [](ScrollArea& self, float x, float y)
                                            {
                                                // The sliders' "changed()" move the content.
                                                if (self.VerticalSlider)
                                                    self.VerticalSlider->SetValue(y);
                                                if (self.HorizontalSlider)
                                                    self.HorizontalSlider->SetValue(x);
                                            });
    LUA::RegisterObjectFunction<ScrollArea>(table, "GetOffset",
                                            [](ScrollArea& self, lua_State* state)
                                            {
                                                // Returns two numbers, x then y.
                                                lua_pushnumber(state, self.OffsetX);
                                                lua_pushnumber(state, self.OffsetY);
                                                return 2;
                                            });
}

ScrollAreaFactory& ScrollAreaFactory::Instance()
{
    static ScrollAreaFactory* instance = []
    {
        // Created on first use and kept for the rest of the program.
        auto* factory = new ScrollAreaFactory(Vocabulary[kQScrollArea]);
        factory->RegisterProperty(Vocabulary[kVbarProperty],
                                  &ReadBar<&ScrollArea::SetVerticalBar, &ScrollArea::VerticalBarPolicy>, nullptr);
        factory->RegisterProperty(Vocabulary[kHbarProperty],
                                  &ReadBar<&ScrollArea::SetHorizontalBar, &ScrollArea::HorizontalBarPolicy>, nullptr);
        return factory;
    }();
    return *instance;
}

Widget* ScrollAreaFactory::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    auto* area = new ScrollArea;
    area->Document = document;
    // The element's attributes, and with them the bar policies, are read first.
    area->ReadXML(element);
    ApplyStyles(document, area, element);
    // The policies are known by now: they are attributes.
    ReadProperties(document, area, element);
    // Children are read after the bars are set.
    area->ReadChildren(document, element);

    Container* wrapper = ContainerFactory::CreateWrapper(document, area);
    // The wrapper copies the area's stretch so it grows the way the area would.
    wrapper->HorizontalStretch = area->HorizontalStretch;
    wrapper->VerticalStretch = area->VerticalStretch;
    // A free child drawn first, behind the bars and the area, from the wrapper's origin.
    if (Widget* background = FrameFactory::Instance().Create(document, element))
    {
        // The frame is made from the same element, so its name is cleared to keep it from carrying
        // the element's name.
        background->Name.clear();
        background->SetPosition(0, 0);
        wrapper->AddChild(unsigned(wrapper->Children.size()), background);
    }
    // Installed last, after the bars have been put into the grid's cells.
    area->InstallGrid(wrapper);
    return wrapper;
}
} // namespace GUI
