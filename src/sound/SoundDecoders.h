#pragma once

#include "sound/PcmData.h"

#include <cstddef>
#include <string>

namespace SND
{
// Whole-file sounds are decoded into memory: past this many bytes of samples
// (about six minutes of 44.1 kHz stereo) a sound is refused and must stream.
constexpr size_t kDefaultWholeSoundLimit = size_t(64) << 20;

// Reports a sound refused for its size; always false.
bool RefuseTooLarge(const std::string& path, unsigned long long bytes, size_t limit);

// A whole WAVE file decoded through the RIFF reader; false, with
// "SND Error loading file %s.", when it cannot be opened or played.
bool DecodeWaveFile(const std::string& path, PcmData& pcm, size_t limit = kDefaultWholeSoundLimit);

// A whole Ogg Vorbis file decoded to 16-bit samples in OpenAL's channel order.
// A file that cannot be opened or is not Ogg Vorbis is refused silently; a channel
// layout OpenAL cannot play is refused with "SND Error loading file %s.". A
// decoding error ends the samples where it stands. Both refuse, with a report,
// a sound whose samples would take more than limit bytes: the Ogg stream's own
// length is checked before decoding, and decoding stops past the limit.
bool DecodeOggFile(const std::string& path, PcmData& pcm, size_t limit = kDefaultWholeSoundLimit);
// The same over a file already open; the path only names it in the report.
bool DecodeWave(SYS_File& file, const std::string& path, PcmData& pcm, size_t limit = kDefaultWholeSoundLimit);
bool DecodeOgg(SYS_File& file, const std::string& path, PcmData& pcm, size_t limit = kDefaultWholeSoundLimit);
} // namespace SND
