#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A text score made into samples. One command a line, "#" starts a comment:
//   rate <Hz>                 sample rate (22050 by default)
//   channels <n>              every channel carries the same voice unless "only" says otherwise
//   bits <8|16>               sample size of WAV output (16 by default)
//   tone <wave> <Hz> <seconds> [amplitude 0..1] [only <channel>]
//   rest <seconds>
// Waves: sine, square, saw, noise. Each tone fades in and out over 5 ms so
// that notes do not click.
namespace SoundGen
{
struct Samples
{
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    // Interleaved frames, -1..1.
    std::vector<float> frames;
};

// False, with the line's number and text in error, on a line it cannot read.
bool ParseScore(const std::string& text, Samples& samples, std::string& error);
} // namespace SoundGen
