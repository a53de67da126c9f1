/*
 * Parses line-based text sources for a bitmap font and for interface textures, then rasterises
 * them into images. SourceReader feeds each reader one statement at a time, skipping blank and '#'
 * lines, and formats failures as "name:line: reason". ReadFontSource builds glyph rows, including
 * glyphs composed from a base glyph and a named mark, and DrawFont scales them into a power-of-two
 * atlas plus a text table of glyph positions. ReadTextureSource collects nine-patches, arrows and
 * gradients, and DrawTextures draws them, in that order, into named images. Both readers stop at
 * the first bad statement and return false with the error set.
 */
#include "InterfaceSources.h"

#include <cmath>
#include <sstream>

namespace InterfaceGen
{
namespace
{
// Codes 32 to 255 are 224 glyphs, which take (255 - 32 + 16) / 16 = 14 rows of 16 cells.
constexpr uint32_t kCellsPerRow = 16;
constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;

// Returns the smallest power of two not below value: 0 and 1 give 1, 100 gives 128, 128 gives 128.
uint32_t PowerOfTwoAtLeast(uint32_t value)
{
    uint32_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Each row must fit in width bits, so with width 5 the rows range from 0 to 1F; any word left
// after the count rows fails the line.
bool ReadHexRows(std::istringstream& words, size_t count, uint32_t width, std::vector<uint32_t>& rows)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t row = 0;
        if (!(words >> std::hex >> row >> std::dec) || row >= (1u << width))
            return false;
        rows.push_back(row);
    }
    std::string extra;
    return !(words >> extra);
}

// A mark's rows are ORed into a glyph starting at firstRow, one row per entry.
struct Mark
{
    uint32_t firstRow = 0;
    std::vector<uint32_t> rows;
};

// Reads the statements line by line; fail sets the error of the current line.
class SourceReader
{
public:
    SourceReader(std::istream& in, const std::string& name, std::string& error) : in_(in), name_(name), error_(error) {}

    // number_ counts skipped lines too, so errors name the real line of the file; a trailing CR is
    // removed so CRLF files read the same as LF files.
    bool Next(std::istringstream& words, std::string& keyword)
    {
        std::string line;
        while (std::getline(in_, line))
        {
            ++number_;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            words = std::istringstream(line);
            words >> keyword;
            return true;
        }
        return false;
    }

    // Always returns false, so a reader can return the call directly.
    bool Fail(const std::string& reason)
    {
        error_ = name_ + ":" + std::to_string(number_) + ": " + reason;
        return false;
    }

private:
    std::istream& in_;
    // name_ and error_ are references, so the reader must not outlive the caller's strings.
    const std::string& name_;
    std::string& error_;
    int number_ = 0;
};
} // namespace

// Statements apply in order: a glyph's rows depend on the cell statement read before it, and
// compose needs its base glyph and mark defined above. A later glyph or compose with the same code
// replaces the earlier one.
bool ReadFontSource(std::istream& in, const std::string& name, FontSource& font, std::string& error)
{
    SourceReader reader(in, name, error);
    std::map<std::string, Mark> marks;
    std::istringstream words;
    std::string keyword;
    while (reader.Next(words, keyword))
    {
        if (keyword == "cell")
        {
            // baseRow + 7 must not exceed cellHeight so that the seven glyph rows fit: "cell 5 9
            // 1" passes because 1 + 7 = 8 ≤ 9.
            if (!(words >> font.cellWidth >> font.cellHeight >> font.baseRow) || font.cellWidth == 0 ||
                font.cellWidth > 16 || font.baseRow + 7 > font.cellHeight)
                return reader.Fail("a cell of 1 to 16 columns holding 7 rows below its base row");
        }
        else if (keyword == "scale" || keyword == "advance")
        {
            uint32_t& value = keyword == "scale" ? font.scale : font.advance;
            if (!(words >> value) || value == 0 || value > 64)
                return reader.Fail(keyword + " 1 to 64");
        }
        else if (keyword == "glyph")
        {
            int code = 0;
            // The rows start with baseRow empty rows, receive the seven read rows, and are then
            // padded to cellHeight, so the glyph occupies rows baseRow to baseRow + 6.
            std::vector<uint32_t> rows(font.baseRow, 0);
            if (!(words >> code) || code < 0 || !ReadHexRows(words, 7, font.cellWidth, rows))
                return reader.Fail("a glyph is a code and 7 rows that fit the cell");
            rows.resize(font.cellHeight, 0);
            font.glyphs[code] = rows;
        }
        else if (keyword == "mark")
        {
            std::string markName;
            Mark mark;
            if (!(words >> markName >> mark.firstRow))
                return reader.Fail("a mark is a name, a row and its rows");
            uint32_t row = 0;
            // Mark rows are read until the line ends or a word is not hex; that read ends the loop
            // without an error.
            while (words >> std::hex >> row >> std::dec)
            {
                if (row >= (1u << font.cellWidth))
                    return reader.Fail("a mark row wider than the cell");
                mark.rows.push_back(row);
            }
            if (mark.rows.empty() || mark.firstRow + mark.rows.size() > font.cellHeight)
                return reader.Fail("a mark must lie inside the cell");
            marks[markName] = mark;
        }
        else if (keyword == "compose")
        {
            int code = 0, base = 0;
            std::string markName;
            int shift = 0;
            if (!(words >> code >> base >> markName))
                return reader.Fail("compose <code> <base code> <mark> [<row shift>]");
            // The shift is optional; if it is absent, shift is 0.
            words >> shift;
            const auto glyph = font.glyphs.find(base);
            const auto mark = marks.find(markName);
            if (glyph == font.glyphs.end() || mark == marks.end())
                return reader.Fail("compose names a glyph or mark not defined above");
            std::vector<uint32_t> rows = glyph->second;
            for (size_t i = 0; i < mark->second.rows.size(); ++i)
            {
                // A mark at firstRow 0 with two rows and shift 1 lands on rows 1 and 2.
                const int row = int(mark->second.firstRow + i) + shift;
                if (row < 0 || row >= int(font.cellHeight))
                    return reader.Fail("the shifted mark leaves the cell");
                // The mark is ORed into a copy, so the base glyph stays unchanged.
                rows[size_t(row)] |= mark->second.rows[i];
            }
            font.glyphs[code] = rows;
        }
        else
            return reader.Fail("unknown statement '" + keyword + "'");
    }
    return true;
}

FontImage DrawFont(const FontSource& font)
{
    // With a 6x9 cell and scale 2, each glyph is 12x18, the strides are 14x20, and the atlas is
    // PowerOfTwoAtLeast(224) = 256 wide and PowerOfTwoAtLeast(280) = 512 high.
    const uint32_t width = font.cellWidth * font.scale;
    const uint32_t height = font.cellHeight * font.scale;
    // A transparent pixel around each glyph, so that filtering never reaches a neighbour.
    const uint32_t strideX = width + 2, strideY = height + 2;
    const uint32_t rows = (kLastCode - kFirstCode + kCellsPerRow) / kCellsPerRow;
    FontImage result;
    result.atlas.Create(DPY::kFormat8888, PowerOfTwoAtLeast(kCellsPerRow * strideX), PowerOfTwoAtLeast(rows * strideY));
    // The background is white with alpha 0, so glyph edges differ from their surroundings only in
    // alpha.
    for (uint32_t y = 0; y < result.atlas.height; ++y)
        for (uint32_t x = 0; x < result.atlas.width; ++x)
            result.atlas.SetPixel(x, y, kTransparentWhite);
    std::ostringstream table;
    // The first line gives the glyph height as the size; each glyph drawn then adds one char line.
    table << "info size=" << height << " a=0 b=0 c=0 d=0 spacing=0\n";
    for (const auto& [code, cell] : font.glyphs)
    {
        // Codes outside 32 to 255 are left out of both the atlas and the table.
        if (code < kFirstCode || code > kLastCode)
            continue;
        const uint32_t index = uint32_t(code - kFirstCode);
        // Code 65 has index 33, which is column 1 and row 2; the +1 steps over the transparent
        // margin.
        const uint32_t left = (index % kCellsPerRow) * strideX + 1;
        const uint32_t top = (index / kCellsPerRow) * strideY + 1;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (cell[y / font.scale] & (1u << (font.cellWidth - 1 - x / font.scale)))
                    result.atlas.SetPixel(left + x, top + y, kOpaqueWhite);
        table << "char id=" << code << " x=" << left << " y=" << top << " width=" << width << " height=" << height
              << " xoffset=0 yoffset=0 xadvance=" << font.advance * font.scale << "\n";
    }
    result.table = table.str();
    return result;
}

namespace
{
// The fields every nine-patch has; an inset may follow.
bool ReadNinePatchFields(std::istringstream& words, NinePatch& patch)
{
    // The two colours are read as hex, and decimal is restored for the optional inset that
    // follows.
    return bool(words >> patch.name >> patch.size >> patch.corner >> patch.radius >> patch.border >> std::hex >>
                patch.fill >> patch.borderColor >> std::dec);
}

// Corners within the shape, the radius and border within the corner.
bool IsDrawable(const NinePatch& patch)
{
    // 2 * inset < size is tested first, so the unsigned subtraction after it stays positive; size
    // 32 with inset 2 allows corners up to 14.
    return patch.size != 0 && patch.size <= 1024 && 2 * patch.inset < patch.size &&
           2 * patch.corner <= patch.size - 2 * patch.inset && patch.radius <= patch.corner &&
           patch.border <= patch.corner;
}

bool IsDirection(const std::string& direction)
{
    return direction == "up" || direction == "down" || direction == "left" || direction == "right";
}
} // namespace

bool ReadTextureSource(std::istream& in, const std::string& name, TextureSources& sources, std::string& error)
{
    SourceReader reader(in, name, error);
    std::istringstream words;
    std::string keyword;
    while (reader.Next(words, keyword))
    {
        if (keyword == "ninepatch")
        {
            NinePatch patch;
            if (!ReadNinePatchFields(words, patch))
                return reader.Fail(
                    "ninepatch <name> <size> <corner> <radius> <border> <fill> <border colour> [<inset>]");
            std::string inset, extra;
            // The inset has at most four plain digits, so stoul never sees a sign or an
            // overflowing value; a word after it fails the line, and a missing inset becomes 0.
            if (words >> inset &&
                (inset.size() > 4 || inset.find_first_not_of("0123456789") != std::string::npos || words >> extra))
                return reader.Fail("a ninepatch's inset is one whole number, its last value");
            patch.inset = inset.empty() ? 0 : uint32_t(std::stoul(inset));
            if (!IsDrawable(patch))
                return reader.Fail("a ninepatch's corners within its shape, the radius and border within the corner");
            sources.patches.push_back(patch);
        }
        else if (keyword == "arrow")
        {
            Arrow arrow;
            // An arrow's fields take no inset; the image is stored under the button's name.
            if (!(words >> arrow.direction) || !IsDirection(arrow.direction) ||
                !ReadNinePatchFields(words, arrow.button) || !IsDrawable(arrow.button) ||
                !(words >> std::hex >> arrow.color))
                return reader.Fail("arrow <up|down|left|right> followed by a nine-patch's fields and the arrow's "
                                   "colour");
            sources.arrows.push_back(arrow);
        }
        else if (keyword == "gradient")
        {
            Gradient gradient;
            // A width of at least 2 keeps the divisor width - 1 in DrawGradient nonzero.
            if (!(words >> gradient.name >> gradient.width >> gradient.height >> std::hex >> gradient.left >>
                  gradient.right) ||
                gradient.width < 2 || gradient.width > 1024 || gradient.height == 0 || gradient.height > 1024)
                return reader.Fail("gradient <name> <width 2 to 1024> <height 1 to 1024> <left colour> "
                                   "<right colour>");
            sources.gradients.push_back(gradient);
        }
        else
            return reader.Fail("unknown statement '" + keyword + "'");
    }
    return true;
}

// Draws the button first, then paints the triangle over it in the arrow's colour.
DPY::Image DrawArrow(const Arrow& arrow)
{
    DPY::Image image = DrawNinePatch(arrow.button);
    // The triangle in coordinates along the arrow (v, towards its tip) and across it (u): from a
    // base as wide as half the button down to its tip, over half the button.
    const float centre = float(arrow.button.size) / 2.0f;
    const float half = float(arrow.button.size) / 4.0f;
    for (uint32_t y = 0; y < arrow.button.size; ++y)
        for (uint32_t x = 0; x < arrow.button.size; ++x)
        {
            const float dx = float(x) + 0.5f - centre, dy = float(y) + 0.5f - centre;
            const bool vertical = arrow.direction == "up" || arrow.direction == "down";
            const bool backwards = arrow.direction == "up" || arrow.direction == "left";
            const float along = (vertical ? dy : dx) * (backwards ? -1.0f : 1.0f);
            const float across = vertical ? dx : dy;
            // For size 32, centre is 16 and half is 8, so along runs from -4 to 8 and the allowed
            // |across| shrinks from 12 at the base to 0 at the tip; for up and left, along is
            // negated so the tip points toward row 0 or column 0.
            if (along >= -half / 2.0f && along <= half && std::fabs(across) <= (half - along))
                image.SetPixel(x, y, arrow.color);
        }
    return image;
}

// Each of the four bytes is interpolated separately across the columns, and every row is the same:
// with width 3, t is 0, 0.5 and 1, so a byte going from 0x00 to 0xFF is lround(127.5) = 128 in the
// middle.
DPY::Image DrawGradient(const Gradient& gradient)
{
    DPY::Image image;
    image.Create(DPY::kFormat8888, gradient.width, gradient.height);
    for (uint32_t x = 0; x < gradient.width; ++x)
    {
        const double t = double(x) / double(gradient.width - 1);
        uint32_t color = 0;
        for (const int shift : {24, 16, 8, 0})
        {
            const double from = double((gradient.left >> shift) & 0xFF), to = double((gradient.right >> shift) & 0xFF);
            color |= uint32_t(std::lround(from + (to - from) * t)) << shift;
        }
        for (uint32_t y = 0; y < gradient.height; ++y)
            image.SetPixel(x, y, color);
    }
    return image;
}

// Names are not checked for duplicates, so two sources with one name give two entries.
std::vector<std::pair<std::string, DPY::Image>> DrawTextures(const TextureSources& sources)
{
    std::vector<std::pair<std::string, DPY::Image>> textures;
    for (const NinePatch& patch : sources.patches)
        textures.emplace_back(patch.name, DrawNinePatch(patch));
    for (const Arrow& arrow : sources.arrows)
        textures.emplace_back(arrow.button.name, DrawArrow(arrow));
    for (const Gradient& gradient : sources.gradients)
        textures.emplace_back(gradient.name, DrawGradient(gradient));
    return textures;
}

// Pixels within inset of the image edge are 0; the rest is a border band border pixels wide around
// the fill, with rounded corners.
DPY::Image DrawNinePatch(const NinePatch& patch)
{
    DPY::Image image;
    image.Create(DPY::kFormat8888, patch.size, patch.size);
    const float radius = float(patch.radius);
    const float inner = radius - float(patch.border);
    for (uint32_t y = 0; y < patch.size; ++y)
        for (uint32_t x = 0; x < patch.size; ++x)
        {
            // Distance from the shape's nearest edge, or from the rounding's centre inside a rounded corner.
            const uint32_t toImageEdgeX = std::min(x, patch.size - 1 - x);
            const uint32_t toImageEdgeY = std::min(y, patch.size - 1 - y);
            if (toImageEdgeX < patch.inset || toImageEdgeY < patch.inset)
            {
                image.SetPixel(x, y, 0);
                continue;
            }
            const uint32_t toEdgeX = toImageEdgeX - patch.inset;
            const uint32_t toEdgeY = toImageEdgeY - patch.inset;
            uint32_t color = toEdgeX < patch.border || toEdgeY < patch.border ? patch.borderColor : patch.fill;
            // Inside the radius x radius corner square, the circle test overrides the
            // straight-edge colour. With radius 4 and border 1, inner is 3: offset (0,0) has
            // distance 24.5 > 16 and is transparent, (1,1) has 12.5 and is border, and (2,2) has
            // 4.5 and is fill.
            if (toEdgeX < patch.radius && toEdgeY < patch.radius)
            {
                const float dx = radius - (float(toEdgeX) + 0.5f);
                const float dy = radius - (float(toEdgeY) + 0.5f);
                const float distance = dx * dx + dy * dy;
                if (distance > radius * radius)
                    color = 0;
                else
                    color = distance > inner * inner ? patch.borderColor : patch.fill;
            }
            image.SetPixel(x, y, color);
        }
    return image;
}
} // namespace InterfaceGen
