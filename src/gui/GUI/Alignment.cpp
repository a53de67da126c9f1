/*
 * Converts between the text form of an alignment and its numeric codes. Parsing splits the text on
 * "|" and matches each piece against the vocabulary's alignment names. Writing looks up the name
 * of each non-zero code and joins the two names with "|".
 */
#include "gui/GUI/Alignment.h"

#include "gui/GUI/Vocabulary.h"

namespace GUI
{
namespace
{
void ApplyPiece(const std::string& piece, unsigned& horizontal, unsigned& vertical)
{
    // The both-ways centre piece sets both codes. A later left piece in the same text then changes
    // only the horizontal code back to 1, and the vertical code stays 2.
    if (piece == Vocabulary[kAlignLeft])
        horizontal = 1;
    else if (piece == Vocabulary[kAlignTop])
        vertical = 1;
    else if (piece == Vocabulary[kAlignCenter])
        horizontal = vertical = 2;
    else if (piece == Vocabulary[kAlignHCenter])
        horizontal = 2;
    else if (piece == Vocabulary[kAlignVCenter])
        vertical = 2;
    else if (piece == Vocabulary[kAlignRight])
        horizontal = 3;
    else if (piece == Vocabulary[kAlignBottom])
        vertical = 3;
}
} // namespace

void ParseAlignment(const std::string& text, unsigned& horizontal, unsigned& vertical)
{
    horizontal = 0;
    vertical = 0;
    size_t start = 0;
    // Pieces are the spans between separators; empty spans such as those from "||" are skipped by
    // end > start. For "a|b" (size 3) the pieces are [0,1) and [2,3), then start becomes 4 and the
    // loop ends. Empty text leaves both codes 0.
    while (start <= text.size())
    {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            ApplyPiece(text.substr(start, end - start), horizontal, vertical);
        start = end + 1;
    }
}

std::string HorizontalAlignmentName(unsigned code)
{
    switch (code)
    {
    case 1:
        return Vocabulary[kAlignLeft];
    case 2:
        return Vocabulary[kAlignHCenter];
    case 3:
        return Vocabulary[kAlignRight];
    default:
        return std::string();
    }
}

std::string VerticalAlignmentName(unsigned code)
{
    switch (code)
    {
    case 1:
        return Vocabulary[kAlignTop];
    case 2:
        return Vocabulary[kAlignVCenter];
    case 3:
        return Vocabulary[kAlignBottom];
    default:
        return std::string();
    }
}

std::string AlignmentToText(unsigned horizontal, unsigned vertical)
{
    std::string text = horizontal ? HorizontalAlignmentName(horizontal) : std::string();
    const std::string verticalName = vertical ? VerticalAlignmentName(vertical) : std::string();
    // Only a non-empty vertical name adds the separator, so a lone vertical code is written
    // without a leading "|".
    if (!verticalName.empty())
        text += (text.empty() ? "" : "|") + verticalName;
    return text;
}
} // namespace GUI
