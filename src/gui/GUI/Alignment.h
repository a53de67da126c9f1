#pragma once

#include <string>

namespace GUI
{
// Alignment codes: horizontal 0 none, 1 left, 2 centre, 3 right; vertical 0 none,
// 1 top, 2 centre, 3 bottom. The text form joins Qt's names with "|".

// Pieces compared exactly, later ones overriding earlier; unknown pieces ignored.
void ParseAlignment(const std::string& text, unsigned& horizontal, unsigned& vertical);
// Centre in both directions is written as its two names.
std::string AlignmentToText(unsigned horizontal, unsigned vertical);
// Empty for a code without a name.
std::string HorizontalAlignmentName(unsigned code);
std::string VerticalAlignmentName(unsigned code);
} // namespace GUI
