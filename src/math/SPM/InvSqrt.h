#pragma once

#include <cstdint>
#include <cstring>

namespace SPM
{

namespace Detail
{
// Top eight mantissa bits of 1/sqrt(x), indexed by exponent parity then the top six mantissa bits of x.
inline constexpr std::uint8_t kInvSqrtTable[128] = {
    106, 103, 100, 98,  95,  92,  90,  87,  85,  83,  80,  78,  76,  74,  72,  70,  //
    68,  66,  64,  62,  60,  58,  56,  54,  52,  51,  49,  47,  46,  44,  42,  41,  //
    39,  38,  36,  35,  33,  32,  31,  29,  28,  26,  25,  24,  22,  21,  20,  19,  //
    17,  16,  15,  14,  13,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   //
    255, 252, 248, 244, 240, 237, 233, 230, 226, 223, 220, 217, 214, 211, 208, 205, //
    202, 199, 196, 193, 191, 188, 185, 183, 180, 178, 176, 173, 171, 168, 166, 164, //
    162, 160, 158, 155, 153, 151, 149, 147, 145, 143, 142, 140, 138, 136, 134, 133, //
    131, 129, 127, 126, 124, 122, 121, 119, 118, 116, 115, 113, 112, 110, 109, 107};
} // namespace Detail

// Table estimate plus two Newton steps. Below 0.0001 the result is 0, which makes every
// length under 0.01 exactly 0 and every normalisation of such a vector the zero vector.
inline float InvSqrt(float x)
{
    if (x < 0.0001f)
        return 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    const std::uint32_t index = (bits >> 17) & 0x7Fu;
    const std::uint32_t estimateBits =
        (((380u - exponent) / 2u) << 23) | (std::uint32_t(Detail::kInvSqrtTable[index]) << 15);
    float y;
    std::memcpy(&y, &estimateBits, sizeof y);
    const float half = x * 0.5f;
    y = y * (1.5f - y * y * half);
    y = y * (1.5f - half * (y * y));
    return y;
}

inline float Sqrt(float x)
{
    return x * InvSqrt(x);
}

} // namespace SPM
