#pragma once

#include "soundgen/Score.h"

#include <string>

namespace SoundGen
{
// A canonical PCM WAVE file ("fmt " of 16 bytes, then "data") of 8 or 16 bits.
std::string EncodeWav(const Samples& samples);
// An Ogg Vorbis file at the given quality (-0.1..1), channels in Vorbis order.
// The stream serial is fixed, so the same samples give the same bytes.
std::string EncodeOgg(const Samples& samples, float quality);
} // namespace SoundGen
