/*
 * Builds value widgets from interface-document text and checks how a scroll bar or spin box is
 * assembled around its slider. A scroll bar without step buttons comes back as the slider itself.
 * One with step buttons becomes a box whose layout places decrement, slider and increment. Spin
 * boxes put a line edit before a column of increment and decrement buttons and keep the slider out
 * of the layout. The edit shows the formatted value and feeds typed text back through snapping and
 * clamping. The helpers compose the document text, attach each build to the root and find the
 * slider and the placed widgets.
 */
#include "gui/GUI/Button.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/LayoutItem.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/Slider.h"
#include "gui/values/ValuesFixture.h"

using GUI::Slider;

namespace
{
// A step-button property holding a child widget of the given class, 12 by 12 at the origin. The
// class defaults to a tool button, since the tests show other kinds are ignored.
std::string Button(const std::string& property, const std::string& name, const std::string& className = "QToolButton")
{
    return "<property name='" + property + "'><widget class='" + className + "' name='" + name +
           "'><property name='geometry'><rect><x>0</x><y>0</y><width>12</width><height>12</height></rect>"
           "</property></widget></property>";
}

// A whole document with one widget named value at 30, 40, sized 100 by 16, with the given
// properties appended after its geometry.
std::string ValueUi(const std::string& className, const std::string& properties)
{
    return "<ui version='5.0'><widget class='" + className +
           "' name='value'><property name='geometry'><rect><x>30</x><y>40</y><width>100</width><height>16</height>"
           "</rect></property>" +
           properties + "</widget></ui>";
}

// The widgets a layout places, in order, nested layouts flattened.
void CollectPlaced(const GUI::Layout* layout, std::vector<GUI::Widget*>& placed)
{
    // Walks the items until ItemAt returns null; items that are neither layouts nor widget items
    // are skipped.
    for (unsigned i = 0; GUI::LayoutItem* item = layout->ItemAt(i); ++i)
        if (auto* nested = dynamic_cast<const GUI::Layout*>(item))
            CollectPlaced(nested, placed);
        else if (auto* widgetItem = dynamic_cast<GUI::LayoutWidgetItem*>(item))
            placed.push_back(widgetItem->Widget);
}

class SpinBoxTest : public ZephTest::ValuesTest
{
protected:
    GUI::Widget* Build(const std::string& className, const std::string& properties)
    {
        // A failed build returns null and is not attached. Otherwise the widget is added under the
        // root and the layout is recomputed, so rectangles can be checked.
        GUI::Widget* built = Create(ValueUi(className, properties), "value");
        if (built)
        {
            root->AddChild(0, built);
            root->RecomputeLayout();
        }
        return built;
    }

    static Slider* SliderIn(GUI::Widget* built)
    {
        // The first widget in the built tree that is a Slider, or null.
        return static_cast<Slider*>(
            FindFirstWidgetIf([](GUI::Widget* widget) { return dynamic_cast<Slider*>(widget) != nullptr; }, built));
    }

    static std::vector<GUI::Widget*> Placed(GUI::Widget* built)
    {
        std::vector<GUI::Widget*> placed;
        // Only a container with a layout has placed widgets; anything else gives an empty list.
        if (auto* container = dynamic_cast<GUI::Container*>(built); container && container->Layout)
            CollectPlaced(container->Layout, placed);
        return placed;
    }
};

TEST_F(SpinBoxTest, AScrollBarWithoutStepButtonsIsItsBareSlider)
{
    GUI::Widget* bar = Build("QScrollBar", "");
    ASSERT_NE(dynamic_cast<Slider*>(bar), nullptr);
    EXPECT_EQ(bar->GetRect().x, 30) << "it stands where the document put it";
}

TEST_F(SpinBoxTest, AScrollBarReadsDecrementSliderIncrementAndItsButtonsStep)
{
    const std::string horizontal = "<property name='orientation'><enum>Qt::Horizontal</enum></property>";
    // The increment button is listed before the decrement button in the text, yet the layout
    // places decrement first, so placement follows the role, not the document order.
    GUI::Widget* bar =
        Build("QScrollBar", horizontal + Button("sliderIncrButton", "up") + Button("sliderDecrButton", "down") +
                                "<property name='wrapping'><bool>true</bool></property>");
    Slider* slider = SliderIn(bar);
    ASSERT_NE(slider, bar);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(Placed(bar), (std::vector<GUI::Widget*>{slider->DecrementButton, slider, slider->IncrementButton}));
    EXPECT_EQ(bar->GetRect().x, 30) << "the box stands where the document put the bar";
    EXPECT_EQ(bar->HorizontalStretch, 1u);
    EXPECT_FALSE(slider->IncrementButton->Focusable);
    // Left to right without gaps.
    EXPECT_EQ(slider->DecrementButton->GetRect().x, 0);
    // The 12-pixel decrement button takes x 0 to 12, so the slider starts at 12 and the increment
    // button follows right after its width.
    EXPECT_EQ(slider->GetRect().x, 12);
    EXPECT_EQ(slider->IncrementButton->GetRect().x, 12 + slider->GetRect().width);

    int changes = 0;
    slider->ConnectSignal(SYS::Symbol("changed()"), [&](GUI::Widget*) { ++changes; });
    // Pressing increment moves 0 to 1. Two decrements go from 1 to 0 and then wrap to 100. Each
    // press emits changed(), three in all.
    slider->IncrementButton->CallXY("pressed()", 3, 4);
    EXPECT_EQ(slider->Value, 1.0f);
    slider->DecrementButton->CallXY("pressed()", 3, 4);
    slider->DecrementButton->CallXY("pressed()", 3, 4);
    EXPECT_EQ(slider->Value, 100.0f) << "wrapping below the minimum";
    EXPECT_EQ(changes, 3);

    // With only the increment button, the box places the slider first and the button after it.
    GUI::Widget* onlyUp = Build("QScrollBar", horizontal + Button("sliderIncrButton", "up"));
    Slider* upSlider = SliderIn(onlyUp);
    EXPECT_EQ(Placed(onlyUp), (std::vector<GUI::Widget*>{upSlider, upSlider->IncrementButton}));
}

TEST_F(SpinBoxTest, AStepButtonOfAnotherKindIsIgnored)
{
    // A push button in the step-button role is ignored, so the bar stays a bare slider.
    GUI::Widget* bar = Build("QScrollBar", Button("sliderIncrButton", "up", "QPushButton"));
    EXPECT_NE(dynamic_cast<Slider*>(bar), nullptr);
}

TEST_F(SpinBoxTest, ASpinBoxShowsItsValueAndSnapsOrRestoresWhatIsTyped)
{
    // Both spin box classes are built the same way and must behave alike.
    for (const char* className : {"QSpinBox", "QDoubleSpinBox"})
    {
        // Value 42 with step 5 snaps to 40, since 42 / 5 = 8.4 rounds to 8. The buttons are given
        // decrement first, but the column places increment above decrement.
        GUI::Widget* box = Build(className, "<property name='value'><double>42</double></property>"
                                            "<property name='singleStep'><double>5</double></property>" +
                                                Button("sliderDecrButton", "down") + Button("sliderIncrButton", "up"));
        Slider* slider = SliderIn(box);
        ASSERT_NE(slider, nullptr) << className;
        std::vector<GUI::Widget*> placed = Placed(box);
        ASSERT_EQ(placed.size(), 3u) << className;
        auto* edit = dynamic_cast<GUI::LineEdit*>(placed[0]);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(placed[1], slider->IncrementButton) << "the increment button above";
        EXPECT_EQ(placed[2], slider->DecrementButton);
        EXPECT_EQ(slider->LayoutItem, nullptr) << "the slider stays out of the layout";
        EXPECT_EQ(edit->TextBlock.HorizontalAlignment, 3);
        EXPECT_EQ(edit->CommittedText, "40") << "the initial value, snapped to the step";

        // Committing text pushes it into the slider, and the edit is rewritten from the resulting
        // value. 150 clamps to 100, 12 snaps to 10 (12 / 5 = 2.4), and text that parses as no
        // number leaves the value at 10.
        edit->SetCommittedText("150");
        EXPECT_EQ(slider->Value, 100.0f);
        EXPECT_EQ(edit->CommittedText, "100") << "an entry out of range is clamped and written back";
        edit->SetCommittedText("12");
        EXPECT_EQ(edit->CommittedText, "10");
        edit->SetCommittedText("many");
        EXPECT_EQ(slider->Value, 10.0f);
        EXPECT_EQ(edit->CommittedText, "10") << "text that is no number gives way to the value";

        // Increment adds one step of 5, giving 15. One wheel unit up then lowers the value by one
        // step to 10, because the spin box's scroll factor turns the direction.
        slider->IncrementButton->CallXY("pressed()", 1, 1);
        EXPECT_EQ(edit->CommittedText, "15");
        slider->Scroll(0.0f, 1.0f);
        EXPECT_EQ(slider->Value, 10.0f) << "the wheel moves one step a unit, downward";
    }
}

TEST_F(SpinBoxTest, AReadOnlySpinBoxShowsTheValueButPushesNothing)
{
    // Read-only with a format: the edit shows 7 as "7 %", typed text does not reach the slider,
    // and slider changes still reach the edit.
    GUI::Widget* box = Build("QSpinBox", "<property name='readOnly'><bool>true</bool></property>"
                                         "<property name='format'><string>%1% %%</string></property>"
                                         "<property name='value'><double>7</double></property>");
    Slider* slider = SliderIn(box);
    std::vector<GUI::Widget*> placed = Placed(box);
    ASSERT_EQ(placed.size(), 1u) << "no button column without step buttons";
    auto* edit = static_cast<GUI::LineEdit*>(placed[0]);
    EXPECT_EQ(edit->CommittedText, "7 %");
    edit->SetCommittedText("30");
    EXPECT_EQ(slider->Value, 7.0f);
    slider->SetValue(9.0f);
    EXPECT_EQ(edit->CommittedText, "9 %");
}
} // namespace
