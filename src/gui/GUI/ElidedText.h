#pragma once

#include <cstdint>
#include <string>

namespace GUI
{
class Font;

// The form of a text shown on one line of a width: the text itself when it fits, else its longest
// prefix that fits followed by "...", or "..." alone when none does. The last answer is kept, so
// asking again for the same text, font and width measures nothing.
class ElidedText
{
public:
    // The text itself without a font.
    const std::string& Get(const std::string& text, const Font* font, uint32_t width);

private:
    std::string text_;
    const Font* font_ = nullptr;
    uint32_t width_ = 0;
    std::string shown_;
    bool valid_ = false;
};
} // namespace GUI
