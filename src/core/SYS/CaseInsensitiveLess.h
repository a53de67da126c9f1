#pragma once

#include <string>

namespace SYS
{
// The key order of the file-name caches: ASCII letters compare without case, every
// other byte as it is, as a signed value (so bytes 128 to 255 come before ASCII);
// a proper prefix comes first.
class CaseInsensitiveLess
{
public:
    CaseInsensitiveLess();

    bool operator()(const std::string& a, const std::string& b) const;

private:
    // Upper-case image of each byte, indexed by the byte as signed + 128.
    signed char upper_[256];
};
} // namespace SYS
