/*
 * Checks a scroll area loaded from UI XML inside a wrapper, holding a Probe as content that
 * records the viewport and clip rectangle it is drawn under. Build loads the UI, places the
 * wrapper at (10, 20) in the root, finds the area by name, adds a Probe of the given height and
 * lays out the root. Vertical bars come from "vbar" properties, and the policy attribute decides
 * whether they are made and when they show. Scrolling goes through the bar's slider, which clamps
 * the area's offset.
 */
#include "gui/GUI/ScrollArea.h"

#include "gui/GUI/LayoutGrid.h"
#include "gui/GUI/Slider.h"
#include "gui/values/ValuesFixture.h"

using GUI::ScrollArea;

namespace
{
// Content of a given height that notes the viewport and clip rectangle it is drawn under.
class Probe : public GUI::Widget
{
public:
    explicit Probe(uint32_t height)
    {
        // 180 wide, so the content fits the 200-wide area across, and only its height varies.
        MinWidth = 180;
        MinHeight = height;
        SetEnabledColorValue(0xFFFFFFFF);
    }
    std::vector<Widget*>* GetChildren() override { return nullptr; }
    void Draw() override
    {
        const GUI::WindowHandler* handler = GUI::WindowHandler::InstancePointer();
        // Read at draw time, to show what the area pushed while drawing its content.
        viewport = handler->Viewport;
        clip = handler->ClipRect;
        GUI::DrawFilled(GetRect(), Color);
    }
    void UpdateWidth() override { ClampWidth(0); }
    void UpdateHeight() override { ClampHeight(0); }

    GUI::Rect viewport;
    GUI::Rect clip;
};

std::string Ui(const std::string& policy, const std::string& bars)
{
    // '%' is replaced by a one-letter name for each character of bars.
    const std::string bar = "<widget class='QScrollBar' name='%'>"
                            "<property name='geometry'><rect><x>0</x><y>0</y><width>16</width><height>20</height>"
                            "</rect></property></widget>";
    std::string properties;
    for (char name : bars)
    {
        std::string one = bar;
        one.replace(one.find('%'), 1, std::string(1, name));
        // Each name adds another "vbar" property, so "ab" makes two bars in that order.
        properties += "<property name='vbar'>" + one + "</property>";
    }
    return "<ui version='5.0'><widget class='QScrollArea' name='area'" + policy +
           "><property name='geometry'><rect><x>0</x><y>0</y><width>200</width><height>200</height></rect>"
           "</property>" +
           properties + "</widget></ui>";
}

class ScrollAreaTest : public ZephTest::ValuesTest
{
protected:
    // The wrapper of the document's area at (10, 20) in the root, with content of that height.
    ScrollArea* Build(const std::string& policy, const std::string& bars, uint32_t contentHeight)
    {
        GUI::Widget* wrapper = Create(Ui(policy, bars), "area");
        // A failed load returns null, and the cases check for it.
        if (!wrapper)
            return nullptr;
        wrapper->Rect.x = 10;
        wrapper->Rect.y = 20;
        root->AddChild(0, wrapper);
        // Create answers the wrapper, so the area itself is looked up inside it by name.
        area = static_cast<ScrollArea*>(FindWidgetByName(wrapper, "area"));
        probe = new Probe(contentHeight);
        area->AddChild(0, probe);
        // Laid out after the probe is added, so the content height and the slider's range take the
        // probe into account.
        root->RecomputeLayout();
        return area;
    }

    ScrollArea* area = nullptr;
    Probe* probe = nullptr;
};

TEST_F(ScrollAreaTest, WithoutPolicyAttributesThereAreNoBars)
{
    // A bar is described but there is no policy attribute, so no slider is made.
    ASSERT_NE(Build("", "v", 500), nullptr);
    EXPECT_EQ(area->VerticalSlider, nullptr);
    EXPECT_EQ(area->Parent->Children.size(), 1u) << "the wrapper holds the area alone";
}

TEST_F(ScrollAreaTest, ALongerContentMakesTheBarShowTheRestAndMoveIt)
{
    ASSERT_NE(Build(" vbarpolicy='Qt::ScrollBarAsNeeded'", "v", 500), nullptr);
    GUI::Slider* slider = area->VerticalSlider;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(area->GetRect().height, 200);
    EXPECT_EQ(area->ContentHeight, 500u);
    // 500 of content in a 200-high area leaves 300 to scroll, and one page is the area's 200.
    EXPECT_EQ(slider->Maximum, 300.0f);
    EXPECT_EQ(slider->PageStep, 200.0f);
    EXPECT_TRUE(area->VerticalBar->Visible);
    EXPECT_EQ(slider->Parent, area->Parent) << "the bar sits in the wrapper's grid";
    EXPECT_EQ(slider->Rect.x, 200) << "right of the area";

    // Moving the slider to 150 sets the offset. The content is drawn under the area's viewport
    // (10, 20, 200, 200) with the clip rectangle moved up to 20 - 150 = -130.
    slider->SetValue(150.0f);
    EXPECT_EQ(area->OffsetY, 150);
    const std::vector<ZephTest::RecordedQuad> quads = Drawn(area);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(ZephTest::RectText(probe->viewport), "10,20,200,200") << "cut to the area";
    EXPECT_EQ(ZephTest::RectText(probe->clip), "10,-130,200,200") << "shifted by the offset";
    EXPECT_EQ(quads[0].corner0, SPM::V2d(0.0f, -150.0f)) << "the content from y = 150 at the top";
    EXPECT_EQ(ZephTest::RectText(handler->Viewport), "0,0,640,480") << "the viewport popped";
}

TEST_F(ScrollAreaTest, AShortContentIsLaidOutAtTheAreaAndHidesTheBar)
{
    ASSERT_NE(Build(" vbarpolicy='Qt::ScrollBarAsNeeded'", "v", 150), nullptr);
    // Content of 150 is stretched to the area's 200, leaving a range of 0. As needed, the bar then
    // hides; always on, it shows.
    EXPECT_EQ(area->ContentHeight, 200u);
    EXPECT_EQ(area->VerticalSlider->Maximum, 0.0f);
    EXPECT_FALSE(area->VerticalBar->Visible);

    ASSERT_NE(Build(" vbarpolicy='Qt::ScrollBarAlwaysOn'", "v", 150), nullptr);
    EXPECT_TRUE(area->VerticalBar->Visible) << "always on";
}

TEST_F(ScrollAreaTest, SetOffsetGoesThroughTheSlidersClamp)
{
    ASSERT_NE(Build(" vbarpolicy='Qt::ScrollBarAsNeeded'", "v", 500), nullptr);
    Publish(area, "area");
    // 1000 is clamped by the slider to its maximum of 300.
    EXPECT_EQ(Run("area:SetOffset(0, 1000) local x, y = area:GetOffset() assert(x == 0 and y == 300, y)"), "");
    // One wheel step moves the bar down from 300 to 297.
    area->Scroll(0.0f, -1.0f);
    EXPECT_EQ(area->OffsetY, 297) << "the wheel moves the bar's steps";
}

TEST_F(ScrollAreaTest, ASecondVerticalBarReplacesTheFirst)
{
    // With two bars given, the later one, "b", is kept. The grid holds the area and that bar, and
    // "a" is not among the wrapper's children.
    ASSERT_NE(Build(" vbarpolicy='Qt::ScrollBarAlwaysOn'", "ab", 500), nullptr);
    EXPECT_EQ(area->VerticalBar->Name, "b");
    EXPECT_EQ(area->Grid->Cells.size(), 2u) << "the area and one bar";
    GUI::Widget* first = nullptr;
    for (GUI::Widget* child : area->Parent->Children)
        if (child->Name == "a")
            first = child;
    EXPECT_EQ(first, nullptr) << "the first bar is left unattached";
}
} // namespace
