/*
 * Tests the display's colour type and its helpers. ARGB values are unpacked to floats and packed
 * back with clamping, and sums are kept unclamped. PackARGB wraps instead of clamping, and hue,
 * saturation and value are converted by sector. The text form is parsed to colours and printed
 * back, and its random form seeds the shared generator. The random tests depend on the order of
 * draws from the shared generator, so DrawnColor must draw in the same order as the text form.
 */
#include "core/SYS/Random.h"
#include "display/Color.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Four float arguments (r, g, b, a or h, s, v, a) and the packed colour they give.
struct FourFloats
{
    // The four inputs, the packed result expected and the reason printed when the case fails.
    float x, y, z, w;
    uint32_t argb;
    const char* why;
};

TEST(ColorTest, UnpacksAndPacksArgb)
{
    const DPY::Color red(0x80FF0000u);
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_FLOAT_EQ(red.g, 0.0f);
    EXPECT_FLOAT_EQ(red.b, 0.0f);
    // Alpha 0x80 unpacks to 128 / 255 ≈ 0.50196.
    EXPECT_NEAR(red.a, 0.50196f, 0.00001f);

    // Clamped per component, NaN as 0, 127.5 rounded half to even.
    EXPECT_EQ(DPY::Color(2.0f, -1.0f, 0.5f, 1.0f).ToARGB(), 0xFFFF0080u);
    EXPECT_EQ(DPY::Color(NAN, 0.0f, 0.0f, 1.0f).ToARGB(), 0xFF000000u);
    // Packing an unpacked value gives back the same bits, at both extremes and in between.
    for (uint32_t argb : {0x00000000u, 0xFFFFFFFFu, 0x80402010u, 0x7F7F7F7Fu})
        EXPECT_EQ(DPY::Color(argb).ToARGB(), argb) << std::hex << argb;
}

TEST(ColorTest, SumsWithoutClamping)
{
    DPY::Color sum;
    // Adding a packed colour unpacks it first. Two opaque reds give r = 2 and a = 2, and green
    // collects only the 0x80 of the second.
    sum += 0xFFFF0000u;
    sum += 0xFFFF8000u;
    EXPECT_FLOAT_EQ(sum.r, 2.0f);
    EXPECT_FLOAT_EQ(sum.a, 2.0f);
    EXPECT_NEAR(sum.g, 128.0f / 255.0f, 0.000001f);
    EXPECT_FLOAT_EQ(sum.b, 0.0f);
}

TEST(ColorTest, PackArgbWrapsInsteadOfClamping)
{
    const FourFloats cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF8000u, "127.5 rounds half to even, 128"},
        {1.5f, 0.0f, 0.0f, 1.0f, 0xFF7E0000u, "382.5 rounds to 382, low byte 126"},
        {-0.01f, 0.0f, 0.0f, 1.0f, 0xFFFD0000u, "-2.55 rounds to -3, low byte 253"},
        {0.0f, 0.0f, 0.0f, 0.0f, 0x00000000u, "transparent black"},
        {2.0f, 0.0f, 0.0f, 1.0f, 0xFFFE0000u, "510, low byte 254"},
    };
    for (const FourFloats& c : cases)
        EXPECT_EQ(DPY::PackARGB(c.x, c.y, c.z, c.w), c.argb) << c.why;
}

TEST(ColorTest, HsvSectors)
{
    const FourFloats cases[] = {
        {0.0f, 1.0f, 1.0f, 1.0f, 0xFFFF0000u, "red"},
        {120.0f, 1.0f, 1.0f, 1.0f, 0xFF00FF00u, "green"},
        {240.0f, 1.0f, 1.0f, 1.0f, 0xFF0000FFu, "blue"},
        {60.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFF00u, "sector 1 starts at yellow"},
        {30.0f, 1.0f, 1.0f, 1.0f, 0xFFFF8000u, "halfway through sector 0: t = 0.5"},
        {180.0f, 1.0f, 1.0f, 0.5f, 0x8000FFFFu, "cyan at half alpha"},
        {300.0f, 1.0f, 1.0f, 1.0f, 0xFFFF00FFu, "sector 5"},
        {0.0f, 0.0f, 0.5f, 1.0f, 0xFF808080u, "no saturation gives the grey of the value"},
        {200.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, "no saturation ignores the hue"},
        {360.0f, 1.0f, 1.0f, 1.0f, 0xFFFF00FFu, "sector 6 takes the last case"},
        {-60.0f, 1.0f, 1.0f, 1.0f, 0xFFFF00FFu, "a negative sector takes the last case"},
        {90.0f, 0.5f, 1.0f, 1.0f, 0xFFBFFF80u, "q = 0.75, p = 0.5 in sector 1"},
    };
    for (const FourFloats& c : cases)
        EXPECT_EQ(DPY::HSVToARGB(c.x, c.y, c.z, c.w), c.argb) << c.why;
}

TEST(ColorTest, TextForms)
{
    struct Case
    {
        const char* text;
        uint32_t argb;
        const char* why;
    };
    const Case cases[] = {
        {" ff0000 ", 0xFFFF0000u, "six digits, blanks trimmed, opaque"},
        {"FF0000", 0xFFFF0000u, "upper-case digits"},
        {"80ff0000", 0x80FF0000u, "eight digits keep their alpha"},
        {"1234567", 0x01234567u, "seven digits"},
        {"12345", 0xFFFFFFFFu, "five digits are no colour"},
        {"255 0 0", 0xFFFF0000u, "three integers"},
        {"255 0 0 128", 0x80FF0000u, "four integers, alpha last"},
        {"256 0 0", 0xFF000000u, "integers keep their low byte"},
        {"0\t255\n0", 0xFF00FF00u, "any white space between integers"},
        {"1.0 0.5 0.0", 0xFFFF8000u, "three decimals"},
        {"1.0f 0.5f 0.0f", 0xFFFF8000u, "decimals with f"},
        {"0.0 0.0 1.0 0.5", 0x800000FFu, "four decimals, alpha last"},
        {"1. 0. 0.", 0xFFFF0000u, "a point without digits"},
        {"1.5 0 0", 0xFFFFFFFFu, "every decimal needs a point"},
        {"1.5 0.0 0.0", 0xFF7E0000u, "decimals wrap like PackARGB"},
        {"2.0 0.0 0.0", 0xFFFFFFFFu, "decimals begin with 0 or 1"},
        {"black", 0xFF000000u, "named"},
        {"gray", 0xFF7F7F7Fu, "named"},
        {"yellow", 0xFFFFFF57u, "weak channel 0x57"},
        {"orange", 0xFFFF8A00u, "named"},
        {"brown", 0xFF96410Fu, "named"},
        {"cyan", 0xFF57FFFFu, "weak channel 0x57"},
        {"pink", 0xFFFF5FFFu, "pink is 5F"},
        {"magenta", 0xFFFF57FFu, "magenta is 57"},
        {"desert", 0xFFA28D68u, "named"},
        {"transparent", 0x00000000u, "named, alpha 0"},
        {"  blue\t", 0xFF0000FFu, "names are trimmed"},
        {"Black", 0xFFFFFFFFu, "names are case-sensitive"},
        {"", 0xFFFFFFFFu, "empty"},
        {"    ff00", 0xFFFFFFFFu, "the text form of 0x0000FF00 reads back as white"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DPY::StringToColor(c.text), c.argb) << "'" << c.text << "': " << c.why;

    EXPECT_EQ(DPY::ColorToString(0xFF00FF00u), "ff00ff00");
    EXPECT_EQ(DPY::ColorToString(0x0000FF00u), "    ff00");
    // Zero prints as a single digit after seven spaces, not as eight zeros.
    EXPECT_EQ(DPY::ColorToString(0u), "       0");
}

// The colour a fresh draw of hue, saturation and value gives, as the text form defines it.
uint32_t DrawnColor()
{
    // The draws run hue, saturation, value: 36000 steps over 0 to 360, then 256 steps over 0.5 to
    // 1 for each of the others. Alpha is fixed at 1.
    const float hue = SYS::RandomInRange(36000, 0.0f, 360.0f);
    const float saturation = SYS::RandomInRange(256, 0.5f, 1.0f);
    const float value = SYS::RandomInRange(256, 0.5f, 1.0f);
    return DPY::HSVToARGB(hue, saturation, value, 1.0f);
}

TEST(ColorTest, RandomSeedsTheSharedGeneratorWithItsNumber)
{
    // Seed 7, then take the colour and the draw after it, so the parse below can be compared draw
    // for draw.
    SYS::SeedRandom(7);
    const uint32_t expected = DrawnColor();
    const uint32_t nextDraw = SYS::Random();

    // Reseeding to 99 shows that the parse itself seeds the generator back to 7 rather than
    // continuing from the previous state.
    SYS::SeedRandom(99);
    EXPECT_EQ(DPY::StringToColor("random7"), expected);
    EXPECT_EQ(SYS::Random(), nextDraw) << "the shared generator continues from the seed";
    EXPECT_EQ(DPY::StringToColor("random 7"), expected) << "non-digits after the word are skipped";
    EXPECT_EQ(DPY::StringToColor("randomColor7"), expected);
    // The alpha byte is already FF, since DrawnColor passes alpha 1.
    EXPECT_EQ(expected | 0xFF000000u, expected) << "random colours are opaque";
}

TEST(ColorTest, RandomWithoutAWholeNumberDoesNotSeed)
{
    for (const char* text : {"random", "randomColor", "random12x", "random99999999999"})
    {
        // Seeded to 5 before each draw, so an equal result can only mean the parse drew from the
        // same state without seeding.
        SYS::SeedRandom(5);
        const uint32_t expected = DrawnColor();
        SYS::SeedRandom(5);
        EXPECT_EQ(DPY::StringToColor(text), expected) << text;
    }
}
} // namespace
