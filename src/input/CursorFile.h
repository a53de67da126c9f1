#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace IPT
{
// One cursor picture: 32-bit ARGB pixels, row by row from the top.
struct CursorImage
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};

// An animated cursor: its pictures, the order they show in and how long each
// step lasts, in sixtieths of a second.
struct CursorAnimation
{
    std::vector<CursorImage> frames;
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> rates;
};

constexpr int kMaxCursorSize = 256;

// A ".cur" file's first picture (a bitmap with its AND mask, or PNG); every
// count and size is checked against the file. False with a report on a bad file.
bool ReadCursor(const uint8_t* bytes, size_t size, const std::string& name, CursorImage& image);
// An ".ani" file: RIFF "ACON" with "anih", optional "rate" and "seq ", and the
// "fram" list of ".cur" pictures.
bool ReadAnimatedCursor(const uint8_t* bytes, size_t size, const std::string& name, CursorAnimation& animation);
} // namespace IPT
