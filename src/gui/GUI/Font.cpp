/*
 * Loads a bitmap font from a header line and one line per glyph, then measures, wraps and draws
 * Latin-1 text with it. Every measuring and drawing method walks the text through ScanWord, which
 * yields a word with its trailing separators. CountLines, FindLineEnd and DrawWrapped break before
 * a word that would pass maxWidth and take line feeds in a separator run as forced breaks. Drawing
 * needs the texture's display image to be loaded.
 */
#include "gui/GUI/Font.h"

#include "core/SYS/MemFile.h"
#include "display/Texture.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WindowHandler.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace GUI
{
namespace
{
// Lines of a ".fnt" table hold at most this many bytes; longer ones are cut.
constexpr uint32_t kLineCapacity = 256;

// Only these four bytes split words; carriage returns and other control bytes stay inside words
// with width 0.
bool IsSeparator(char byte)
{
    return byte == 0 || byte == '\t' || byte == '\n' || byte == ' ';
}

// The number after each "=", as "%d" reads it (0 when it does not start like one); missing values are 0.
template <size_t N> void ReadValues(const char* line, int (&values)[N])
{
    std::fill(std::begin(values), std::end(values), 0);
    size_t count = 0;
    for (const char* p = line; *p && count < N; ++p)
    {
        if (*p != '=')
            continue;
        const char* q = p + 1;
        while (std::isspace(static_cast<unsigned char>(*q)))
            ++q;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        long long value = 0;
        for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
            value = std::min(value * 10 + (*q - '0'), static_cast<long long>(INT_MAX) + 1);
        value = negative ? -value : std::min(value, static_cast<long long>(INT_MAX));
        values[count++] = int(value);
    }
}
} // namespace

Font::Font(GUI::Texture* texture) : Texture(texture) {}

Font::~Font()
{
    Texture = nullptr;
    std::fill(std::begin(Glyphs), std::end(Glyphs), nullptr);
}

bool Font::Load(SYS_MemFile& file)
{
    if (!Texture || !Texture->DisplayTexture)
        return false;
    char line[kLineCapacity];
    // Only the header's first value (NominalHeight) and sixth (spacing added to every advance) are
    // used; NominalHeight 12 gives LineHeight 13.
    int header[6];
    file.ReadLine(line, kLineCapacity);
    ReadValues(line, header);
    NominalHeight = uint8_t(header[0]);
    LineHeight = NominalHeight + 1;
    const uint8_t spacing = uint8_t(header[5]);

    while (file.ReadLine(line, kLineCapacity) != 0)
    {
        int glyph[8];
        ReadValues(line, glyph);
        // Values in order: code, region x, y, width, height, x offset, y offset, advance. A later
        // line for the same code takes over its slot.
        const int code = glyph[0];
        // Codes below 32 have no glyph, and codes beyond 255 would land on another's slot.
        if (code < 32 || code > 255)
            continue;
        auto* properties = new OffsetDecoratorTextureProperties;
        properties->Decorated = Texture->Properties;
        properties->Left = float(glyph[1]);
        properties->Top = float(glyph[2]);
        // Sums in 64 bits, so a large x plus width cannot overflow int before becoming float.
        properties->Right = float(int64_t(glyph[1]) + glyph[3]);
        properties->Bottom = float(int64_t(glyph[2]) + glyph[4]);
        properties->OffsetLeft = properties->OffsetRight = int16_t(glyph[5]);
        properties->OffsetTop = properties->OffsetBottom = int16_t(glyph[6]);
        Glyphs[code - 32] = properties;
        Advances[code - 32] = uint8_t(glyph[7] + spacing);
    }

    // Starting at 1 keeps MaxGlyphWidth and GlyphHeight above 0 for a table without glyphs; both
    // are capped at 255, and GlyphHeight is never below NominalHeight.
    uint32_t widest = 1, tallest = 1;
    for (const TextureProperties* glyph : Glyphs)
        if (glyph)
        {
            widest = std::max(widest, glyph->RegionWidth());
            tallest = std::max(tallest, glyph->RegionHeight());
        }
    MaxGlyphWidth = uint8_t(std::min(widest, 255u));
    GlyphHeight = uint8_t(std::min(std::max(uint32_t(NominalHeight), tallest), 255u));
    return true;
}

// For "ab  c" the word ends at "c", and its width covers a, b and both spaces.
Font::Word Font::ScanWord(const char* p, const char* end) const
{
    Word word{p, 0, 0};
    while (p < end && !IsSeparator(*p))
        word.width += CharWidth(uint8_t(*p++));
    while (p < end && IsSeparator(*p))
    {
        if (*p == '\n')
            ++word.lineFeeds;
        word.width += CharWidth(uint8_t(*p++));
    }
    word.next = p;
    return word;
}

uint32_t Font::GetTextWidth(const char* begin, const char* end) const
{
    uint32_t widest = 0, line = 0;
    for (const char* p = begin; p < end;)
    {
        const Word word = ScanWord(p, end);
        line += word.width;
        // A line closes only at a word ending in line feeds or at the end of the text; no wrapping
        // here.
        if (word.lineFeeds > 0 || word.next == end)
        {
            widest = std::max(widest, line);
            line = 0;
        }
        p = word.next;
    }
    return widest;
}

uint32_t Font::CountLines(const std::string& text, uint32_t maxWidth) const
{
    const char* end = End(text);
    const char* lineStart = Begin(text);
    uint32_t lines = 0, lineWidth = 0;
    for (const char* p = Begin(text); p < end;)
    {
        const Word word = ScanWord(p, end);
        // On a still empty line this counts an empty line before the overflowing word, which
        // starts the next.
        if (maxWidth < lineWidth + word.width)
        {
            ++lines;
            lineStart = p;
            lineWidth = 0;
        }
        if (word.lineFeeds > 0)
        {
            lines += word.lineFeeds;
            lineStart = word.next;
            lineWidth = 0;
        }
        else
            lineWidth += word.width;
        p = word.next;
    }
    // Text after the last break is one more line; empty text gives 0.
    return lines + (lineStart != end ? 1 : 0);
}

int32_t Font::GetTextHeight(uint32_t maxWidth, const std::string& text) const
{
    const uint32_t lines = CountLines(text, maxWidth);
    // Each line but the last takes LineHeight, the last GlyphHeight: 3 lines at 13 and 12 give 38.
    return lines >= 1 ? int32_t(lines - 1) * LineHeight + GlyphHeight : GlyphHeight;
}

Font::LineEnd Font::FindLineEnd(const char* lineStart, const char* end, uint32_t maxWidth) const
{
    uint32_t width = 0;
    for (const char* p = lineStart; p < end;)
    {
        const Word word = ScanWord(p, end);
        // The line stops before the overflowing word with breaks 1; a word ending in line feeds
        // closes it with their count, and reaching the end gives 0.
        if (maxWidth < width + word.width)
        {
            // A word too wide for any line stands alone on its own.
            if (p == lineStart)
                return {word.next, word.width, 1};
            return {p, width, 1};
        }
        if (word.lineFeeds > 0)
            return {word.next, width, word.lineFeeds};
        width += word.width;
        p = word.next;
    }
    return {end, width, 0};
}

void Font::DrawChar(uint8_t code, int32_t x, int32_t y, uint32_t color) const
{
    if (code < 32 || !Texture || !Texture->DisplayTexture)
        return;
    const TextureProperties* glyph = Glyphs[code - 32];
    if (!glyph)
        return;
    const Rect r{x, y, int32_t(glyph->RegionWidth()), int32_t(glyph->RegionHeight())};
    // A glyph without area (the space of most tables) shows nothing: no quad for it.
    if (r.width == 0 || r.height == 0)
        return;
    glyph->Draw(glyph->MakeDrawContext(Texture->DisplayTexture, color), r);
}

Font::Pen Font::DrawRun(const char* begin, const char* end, int32_t x0, int32_t y, uint32_t color) const
{
    Pen pen{x0, y};
    for (const char* p = begin; p < end; ++p)
    {
        const uint8_t code = uint8_t(*p);
        // Line feeds and other codes below 32 reach DrawChar but draw nothing there.
        DrawChar(code, pen.x, pen.y, color);
        if (code == '\n')
        {
            pen.x = x0;
            pen.y += LineHeight;
        }
        else
            pen.x += int32_t(CharWidth(code));
    }
    return pen;
}

bool Font::CanDrawText() const
{
    return TextDrawingEnabled() && Texture && Texture->DisplayTexture && Texture->DisplayTexture->IsLoaded();
}

void Font::DrawLine(int32_t x, const char* begin, const char* end, int32_t y, uint32_t color) const
{
    if (CanDrawText())
        DrawRun(begin, end, x, y, color);
}

int32_t Font::AlignmentOffset(int32_t alignment, int32_t alignWidth, uint32_t lineWidth)
{
    const int64_t spare = int64_t(alignWidth) - int64_t(lineWidth);
    // Centring rounds down for either sign: spare 5 gives 2, spare -3 gives -2; an alignment other
    // than 2 or 3 gives 0, left.
    if (alignment == 2)
        return int32_t(spare >= 0 ? spare / 2 : (spare - 1) / 2);
    return alignment == 3 ? int32_t(spare) : 0;
}

void Font::DrawWrapped(const std::string& text, uint32_t maxWidth, int32_t x, int32_t y, int32_t alignWidth,
                       uint32_t color, int32_t alignment) const
{
    const auto offset = [&](uint32_t lineWidth) { return AlignmentOffset(alignment, alignWidth, lineWidth); };
    const char* end = End(text);
    const char* lineStart = Begin(text);
    uint32_t lineWidth = 0;
    for (const char* p = Begin(text); p < end;)
    {
        const Word word = ScanWord(p, end);
        // Breaks follow CountLines case by case, so the drawn lines match GetTextHeight; an
        // overflowing word at a line's start first draws an empty run.
        if (maxWidth < lineWidth + word.width)
        {
            DrawLine(x + offset(lineWidth), lineStart, p, y, color);
            y += LineHeight;
            lineStart = p;
            lineWidth = 0;
        }
        // The width used for alignment includes the trailing spaces' advances ScanWord adds.
        lineWidth += word.width;
        if (word.lineFeeds > 0)
        {
            DrawLine(x + offset(lineWidth), lineStart, word.next, y, color);
            y += int32_t(word.lineFeeds) * LineHeight;
            lineStart = word.next;
            lineWidth = 0;
        }
        p = word.next;
    }
    if (lineStart != end)
        DrawLine(x + offset(lineWidth), lineStart, end, y, color);
}

void Font::DrawText(uint32_t color, int32_t alignment, const std::string& text, const Rect& r) const
{
    if (text.empty() || !CanDrawText())
        return;
    // The rectangle's width serves both to wrap and to align; its height is not used.
    DrawWrapped(text, uint32_t(r.width), r.x, r.y, r.width, color, alignment);
}
} // namespace GUI
