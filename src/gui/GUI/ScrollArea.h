#pragma once

#include "gui/GUI/Container.h"

#include <boost/signals2/connection.hpp>

namespace GUI
{
class LayoutGrid;
class Slider;

// A container whose content (its children and layout) is laid out at its own size, which may be
// larger than the area, drawn shifted by the scroll offset and cut to the area by a hardware
// viewport. Scroll bars made from ".ui" widgets holding a slider drive the offset, and the wheel
// over the area moves them. Its factory wraps it with its bars in a grid.
class ScrollArea : public Container
{
public:
    // Bar policies.
    enum : int32_t
    {
        kBarAsNeeded = 0,
        kBarAlwaysOn = 1,
        kBarAlwaysOff = 2,
    };

    ScrollArea();
    ~ScrollArea() override;

    // To the bars' sliders.
    void Scroll(float dx, float dy) override;
    // The name, then the bar policies of the element's "vbarpolicy" and "hbarpolicy".
    void ReadXML(const xercesc::DOMElement* element) override;
    void Draw() override;
    // The area asks for its minimum size; the content's goes to ContentWidth and ContentHeight.
    void UpdateWidth() override;
    void UpdateHeight() override;
    // The content is laid out across at least the area.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    int ChildOffsetX() const override { return Rect.x - OffsetX; }
    int ChildOffsetY() const override { return Rect.y - OffsetY; }

    // Clamped to the content less the area, the lower bound first.
    void MoveContent(int32_t x, int32_t y);
    // The bar widget and the first slider of its subtree; a later bar replaces the earlier one.
    // False when the widget holds no slider (it is then left alone).
    bool SetVerticalBar(Widget* bar);
    bool SetHorizontalBar(Widget* bar);
    // The grid becomes the wrapper's layout (centred, without margin or spacing), the area its
    // cell (0, 0).
    void InstallGrid(Container* wrapper);

    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    uint32_t ContentWidth = 0;
    uint32_t ContentHeight = 0;
    int32_t VerticalBarPolicy = kBarAlwaysOff;
    int32_t HorizontalBarPolicy = kBarAlwaysOff;
    // Made with the area; the wrapper's layout once installed there.
    LayoutGrid* Grid;
    Widget* VerticalBar = nullptr;
    Widget* HorizontalBar = nullptr;
    Slider* VerticalSlider = nullptr;
    Slider* HorizontalSlider = nullptr;

private:
    // One direction of scrolling: the members it reads and writes along it.
    struct Axis;
    static const Axis kVertical;
    static const Axis kHorizontal;

    void UpdateLength(const Axis& axis);
    void SetLength(const Axis& axis, int length);
    bool SetBar(const Axis& axis, Widget* bar);
    // The bar's range after each layout pass.
    void UpdateBar(const Axis& axis);

    // Each slider moves the content while both live; a replaced bar's slider no longer does.
    boost::signals2::scoped_connection verticalMove_;
    boost::signals2::scoped_connection horizontalMove_;
    bool gridInstalled_ = false;
};

// "QScrollArea": the area in a plain wrapper container with the element's background frame and a
// grid holding the area in cell (0, 0), the vertical bar in (1, 0) and the horizontal one in (0, 1).
class ScrollAreaFactory : public XMLRegister<ScrollArea, XMLFactory<Container, XMLRegister<Widget>>>,
                          public XMLAbstractFactory<Widget>
{
public:
    static ScrollAreaFactory& Instance();

    Widget* Create(ParsedXML* document, const xercesc::DOMElement* element) override;

private:
    using XMLRegister::XMLRegister;
};
} // namespace GUI
