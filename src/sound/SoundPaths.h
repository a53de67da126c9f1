#pragma once

#include <string>

// Paths of sound files as description files and scripts write them.
namespace SND
{
// "\" read as "/", "." elements and "x/.." pairs taken out.
std::string NormalizeSoundPath(const std::string& path);
// Every element passes the operating system's native name check.
bool IsNativeSoundPath(const std::string& path);
// The last element without the part from its last "."; "" for an empty path.
std::string GetBaseName(const std::string& path);
// From the last "." of the last element on, the dot included; "" without one.
std::string GetExtension(const std::string& path);
// a/b, leaving out empty parts.
std::string JoinSoundPath(const std::string& a, const std::string& b);
} // namespace SND
