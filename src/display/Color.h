#pragma once

#include <cstdint>
#include <string>

// Colours travel packed as 0xAARRGGBB (vertex colours, fog, pixels, texts) and as
// four floats where they are summed, averaged and handed to shaders. The float form
// is never clamped; packing clamps (ToARGB) or wraps (PackARGB).
namespace DPY
{
struct Color
{
    Color() = default;
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    explicit Color(uint32_t argb);

    // Adds the unpacked colour; callers sum several colours and divide afterwards.
    Color& operator+=(uint32_t argb);
    // Each component clamped to [0, 1] (NaN gives 0), rounded half to even.
    uint32_t ToARGB() const;
    // a + (b - a) t, component by component.
    static Color Lerp(const Color& a, const Color& b, float t)
    {
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// Each component times 255, rounded half to even; only the low 8 bits are kept.
uint32_t PackARGB(float r, float g, float b, float a);
// Hue in degrees; saturation, value and alpha in [0, 1].
uint32_t HSVToARGB(float h, float s, float v, float a);

// Hexadecimal, integer or decimal components, "random[N]" or a colour name; a text
// that matches nothing is opaque white.
uint32_t StringToColor(const std::string& text);
// Lowercase hexadecimal right-aligned in 8 characters, padded with blanks.
std::string ColorToString(uint32_t argb);
} // namespace DPY
