#pragma once

#include "sound/PcmData.h"

#include <string>

namespace SND
{
// A whole WAVE file decoded through the RIFF reader; false, with
// "SND Error loading file %s.", when it cannot be opened or played.
bool DecodeWaveFile(const std::string& path, PcmData& pcm);

// A whole Ogg Vorbis file decoded to 16-bit samples in OpenAL's channel order.
// A file that cannot be opened or is not Ogg Vorbis is refused silently; a channel
// layout OpenAL cannot play is refused with "SND Error loading file %s.". A
// decoding error ends the samples where it stands.
bool DecodeOggFile(const std::string& path, PcmData& pcm);
// The same over a file already open; the path only names it in the report.
bool DecodeWave(SYS_File& file, const std::string& path, PcmData& pcm);
bool DecodeOgg(SYS_File& file, const std::string& path, PcmData& pcm);
} // namespace SND
