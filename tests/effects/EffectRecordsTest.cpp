/*
 * Unit tests of the effect record helpers: random bias, size and colour interpolation over a life,
 * animated texture frames, rotation interpolation, and blend names and indices.
 */
#include "effects/EffectRecords.h"

#include "core/SYS/Random.h"
#include "effects/ComponentDef.h"

#include <gtest/gtest.h>

namespace
{
TEST(EffectRecordsTest, RandomBiasKeepsTheValueForTinyBiasesAndStaysWithinHalfABias)
{
    // A fixed seed makes the random draws the same on every run.
    SYS::SeedRandom(7);
    // A bias of 0.00005 is too small to move the value at all.
    EXPECT_EQ(VFX::RandomBias(5.0f, 0.00005f), 5.0f);
    for (int i = 0; i < 200; ++i)
    {
        // With a bias of 2, every draw falls in [4, 6), within half the bias on either side of 5.
        const float drawn = VFX::RandomBias(5.0f, 2.0f);
        EXPECT_GE(drawn, 4.0f);
        EXPECT_LT(drawn, 6.0f);
    }
}

TEST(EffectRecordsTest, SizesFollowTheirKeysOverTheLife)
{
    VFX_SizeDef size;
    size.startSize = {10.0f, 10.0f};
    size.endSize = {20.0f, 20.0f};
    // 250 / 1000 = 0.25 of the way from 10 to 20, which is 12.5.
    EXPECT_EQ(size.Evaluate(250.0f, 1000.0f), SPM::V2d(12.5f, 12.5f)) << "no middle: a straight line";
    size.middleCount = 1;
    size.middle[0] = {SPM::V2d(40.0f, 40.0f), 0.5f};
    const struct
    {
        float age;
        float life;
        SPM::V2d expected;
        const char* what;
    } rows[] = {
        {250.0f, 1000.0f, {25.0f, 25.0f}, "between the start and the middle"},
        {500.0f, 1000.0f, {40.0f, 40.0f}, "on the middle"},
        {750.0f, 1000.0f, {30.0f, 30.0f}, "between the middle and the end"},
        {0.0f, 1000.0f, {10.0f, 10.0f}, "age 0 is the start"},
        {5.0f, 0.0f, {20.0f, 20.0f}, "life 0 at age 5 is the end"},
        {1200.0f, 1000.0f, {20.0f, 20.0f}, "past the life is the end"},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(size.Evaluate(row.age, row.life).IsNearlyEqual(row.expected)) << row.what;
}

TEST(EffectRecordsTest, ColoursBlendPerChannelAndLifeZeroGivesTheStart)
{
    VFX_ColorDef color;
    EXPECT_EQ(color.startColor, 0xFFFFFFFFu) << "constructed opaque white";
    EXPECT_EQ(color.endColor, 0x00FFFFFFu) << "fading to transparent white";
    // A life of 0 gives the start colour even at age 5.
    EXPECT_EQ(color.Evaluate(5.0f, 0.0f), 0xFFFFFFFFu);
    color.startColor = 0xFF000000u;
    color.endColor = 0xFFFF0000u;
    // Half way: 255 * 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(color.Evaluate(500.0f, 1000.0f), 0xFF800000u);
    EXPECT_EQ(color.Evaluate(1000.0f, 1000.0f), 0xFFFF0000u);
}

TEST(EffectRecordsTest, AnimatedTexturesPickTheStepWithTheSmallestTimeAboveTheCycleFraction)
{
    VFX_TextureDef texture;
    texture.animType = 1;
    texture.totalFrameDelay = 1000;
    // Each step's last field is its time, and the steps are listed in falling time order; the
    // first field is the u0 the rows check.
    texture.steps = {
        {0.5f, 0.0f, 0.75f, 0.25f, 0.75f}, {0.25f, 0.0f, 0.5f, 0.25f, 0.5f}, {0.0f, 0.0f, 0.25f, 0.25f, 0.25f}};
    const struct
    {
        uint32_t time;
        float u0;
        const char* what;
    } rows[] = {
        {600, 0.5f, "600 ms: the step of time 0.75"},
        {300, 0.25f, "300 ms: the step of time 0.5"},
        {100, 0.0f, "100 ms: the step of time 0.25"},
        {1600, 0.5f, "the cycle repeats"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(texture.GetFrame(row.time).corner0.x, row.u0) << row.what;

    // The swap puts the step times in rising order, 0.25, 0.5, 0.75.
    std::swap(texture.steps[0], texture.steps[2]);
    const VFX_TextureFrame whole = texture.GetFrame(250);
    EXPECT_EQ(whole.corner0, SPM::V2d(0.0f, 0.0f)) << "increasing steps from 250 ms on give the whole rectangle";
    EXPECT_EQ(whole.corner1, SPM::V2d(1.0f, 1.0f));

    // A totalFrameDelay of 0 has no cycle to take a fraction of.
    texture.totalFrameDelay = 0;
    EXPECT_EQ(texture.GetFrame(300).corner1, SPM::V2d(1.0f, 1.0f)) << "no cycle: the whole rectangle";
}

TEST(EffectRecordsTest, RotationsInterpolateClampAndFixedOnesKeepTheirStart)
{
    // 500 / 1000 of the way from 0 to 90 is 45.
    EXPECT_EQ(VFX::EvaluateRotation(500.0f, 1000.0f, 0.0f, 90.0f), 45.0f);
    EXPECT_EQ(VFX::EvaluateRotation(2000.0f, 1000.0f, 0.0f, 90.0f), 90.0f) << "clamped to the end";
    EXPECT_EQ(VFX::EvaluateRotation(0.0f, 0.0f, 10.0f, 90.0f), 10.0f) << "0 / 0 counts as the start";
    EXPECT_EQ(VFX::EvaluateRotation(300.0f, 0.0f, 30.0f, 30.0f), 30.0f);

    // For a fixed rotation the start is drawn from 20 plus or minus half the bias of 10, and the
    // end is set to that same start.
    VFX_RotateDef fixed;
    fixed.rotateType = VFX_RotateDef::kRotate2dFix;
    fixed.rotateStart = 20.0f;
    fixed.rotateStartBias = 10.0f;
    fixed.rotateEnd = 90.0f;
    float start = 0.0f, end = 0.0f;
    VFX::ChooseRotation(fixed, start, end);
    EXPECT_GE(start, 15.0f);
    EXPECT_LT(start, 25.0f);
    EXPECT_EQ(end, start);
}

TEST(EffectRecordsTest, BlendNamesAreExactAndFallBackToTheirDefaults)
{
    const struct
    {
        const char* name;
        int32_t defaultIndex;
        int32_t expected;
    } rows[] = {
        {"BLEND_ZERO", 2, 0}, {"BLEND_INV_DEST_COLOR", 2, 9}, {"BLEND_ONE", 2, 1}, {"blend_one", 2, 2},
        {"", 1, 1},           {"BLEND_ONE ", 1, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VFX::BlendFromName(row.name, row.defaultIndex), row.expected) << '"' << row.name << '"';
    EXPECT_STREQ(VFX::BlendName(3), "BLEND_INV_SRC_ALPHA");
}
} // namespace
