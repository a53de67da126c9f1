/*
 * Exercises the slider through its public setters and signals. It covers snapping values to the
 * step counted from the minimum and clamping them to the range, and emitting changed() only when
 * the value moves. It also covers raising degenerate steps, wrapping, handle geometry and drawing,
 * presses, drags and the wheel. The fixture draws onto a recording display, so drawn quads and
 * property write-back can be checked. NewSlider hooks each slider's changed() signal to one
 * counter. Later tests build a slider from interface-document text and drive one from Lua,
 * checking that properties apply in the order they are written.
 */
#include "gui/GUI/Slider.h"

#include "gui/values/ValuesFixture.h"
#include "input/FakeDevices.h"

using GUI::Slider;

namespace
{
class SliderTest : public ZephTest::ValuesTest
{
protected:
    // Registers the slider with the fixture at the given rectangle, 20 by 200 by default, and
    // counts its changed() emissions in changes, which every slider made here shares.
    Slider* NewSlider(GUI::Rect rect = {0, 0, 20, 200})
    {
        Slider* slider = Add(new Slider, rect);
        slider->ConnectSignal(SYS::Symbol("changed()"), [this](GUI::Widget*) { ++changes; });
        return slider;
    }

    int changes = 0;
};

TEST_F(SliderTest, ValuesSnapToTheStepFromTheMinimumAndStayInTheRange)
{
    // The default range is 0 to 100, so -5 gives 0 and 150 gives 100. With step 30, 46 / 30 = 1.53
    // rounds to 2 and gives 60, while 100 / 30 = 3.33 rounds to 3 and gives 90. With a step of
    // 250, wider than the range, the expected value is the nearer end: 40 gives 0 and 60 gives
    // 100.
    const struct
    {
        float step, value, expected;
    } cases[] = {
        {1.0f, 2.4f, 2.0f},    {1.0f, 2.5f, 3.0f},      {1.0f, -5.0f, 0.0f},   {1.0f, 150.0f, 100.0f},
        {30.0f, 44.0f, 30.0f}, {30.0f, 46.0f, 60.0f},   {30.0f, 95.0f, 90.0f}, {30.0f, 100.0f, 90.0f},
        {250.0f, 40.0f, 0.0f}, {250.0f, 60.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        // A fresh slider for each case, so one case's step does not carry into the next.
        Slider slider;
        slider.SetStep(c.step);
        slider.SetValue(c.value);
        EXPECT_EQ(slider.Value, c.expected) << "step " << c.step << ", value " << c.value;
    }
}

TEST_F(SliderTest, ChangesEmitOnceAndDegenerateSettingsAreRaised)
{
    Slider* slider = NewSlider();
    // 2.4 snaps to 2 and emits once; setting 2.0 afterwards finds the same value.
    slider->SetValue(2.4f);
    slider->SetValue(2.0f);
    EXPECT_EQ(changes, 1) << "an unchanged value emits nothing";
    // Lowering the maximum to 1 puts the current value 2 through the range again, clamping it and
    // emitting a second time.
    slider->SetMaximum(1.0f);
    EXPECT_EQ(slider->Value, 1.0f) << "a new bound sets the value again";
    EXPECT_EQ(changes, 2);

    // A zero step is raised to 0.001, and a page step below the step is raised to the step, so 0.5
    // becomes 1.
    slider->SetStep(0.0f);
    EXPECT_FLOAT_EQ(slider->Step, 0.001f);
    slider->SetStep(1.0f);
    slider->SetPageStep(0.5f);
    EXPECT_EQ(slider->PageStep, 1.0f);

    // With minimum and maximum both 5, a value of 7 still ends at 5.
    Slider empty;
    empty.SetMinimum(5.0f);
    empty.SetMaximum(5.0f);
    empty.SetValue(7.0f);
    EXPECT_EQ(empty.Value, 5.0f) << "a range of zero leaves the minimum";
}

TEST_F(SliderTest, WrappingStepsJumpToTheOtherEndButPagesStop)
{
    Slider* slider = NewSlider();
    // With step 1 in 0 to 100, incrementing at 100 wraps to 0 and decrementing at 0 wraps to 100.
    // Page moves do not wrap, so PageUp at 100 stays there and PageDown goes one page of 10 lower.
    slider->SetWrapping(true);
    slider->SetValue(100.0f);
    slider->Increment();
    EXPECT_EQ(slider->Value, 0.0f);
    slider->Decrement();
    EXPECT_EQ(slider->Value, 100.0f);
    slider->PageUp();
    EXPECT_EQ(slider->Value, 100.0f);
    slider->PageDown();
    EXPECT_EQ(slider->Value, 90.0f);
}

TEST_F(SliderTest, TheHandleSitsAlongTheTrack)
{
    // A 20-pixel handle on a 100-pixel horizontal track at 50 of 100: 40.5 rounds to the even 40.
    Slider* horizontal = NewSlider({5, 7, 100, 12});
    // Orientation 1 moves the handle along x. The single-block texture gives the handle a fixed
    // 20-pixel length, which GetButtonSize reports.
    horizontal->SetOrientation(1);
    horizontal->SetSliderTexture(MakeTexture("SingleBlock", 20, 12));
    horizontal->SetValue(50.0f);
    EXPECT_EQ(ZephTest::RectText(horizontal->HandleRect), "45,7,20,12");
    EXPECT_EQ(horizontal->GetButtonSize(), 20);

    // A nine-patch handle takes the page's share of the track: 200 * 10 / 110 = 18.18.
    Slider* vertical = NewSlider({0, 0, 16, 200});
    // A nine-patch texture makes the handle length proportional instead of fixed. At value 0 the
    // handle sits at the top; at 100 its top is 200 - 18 = 182.
    vertical->SetSliderTexture(MakeTexture("Tile3x3", 12, 12));
    EXPECT_FALSE(vertical->FixedHandle);
    EXPECT_EQ(ZephTest::RectText(vertical->HandleRect), "0,0,16,18");
    vertical->SetValue(100.0f);
    EXPECT_EQ(vertical->HandleRect.y, 182);

    // Drawn clears the recording, draws only this slider and returns its quads. The last quad's
    // far corner is the handle's right and bottom edges, 16 and 200, less half a pixel.
    const std::vector<ZephTest::RecordedQuad> quads = Drawn(vertical);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.back().corner1, SPM::V2d(15.5f, 199.5f)) << "the handle is drawn last, in its rectangle";
}

TEST_F(SliderTest, PressesBesideTheHandleMoveAPage)
{
    // A 100-wide track with a 20-pixel handle: at 50 the handle covers x 40 to 60. A press at 80
    // lies after it and adds a page, giving 60, and the handle then covers 48 to 68. A press at 10
    // lies before it and subtracts a page, giving 50. A press at 45 falls on the handle.
    Slider* slider = NewSlider({0, 0, 100, 10});
    slider->SetOrientation(1);
    slider->SetSliderTexture(MakeTexture("SingleBlock", 20, 10));
    slider->SetValue(50.0f);
    slider->CallXY("pressed()", 80, 5);
    EXPECT_EQ(slider->Value, 60.0f) << "after the handle";
    slider->CallXY("pressed()", 10, 5);
    EXPECT_EQ(slider->Value, 50.0f) << "before it";
    slider->CallXY("pressed()", 45, 5);
    EXPECT_EQ(slider->Value, 50.0f) << "on the handle nothing";
}

TEST_F(SliderTest, DraggingPutsTheHandleCentreUnderTheMouse)
{
    // drag() is called with 0, 0 and the value follows the fake mouse's screen x, so the panel's
    // offset counts.
    ZephTest::TestDeviceManager devices(0);
    GUI::Container* panel = Add(new GUI::Container, GUI::Rect{30, 40, 300, 50});
    auto* slider = new Slider;
    slider->Rect = GUI::Rect{10, 0, 120, 10};
    panel->AddChild(0, slider);
    slider->SetOrientation(1);
    slider->SetSliderTexture(MakeTexture("SingleBlock", 20, 10));
    // Track 100 pixels from the panel's 30 + the slider's 10, the handle's half 10 in.
    devices.Mouse().x = 30 + 10 + 10 + 25;
    // Screen x 75 is 25 pixels past the handle centre at value 0; with 100 pixels of travel for a
    // range of 100, that gives 25.
    slider->CallXY("drag()", 0, 0);
    EXPECT_EQ(slider->Value, 25.0f);
    // A mouse far past the track clamps the value to the maximum.
    devices.Mouse().x = 1000;
    slider->CallXY("drag()", 0, 0);
    EXPECT_EQ(slider->Value, 100.0f);
}

TEST_F(SliderTest, TheWheelMovesStepsByTheScrollFactor)
{
    // Each wheel unit moves ScrollFactor steps: the default gives 50 + 3 × 1 = 53, and a factor of
    // -1 then gives 53 - 1 = 52.
    Slider* slider = NewSlider();
    slider->SetValue(50.0f);
    slider->Scroll(0.0f, 1.0f);
    EXPECT_EQ(slider->Value, 53.0f);
    slider->ScrollFactor = -1.0f;
    slider->Scroll(0.0f, 1.0f);
    EXPECT_EQ(slider->Value, 52.0f) << "a spin box's factor turns the direction";
}

TEST_F(SliderTest, TheFormatWritesTheValueAndARefusedOneFallsBackOnce)
{
    Slider slider;
    // Without a format the value prints as a plain number. A %1% placeholder and a %% literal are
    // filled positionally, and a printf-style format is accepted too.
    slider.SetValue(42.0f);
    EXPECT_EQ(slider.FormatValue(), "42");
    slider.SetFormat("%1% %%");
    EXPECT_EQ(slider.FormatValue(), "42 %");
    slider.SetFormat("%.1f");
    EXPECT_EQ(slider.FormatValue(), "42.0");
    // A format that names a second argument cannot be filled, so the plain number is written
    // instead. Formatting twice checks that the log gets one line, not one per call.
    slider.SetFormat("%1% and %2%");
    EXPECT_EQ(slider.FormatValue(), "42");
    EXPECT_EQ(slider.FormatValue(), "42");
    EXPECT_EQ(log_->lines.size(), 1u) << "reported once";
}

TEST_F(SliderTest, PropertiesApplyInDocumentOrder)
{
    // Properties apply in the order written, so value 80 lands while the maximum is still the
    // default 100, and the later maximum of 50 then clamps it. The class named is a scroll bar
    // with no step buttons.
    GUI::Widget* widget = Create("<ui version='5.0'><widget class='QScrollBar' name='bar'>"
                                 "<property name='value'><double>80</double></property>"
                                 "<property name='maximum'><number>50</number></property>"
                                 "<property name='singleStep'><double>5</double></property>"
                                 "<property name='pageStep'><double>20</double></property>"
                                 "<property name='wrapping'><bool>true</bool></property>"
                                 "<property name='format'><string>%1%!</string></property>"
                                 "<property name='orientation'><enum>Qt::Horizontal</enum></property>"
                                 "</widget></ui>",
                                 "bar");
    auto* slider = dynamic_cast<Slider*>(widget);
    ASSERT_NE(slider, nullptr) << "a scroll bar without step buttons is a bare slider";
    EXPECT_EQ(slider->Value, 50.0f) << "80 against 100, then the new maximum";
    EXPECT_EQ(slider->Step, 5.0f);
    EXPECT_EQ(slider->PageStep, 20.0f);
    EXPECT_TRUE(slider->Wrapping);
    EXPECT_EQ(slider->Format, "%1%!");
    EXPECT_EQ(slider->Orientation, 1);
    EXPECT_EQ(slider->HorizontalStretch, 1);
    EXPECT_EQ(slider->VerticalStretch, 0);
    // Written has the slider factory's register write each property back as a tag:text pair, so
    // read and written forms can be compared.
    GUI::SliderFactory& level = GUI::SliderFactory::Instance();
    EXPECT_EQ(Written(level, slider, "value"), "double:50");
    EXPECT_EQ(Written(level, slider, "wrapping"), "bool:true");
    EXPECT_EQ(Written(level, slider, "orientation"), "enum:Qt::Horizontal");
    delete widget;
}

TEST_F(SliderTest, LuaHasTheSliderMethodsButNotTheFrames)
{
    // Publish makes the slider a Lua global, and Run returns the error text, empty on success.
    // Step 10 snaps 37 to 40. Frame setters are not exposed, while widget ones such as
    // SetVisibility are.
    Slider* slider = NewSlider();
    Publish(slider, "slider");
    EXPECT_EQ(Run("slider:SetStep(10) slider:SetPageStep(25) slider:SetValue(37)\n"
                  "assert(slider:Value() == 40 and slider:GetPageStep() == 25)\n"
                  "slider:SetFormat('%1%') assert(slider:GetFormat() == '%1%')\n"
                  "assert(slider.SetFrameTexture == nil and slider.SetVisibility ~= nil)"),
              "");
    EXPECT_NE(Run("slider:SetFormat(3)"), "") << "a number is no format";
}
} // namespace
