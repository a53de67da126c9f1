#pragma once

#include "display/Rect.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <string>

class SYS_MemFile;

namespace GUI
{
class Texture;
class TextureProperties;

// A bitmap font: one texture holds the glyphs of the character codes 32 to 255, and a ".fnt" table
// says where each lies, how it is shifted and how far the pen advances. Text is Latin-1, one byte a
// character. Measuring and drawing walk the bytes once and allocate nothing.
//
// Words are runs of bytes up to the separators 0, tab, line feed and space; a word's width counts
// the separators after it (spaces by their advance, the others 0).
class Font : public gc
{
public:
    // One word and the separators after it.
    struct Word
    {
        const char* next;
        uint32_t width;
        uint32_t lineFeeds;
    };
    // Where a line that starts at a position ends when wrapped.
    struct LineEnd
    {
        const char* end;
        uint32_t width;
        uint32_t breaks;
    };
    struct Pen
    {
        int32_t x;
        int32_t y;
    };

    explicit Font(GUI::Texture* texture);
    virtual ~Font();

    // Reads the ".fnt" table; false without image.
    bool Load(SYS_MemFile& file);

    // The advance of a code, 0 below 32.
    uint32_t CharWidth(uint8_t code) const { return code >= 32 ? Advances[code - 32] : 0; }
    Word ScanWord(const char* position, const char* end) const;
    // The widest line.
    uint32_t GetTextWidth(const char* begin, const char* end) const;
    uint32_t GetTextWidth(const std::string& text) const { return GetTextWidth(Begin(text), End(text)); }
    // Lines when wrapped at maxWidth; a word wider than that starting a line is preceded by an empty one.
    uint32_t CountLines(const std::string& text, uint32_t maxWidth) const;
    int32_t GetTextHeight(uint32_t maxWidth, const std::string& text) const;
    LineEnd FindLineEnd(const char* lineStart, const char* end, uint32_t maxWidth) const;

    void DrawChar(uint8_t code, int32_t x, int32_t y, uint32_t color) const;
    // A line feed returns to x0 one line lower; the pen after the run.
    Pen DrawRun(const char* begin, const char* end, int32_t x0, int32_t y, uint32_t color) const;
    // Where a line of a width starts within alignWidth: 1 left, 2 centre, 3 right.
    static int32_t AlignmentOffset(int32_t alignment, int32_t alignWidth, uint32_t lineWidth);
    // A run, when text is drawn and the image is loaded.
    void DrawLine(int32_t x, const char* begin, const char* end, int32_t y, uint32_t color) const;
    // Lines wrapped at maxWidth, each aligned (1 left, 2 centre, 3 right) within alignWidth.
    void DrawWrapped(const std::string& text, uint32_t maxWidth, int32_t x, int32_t y, int32_t alignWidth,
                     uint32_t color, int32_t alignment) const;
    void DrawText(uint32_t color, int32_t alignment, const std::string& text, const Rect& r) const;

    GUI::Texture* Texture = nullptr;
    // Code c at (c - 32) modulo 256; only codes 32 to 255 are stored.
    TextureProperties* Glyphs[256] = {};
    uint8_t Advances[256] = {};
    int32_t LineHeight = 1;
    uint8_t NominalHeight = 1;
    uint8_t MaxGlyphWidth = 1;
    uint8_t GlyphHeight = 1;

private:
    static const char* Begin(const std::string& text) { return text.data(); }
    static const char* End(const std::string& text) { return text.data() + text.size(); }
    bool CanDrawText() const;
};
} // namespace GUI
