#pragma once

namespace DPY
{
class Image;

// Averages source blocks of (source width / result width) x (source height /
// result height) pixels into each result pixel. Power-of-two sizes, 565, 888 or 8888;
// 8888 colours are weighted by alpha.
void BoxFilter(const Image& source, Image& result);
// Samples the source bilinearly, every byte a channel, truncating.
void BilinearResample(const Image& source, Image& result);
} // namespace DPY
