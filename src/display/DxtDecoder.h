#pragma once

namespace DPY
{
class Image;

// Level 0 of a DXT1, DXT3 or DXT5 image as 8888; false (target untouched) for another
// format or too few block bytes for the size.
bool DecompressDxt(const Image& source, Image& target);
} // namespace DPY
