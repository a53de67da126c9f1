#pragma once

#include "display/Image.h"

#include <functional>
#include <gtest/gtest.h>

namespace ZephTest
{
// What a picture expects of a pixel the rasteriser may decide either way (on the edge of a filled
// rectangle): transparent black, which no opaque frame read back holds.
constexpr uint32_t kAnyPixel = 0;
constexpr uint32_t kBlack = 0xFF000000;

// The frame against the expected picture: the differing pixels, none expected; the first few are
// named.
inline void ExpectPicture(const DPY::Image& frame, uint32_t width, uint32_t height,
                          const std::function<uint32_t(uint32_t x, uint32_t y)>& expected)
{
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);
    int wrong = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t pixel = expected(x, y);
            if (pixel != kAnyPixel && frame.GetPixel(x, y) != pixel && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << frame.GetPixel(x, y)
                              << " instead of " << pixel;
        }
    EXPECT_EQ(wrong, 0);
}
} // namespace ZephTest
