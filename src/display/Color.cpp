/*
 * Converts colors between packed 0xAARRGGBB words, float RGBA values, HSV and text. A 0..1 float
 * becomes a byte in one of two ways. Color::ToARGB clamps to 0..255, while PackARGB (used by
 * HSVToARGB and decimal text) keeps the low eight bits of the rounded value, so 1.5 gives 255 one
 * way and 382 & 255 = 126 the other. StringToColor trims its text and tries hex, then integers,
 * then decimals, then names and "random" forms, ending at opaque white.
 */
#include "display/Color.h"

#include "core/SYS/Random.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <vector>

namespace DPY
{
namespace
{
// The single-precision float nearest to 1/255.
constexpr float kByteToUnit = 1.0f / 255.0f;

// NaN and non-positive inputs fail the first test and give 0. An input of 0.5 scales to 127.5,
// which the default round-to-nearest-even mode turns into 128.
uint32_t ClampedByte(float unit)
{
    const float scaled = unit * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(std::nearbyint(scaled));
}

// The range test also rejects NaN and infinities before the conversion to a 64-bit integer.
// Negatives wrap: -0.1 rounds to -26, which becomes 230 after masking.
uint32_t WrappedByte(float unit)
{
    const double rounded = std::nearbyint(static_cast<double>(unit * 255.0f));
    // Only the low 8 bits remain; values beyond any integer keep none.
    if (!(std::fabs(rounded) < 9.0e18))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(rounded)) & 0xFFu;
}

// Each part is masked to eight bits first, so an integer of 300 in text lands as 44.
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

struct ColorPatterns
{
    boost::regex hex{"^[0-9a-fA-F]{6,8}$"};
    boost::regex integers4{"^[0-9]{1,3}\\s+[0-9]{1,3}\\s+[0-9]{1,3}\\s+[0-9]{1,3}$"};
    boost::regex integers3{"^[0-9]{1,3}\\s+[0-9]{1,3}\\s+[0-9]{1,3}$"};
    boost::regex decimals4{"^[01]\\.[0-9]*f?\\s+[01]\\.[0-9]*f?\\s+[01]\\.[0-9]*f?\\s+[01]\\.[0-9]*f?$"};
    boost::regex decimals3{"^[01]\\.[0-9]*f?\\s+[01]\\.[0-9]*f?\\s+[01]\\.[0-9]*f?$"};
    // Strips "random" and any non-digits after it, leaving only the seed text.
    boost::regex randomPrefix{"^random[^0-9]*"};
};

// The expressions are compiled once, on first use, and shared by every later call.
const ColorPatterns& Patterns()
{
    static const ColorPatterns patterns;
    return patterns;
}

// The matched text's numbers in the C locale; a decimal's "f" suffix is dropped.
template <typename Number> std::vector<Number> ReadNumbers(std::string text)
{
    // The patterns let 'f' appear only as a decimal's suffix, so blanking it leaves
    // whitespace-separated numbers. Extraction stops at the first failure.
    for (char& c : text)
        if (c == 'f')
            c = ' ';
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    std::vector<Number> numbers;
    Number value;
    while (stream >> value)
        numbers.push_back(value);
    return numbers;
}

struct NamedColor
{
    const char* name;
    uint32_t argb;
};

// Names must match exactly and in lower case, because no case folding is done.
constexpr NamedColor kNamedColors[] = {
    {"black", 0xFF000000}, {"white", 0xFFFFFFFF}, {"gray", 0xFF7F7F7F},    {"red", 0xFFFF0000},
    {"green", 0xFF00FF00}, {"blue", 0xFF0000FF},  {"yellow", 0xFFFFFF57},  {"orange", 0xFFFF8A00},
    {"brown", 0xFF96410F}, {"cyan", 0xFF57FFFF},  {"pink", 0xFFFF5FFF},    {"magenta", 0xFFFF57FF},
    {"desert", 0xFFA28D68}, {"transparent", 0x00000000},
};

// The whole text as an unsigned 32-bit decimal, or false.
bool ReadSeed(const std::string& digits, uint32_t& seed)
{
    // Fails on empty text, on any non-digit, or once the running value passes 4294967295, so
    // "4294967296" is refused rather than wrapped.
    if (digits.empty())
        return false;
    uint64_t value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu)
            return false;
    }
    seed = static_cast<uint32_t>(value);
    return true;
}

// A readable seed reseeds the shared generator first; otherwise the draw continues the generator's
// current sequence. Hue spans 0 to 360, saturation and value span 0.5 to 1, and alpha is opaque.
uint32_t RandomColor(const std::string& text)
{
    uint32_t seed = 0;
    if (ReadSeed(boost::regex_replace(text, Patterns().randomPrefix, ""), seed))
        SYS::SeedRandom(seed);
    const float hue = SYS::RandomInRange(36000, 0.0f, 360.0f);
    const float saturation = SYS::RandomInRange(256, 0.5f, 1.0f);
    const float value = SYS::RandomInRange(256, 0.5f, 1.0f);
    return HSVToARGB(hue, saturation, value, 1.0f);
}

uint32_t NameToColor(const std::string& text)
{
    // Any text starting with "random" lands here. For example, "randomness" strips to empty, reads
    // no seed and draws unseeded.
    if (text.compare(0, 6, "random") == 0)
        return RandomColor(text);
    for (const NamedColor& named : kNamedColors)
        if (text == named.name)
            return named.argb;
    return 0xFFFFFFFF;
}
} // namespace

Color::Color(uint32_t argb)
    : r(static_cast<float>((argb >> 16) & 255) * kByteToUnit), g(static_cast<float>((argb >> 8) & 255) * kByteToUnit),
      b(static_cast<float>(argb & 255) * kByteToUnit), a(static_cast<float>(argb >> 24) * kByteToUnit)
{
}

// Sums are not clamped here; ToARGB clamps them when packing.
Color& Color::operator+=(uint32_t argb)
{
    const Color added(argb);
    r += added.r;
    g += added.g;
    b += added.b;
    a += added.a;
    return *this;
}

uint32_t Color::ToARGB() const
{
    return Pack(ClampedByte(a), ClampedByte(r), ClampedByte(g), ClampedByte(b));
}

uint32_t PackARGB(float r, float g, float b, float a)
{
    return Pack(WrappedByte(a), WrappedByte(r), WrappedByte(g), WrappedByte(b));
}

uint32_t HSVToARGB(float h, float s, float v, float a)
{
    if (s == 0.0f)
        return PackARGB(v, v, v, a);
    // With h = 90 and s = v = 1, the sector is 1, f = 0.5, p = 0 and q = t = 0.5. Case 1 then
    // packs r 0.5 (128), g 1 and b 0, giving 0xFF80FF00.
    const float sectorPosition = h / 60.0f;
    const float sector = std::floor(sectorPosition);
    const float f = sectorPosition - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // Sectors outside 0..4 (5, negative hues, 360 and beyond) all take the last case.
    const int i = (sector >= 0.0f && sector < 5.0f) ? static_cast<int>(sector) : 5;
    switch (i)
    {
    case 0:
        return PackARGB(v, t, p, a);
    case 1:
        return PackARGB(q, v, p, a);
    case 2:
        return PackARGB(p, v, t, a);
    case 3:
        return PackARGB(p, q, v, a);
    case 4:
        return PackARGB(t, p, v, a);
    default:
        return PackARGB(v, p, q, a);
    }
}

uint32_t StringToColor(const std::string& text)
{
    const std::string trimmed = boost::algorithm::trim_copy(text);
    const ColorPatterns& patterns = Patterns();
    if (boost::regex_match(trimmed, patterns.hex))
    {
        const uint32_t value = static_cast<uint32_t>(std::strtoul(trimmed.c_str(), nullptr, 16));
        // Six digits gain an opaque alpha; seven or eight digits are taken as written, so
        // "1234567" gives 0x01234567.
        return trimmed.size() == 6 ? (value | 0xFF000000u) : value;
    }
    if (boost::regex_match(trimmed, patterns.integers4) || boost::regex_match(trimmed, patterns.integers3))
    {
        const std::vector<uint32_t> n = ReadNumbers<uint32_t>(trimmed);
        // The text gives red, green and blue, then an optional alpha that defaults to 255.
        return Pack(n.size() == 4 ? n[3] : 0xFFu, n[0], n[1], n[2]);
    }
    if (boost::regex_match(trimmed, patterns.decimals4) || boost::regex_match(trimmed, patterns.decimals3))
    {
        const std::vector<float> n = ReadNumbers<float>(trimmed);
        // Decimals go through PackARGB's wrapping, not clamping.
        return PackARGB(n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f);
    }
    return NameToColor(trimmed);
}

std::string ColorToString(uint32_t argb)
{
    char text[16];
    // "%8x" pads with spaces, not zeros, and writes lower case, so 0xFF becomes six spaces then
    // "ff". Eight hex digits plus the terminator fit the buffer.
    std::snprintf(text, sizeof text, "%8x", argb);
    return text;
}
} // namespace DPY
