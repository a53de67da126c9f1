#pragma once

#include "soundgen/Score.h"

#include <cmath>

namespace ZephBench
{
// Stereo content that does not compress away: a sweep on the left, a steady tone on the right.
inline SoundGen::Samples SweptTone(int rate, double seconds)
{
    SoundGen::Samples samples;
    samples.rate = rate;
    samples.channels = 2;
    const size_t frames = size_t(rate * seconds);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        samples.frames.push_back(float(0.3 * std::sin(2.0 * 3.14159265 * 440.0 * t * (1.0 + 0.1 * t))));
        samples.frames.push_back(float(0.3 * std::sin(2.0 * 3.14159265 * 330.0 * t)));
    }
    return samples;
}
} // namespace ZephBench
