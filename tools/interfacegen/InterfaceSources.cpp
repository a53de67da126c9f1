#include "InterfaceSources.h"

#include <sstream>

namespace InterfaceGen
{
namespace
{
constexpr uint32_t kCellsPerRow = 16;
constexpr int kFirstCode = 32;
constexpr int kLastCode = 255;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;

uint32_t PowerOfTwoAtLeast(uint32_t value)
{
    uint32_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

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

    bool Fail(const std::string& reason)
    {
        error_ = name_ + ":" + std::to_string(number_) + ": " + reason;
        return false;
    }

private:
    std::istream& in_;
    const std::string& name_;
    std::string& error_;
    int number_ = 0;
};
} // namespace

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
            words >> shift;
            const auto glyph = font.glyphs.find(base);
            const auto mark = marks.find(markName);
            if (glyph == font.glyphs.end() || mark == marks.end())
                return reader.Fail("compose names a glyph or mark not defined above");
            std::vector<uint32_t> rows = glyph->second;
            for (size_t i = 0; i < mark->second.rows.size(); ++i)
            {
                const int row = int(mark->second.firstRow + i) + shift;
                if (row < 0 || row >= int(font.cellHeight))
                    return reader.Fail("the shifted mark leaves the cell");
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
    const uint32_t width = font.cellWidth * font.scale;
    const uint32_t height = font.cellHeight * font.scale;
    // A transparent pixel around each glyph, so that filtering never reaches a neighbour.
    const uint32_t strideX = width + 2, strideY = height + 2;
    const uint32_t rows = (kLastCode - kFirstCode + kCellsPerRow) / kCellsPerRow;
    FontImage result;
    result.atlas.Create(DPY::kFormat8888, PowerOfTwoAtLeast(kCellsPerRow * strideX), PowerOfTwoAtLeast(rows * strideY));
    for (uint32_t y = 0; y < result.atlas.height; ++y)
        for (uint32_t x = 0; x < result.atlas.width; ++x)
            result.atlas.SetPixel(x, y, kTransparentWhite);
    std::ostringstream table;
    table << "info size=" << height << " a=0 b=0 c=0 d=0 spacing=0\n";
    for (const auto& [code, cell] : font.glyphs)
    {
        if (code < kFirstCode || code > kLastCode)
            continue;
        const uint32_t index = uint32_t(code - kFirstCode);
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

bool ReadTextureSource(std::istream& in, const std::string& name, std::vector<NinePatch>& patches, std::string& error)
{
    SourceReader reader(in, name, error);
    std::istringstream words;
    std::string keyword;
    while (reader.Next(words, keyword))
    {
        NinePatch patch;
        if (keyword != "ninepatch")
            return reader.Fail("unknown statement '" + keyword + "'");
        if (!(words >> patch.name >> patch.size >> patch.corner >> patch.radius >> patch.border >> std::hex >>
              patch.fill >> patch.borderColor >> std::dec))
            return reader.Fail("ninepatch <name> <size> <corner> <radius> <border> <fill> <border colour> [<inset>]");
        std::string inset, extra;
        if (words >> inset &&
            (inset.size() > 4 || inset.find_first_not_of("0123456789") != std::string::npos || words >> extra))
            return reader.Fail("a ninepatch's inset is one whole number, its last value");
        patch.inset = inset.empty() ? 0 : uint32_t(std::stoul(inset));
        if (patch.size == 0 || patch.size > 1024 || 2 * patch.inset >= patch.size ||
            2 * patch.corner > patch.size - 2 * patch.inset || patch.radius > patch.corner ||
            patch.border > patch.corner)
            return reader.Fail("a ninepatch's corners within its shape, the radius and border within the corner");
        patches.push_back(patch);
    }
    return true;
}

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
