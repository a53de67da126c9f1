/*
 * Spells out the element, attribute and value names of the sound description files once, so every
 * reader and writer shares one spelling. Each is a constexpr pointer to a string literal with
 * internal linkage, so a name must be compared by its text, never by pointer.
 */
#pragma once

// The element, attribute and value names of the sound description files.
namespace SND::Vocabulary
{
constexpr const char* kSound = "sound";
constexpr const char* kFile = "file";
constexpr const char* kSource = "source";
constexpr const char* kProperty = "property";
constexpr const char* kName = "name";
constexpr const char* kType = "type";
constexpr const char* kMaxSounds = "max_sounds";
constexpr const char* k2d = "2d";
constexpr const char* kMinDistance = "min_distance";
constexpr const char* kMaxDistance = "max_distance";
constexpr const char* kRolloff = "rolloff";
constexpr const char* kAttenuationDistance = "attenuation_distance";
constexpr const char* kCategory = "category";
constexpr const char* kStream = "stream";
constexpr const char* kLoop = "loop";
constexpr const char* kGain = "gain";
constexpr const char* kPlayOrder = "play_order";
constexpr const char* kSequence = "sequence";
constexpr const char* kShuffle = "shuffle";
constexpr const char* kRandom = "random";
constexpr const char* kSingle = "single";
constexpr const char* kPlaylist = "playlist";
// This is the only name here in capitals, so a case-sensitive comparison such as std::strcmp
// matches only this spelling.
constexpr const char* kRcc = "RCC";
constexpr const char* kQresource = "qresource";
// The category whose groups follow the music switch and volume.
constexpr const char* kMusic = "music";
} // namespace SND::Vocabulary
