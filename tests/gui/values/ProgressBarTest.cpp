/*
 * Checks a progress bar that turns a value between a minimum and a maximum into a ratio and draws
 * a fill of that share after its background. The fill is a plain rectangle, a cut single-block
 * texture or a stretched nine-patch. The cases also cover the changed() signal, reading and
 * writing properties through the UI loader, and the Lua methods, including the frame methods the
 * bar keeps. Bar adds a bar with a known colour, and Fill drops the first drawn quad, the
 * background.
 */
#include "gui/GUI/ProgressBar.h"

#include "gui/values/ValuesFixture.h"

using GUI::ProgressBar;

namespace
{
using ZephTest::RecordedQuad;

class ProgressBarTest : public ZephTest::ValuesTest
{
protected:
    ProgressBar* Bar(GUI::Rect rect)
    {
        ProgressBar* bar = Add(new ProgressBar, rect);
        // The fill rectangle is drawn in this colour.
        bar->SetEnabledColorValue(0xFF102030);
        return bar;
    }

    // The quads after the background: the fill.
    std::vector<RecordedQuad> Fill(ProgressBar* bar)
    {
        std::vector<RecordedQuad> quads = Drawn(bar);
        // The first quad is the background, so what remains is the fill. If nothing was drawn
        // there is nothing to drop.
        if (!quads.empty())
            quads.erase(quads.begin());
        return quads;
    }
};

TEST_F(ProgressBarTest, TheRatioFollowsTheValueBetweenTheBounds)
{
    const struct
    {
        const char* label;
        float minimum, maximum, value, ratio;
    } cases[] = {
        {"half of the default range", 0.0f, 100.0f, 50.0f, 0.5f},
        {"equal bounds: the plain difference", 10.0f, 10.0f, 10.3f, 0.3f},
        {"equal bounds, one above: full", 10.0f, 10.0f, 11.0f, 1.0f},
        {"negative range clamped to empty", 10.0f, 0.0f, 5.0f, 0.0f},
        {"negative range clamped to full", 10.0f, 0.0f, 12.0f, 1.0f},
        {"above the maximum: full", 0.0f, 100.0f, 150.0f, 1.0f},
        {"below the minimum: empty", 0.0f, 100.0f, -5.0f, 0.0f},
    };
    // The ratio is (value - minimum) / (maximum - minimum), kept within 0..1. With equal bounds it
    // is the plain difference, so 10.3 - 10 gives 0.3 and 11 - 10 gives 1.
    for (const auto& c : cases)
    {
        // A fresh bar for each case, so earlier bounds and values do not carry over.
        ProgressBar bar;
        bar.SetMinimum(c.minimum);
        bar.SetMaximum(c.maximum);
        bar.SetValue(c.value);
        EXPECT_NEAR(bar.Ratio, c.ratio, 1e-5f) << c.label;
        EXPECT_EQ(bar.GetValue(), c.value) << c.label << ": the value is stored unclamped";
    }
}

TEST_F(ProgressBarTest, OnlyADifferentValueEmitsChanged)
{
    ProgressBar* bar = Bar({0, 0, 200, 20});
    int changes = 0;
    bar->ConnectSignal(SYS::Symbol("changed()"), [&](GUI::Widget*) { ++changes; });
    bar->SetValue(30.0f);
    // Setting the same 30 again emits nothing. The new maximum recomputes the ratio to 30 / 50 =
    // 0.6, also without a signal.
    bar->SetValue(30.0f);
    bar->SetMaximum(50.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(bar->Ratio, 0.6f) << "a bound recomputes the ratio without a signal";
}

TEST_F(ProgressBarTest, TheFillGrowsFromTheLeftOrFromTheBottom)
{
    ProgressBar* horizontal = Bar({10, 5, 200, 20});
    EXPECT_TRUE(Fill(horizontal).empty()) << "value 0 is not above the minimum";
    // Half of 200 gives a fill from x 10 to 110 over the full height, 5 to 25.
    horizontal->SetValue(50.0f);
    std::vector<RecordedQuad> fill = Fill(horizontal);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].corner0, SPM::V2d(10.0f, 5.0f));
    EXPECT_EQ(fill[0].corner1, SPM::V2d(110.0f, 25.0f));
    EXPECT_EQ(fill[0].color, 0xFF102030u);

    // 3.5 pixels round to the even 4.
    ProgressBar* vertical = Bar({0, 0, 10, 7});
    // Orientation 0 fills upwards from the bottom. Half of 7 is 3.5, which rounds to the even 4,
    // so the fill spans y 3 to 7.
    vertical->SetOrientation(0);
    vertical->SetValue(50.0f);
    fill = Fill(vertical);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].corner0, SPM::V2d(0.0f, 3.0f));
    EXPECT_EQ(fill[0].corner1, SPM::V2d(10.0f, 7.0f));
}

TEST_F(ProgressBarTest, APlainBarTextureIsCutAndANinePatchStretched)
{
    // 64 x 64 images: a 40 x 8 region from the top-left corner.
    GUI::Texture* plain = MakeTexture("SingleBlock", 40, 8);
    ProgressBar* bar = Bar({0, 0, 100, 8});
    bar->SetBarTexture(plain);
    // A quarter of 100 pixels is 25 wide, ending at 24.5 after the half-pixel shift. The texture
    // is cut to a quarter of its 40-pixel region, 10 pixels, instead of being squeezed.
    bar->SetValue(25.0f);
    std::vector<RecordedQuad> fill = Fill(bar);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].texture, plain->DisplayTexture);
    EXPECT_EQ(fill[0].corner0, SPM::V2d(-0.5f, -0.5f));
    EXPECT_EQ(fill[0].corner1, SPM::V2d(24.5f, 7.5f));
    EXPECT_FLOAT_EQ(fill[0].uv0.x, 0.0f);
    EXPECT_FLOAT_EQ(fill[0].uv1.x, 10.0f / 64.0f) << "a quarter of the 40-pixel region";
    EXPECT_FLOAT_EQ(fill[0].uv1.y, 8.0f / 64.0f) << "the full height";

    GUI::Texture* nine = MakeTexture("Tile3x3", 12, 12);
    // The nine-patch is stretched over the same 25 x 8 fill, and its last piece reaches the end of
    // its 12-pixel region.
    bar->SetBarTexture(nine);
    fill = Fill(bar);
    ASSERT_EQ(fill.size(), 9u) << "the nine pieces over the fill";
    EXPECT_EQ(fill.back().corner1, SPM::V2d(24.5f, 7.5f));
    EXPECT_FLOAT_EQ(fill.back().uv1.x, 12.0f / 64.0f) << "its whole region";

    bar->SetBarTexture(GUI::EmptyTexture);
    EXPECT_TRUE(Fill(bar).empty()) << "a bar texture without image draws nothing";
}

TEST_F(ProgressBarTest, PropertiesReadAndWriteTheirValueElements)
{
    GUI::Widget* widget = Create("<ui version='5.0'><widget class='QProgressBar' name='bar'>"
                                 "<property name='orientation'><enum>Qt::Vertical</enum></property>"
                                 "<property name='minimum'><number>10</number></property>"
                                 "<property name='maximum'><double>20.5</double></property>"
                                 "<property name='value'><double>oops</double></property>"
                                 "</widget></ui>",
                                 "bar");
    auto* bar = dynamic_cast<ProgressBar*>(widget);
    ASSERT_NE(bar, nullptr);
    // Qt::Vertical reads as orientation 0. The integer minimum and the double maximum both arrive
    // as floats, and the unparsable "oops" becomes 0.
    EXPECT_EQ(bar->Orientation, 0);
    EXPECT_EQ(bar->Minimum, 10.0f);
    EXPECT_EQ(bar->Maximum, 20.5f);
    EXPECT_EQ(bar->Value, 0.0f) << "an unparsable number reads as 0";
    EXPECT_EQ(bar->HorizontalStretch, 1);
    EXPECT_EQ(bar->VerticalStretch, 0);

    GUI::ProgressBarFactory& level = GUI::ProgressBarFactory::Instance();
    // Written answers the element type and the text, as "double:20.5". With no bar texture set,
    // the pixmap text is empty.
    EXPECT_EQ(Written(level, bar, "maximum"), "double:20.5");
    EXPECT_EQ(Written(level, bar, "orientation"), "enum:Qt::Vertical");
    EXPECT_EQ(Written(level, bar, "barTexture"), "pixmap:");
    delete widget;
}

TEST_F(ProgressBarTest, LuaDrivesTheBarAndKeepsTheFrameMethods)
{
    ProgressBar* bar = Bar({0, 0, 100, 10});
    Publish(bar, "bar");
    // MaxValue and Value answer alongside GetMaximum and GetValue. 50 of 200 gives a ratio of
    // 0.25. SetBarTexture(42) raises no error and leaves no texture set.
    EXPECT_EQ(Run("bar:SetMaxValue(200) bar:SetValue(50)\n"
                  "assert(bar:MaxValue() == 200 and bar:GetMaximum() == 200)\n"
                  "assert(bar:Value() == 50 and bar:GetValue() == 50)\n"
                  "assert(bar.SetFrameTexture ~= nil)\n"
                  "bar:SetBarTexture(42)"),
              "");
    EXPECT_FLOAT_EQ(bar->Ratio, 0.25f);
    EXPECT_EQ(bar->BarTexture, nullptr) << "an argument that names no texture changes nothing";
    // A string value makes the Lua call fail.
    EXPECT_NE(Run("bar:SetValue('x')"), "");
}
} // namespace
