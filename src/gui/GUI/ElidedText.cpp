/*
 * Shortens a text to one line of a width by cutting bytes off its end, remembering the last inputs
 * and answer.
 */
#include "gui/GUI/ElidedText.h"

#include "gui/GUI/Font.h"

namespace GUI
{
namespace
{
const char kEllipsis[] = "...";
} // namespace

const std::string& ElidedText::Get(const std::string& text, const Font* font, uint32_t width)
{
    if (valid_ && font_ == font && width_ == width && text_ == text)
        return shown_;
    text_ = text;
    font_ = font;
    width_ = width;
    valid_ = true;
    shown_ = text;
    if (!font || font->GetTextWidth(text) <= width)
        return shown_;
    // Characters leave the end one by one.
    size_t length = text.size();
    // One byte goes per pass; at length 0 the loop ends with "..." alone, whatever its width.
    do
    {
        --length;
        shown_.assign(text, 0, length);
        shown_ += kEllipsis;
    } while (length > 0 && font->GetTextWidth(shown_) > width);
    return shown_;
}
} // namespace GUI
