// Writes a ".cur" or ".ani" cursor from a text pixel map.
//
//   make_cursor <map.txt> <out.cur|out.ani>
//
// The map holds one or more frames, each a line "frame hot <x> <y> rate <sixtieths>"
// followed by rows of equal length; a ".cur" takes the first frame. Pixels:
// '.' transparent, 'k' black, 'w' white, 'g' grey, 'r' red, 'y' yellow, 'b' blue.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The hotspot and rate come from a "frame" line; rows collects the pixel lines after it, up to the
// next frame line.
struct Frame
{
    int hotX = 0;
    int hotY = 0;
    uint32_t rate = 10;
    std::vector<std::string> rows;
};

// Any character missing from this map, '.' included, becomes an all-zero pixel and sets its mask
// bit.
const std::map<char, uint32_t> kColours = {
    {'k', 0xFF000000u}, {'w', 0xFFFFFFFFu}, {'g', 0xFF808080u},
    {'r', 0xFFE02020u}, {'y', 0xFFF0D020u}, {'b', 0xFF2040E0u},
};

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Fails on an unreadable file, a pixel row before any frame line, a frame line without the words
// "hot" and "rate", rows of unequal length within a frame, more than 256 columns or rows, or no
// frames at all.
bool ReadFrames(const char* path, std::vector<Frame>& frames)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        // Dropping a trailing carriage return lets maps with CRLF line endings parse the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "frame")
        {
            Frame frame;
            std::string hot, rate;
            words >> hot >> frame.hotX >> frame.hotY >> rate >> frame.rate;
            if (hot != "hot" || rate != "rate")
                return false;
            frames.push_back(frame);
        }
        else if (!frames.empty())
            frames.back().rows.push_back(line);
        else
            return false;
    }
    for (const Frame& frame : frames)
        for (const std::string& row : frame.rows)
            if (row.size() != frame.rows.front().size() || row.size() > 256 || frame.rows.size() > 256)
                return false;
    return !frames.empty();
}

// A 32-bit bitmap with its AND mask, bottom row first, height doubled.
std::string Bitmap(const Frame& frame)
{
    const uint32_t width = static_cast<uint32_t>(frame.rows.front().size());
    const uint32_t height = static_cast<uint32_t>(frame.rows.size());
    // Mask rows are padded to whole 32-bit words: width 20 needs 4 bytes, width 33 needs 8.
    const uint32_t maskRow = ((width + 31) / 32) * 4;
    std::string out;
    // Header size, width, height, planes and bit count, then six zero fields: 4 + 4 + 4 + 2 + 2 +
    // 6 x 4 = 40 bytes.
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height * 2);
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    // row-- > 0 runs row from height - 1 down to 0, so the last text row is written first.
    for (uint32_t row = height; row-- > 0;)
        for (char pixel : frame.rows[row])
        {
            const auto colour = kColours.find(pixel);
            Put32(out, colour == kColours.end() ? 0 : colour->second);
        }
    for (uint32_t row = height; row-- > 0;)
    {
        std::string mask(maskRow, '\0');
        for (uint32_t x = 0; x < width; ++x)
            if (kColours.find(frame.rows[row][x]) == kColours.end())
                mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
        out += mask;
    }
    return out;
}

std::string Cursor(const Frame& frame)
{
    const std::string bitmap = Bitmap(frame);
    std::string out;
    // Reserved 0, type 2 for a cursor, and one image.
    Put16(out, 0);
    Put16(out, 2);
    Put16(out, 1);
    const size_t width = frame.rows.front().size();
    // One byte each for width and height, where 0 stands for 256.
    out += static_cast<char>(width == 256 ? 0 : width);
    out += static_cast<char>(frame.rows.size() == 256 ? 0 : frame.rows.size());
    out += '\0';
    out += '\0';
    // In a cursor entry these two fields hold the hotspot.
    Put16(out, static_cast<uint32_t>(frame.hotX));
    Put16(out, static_cast<uint32_t>(frame.hotY));
    Put32(out, static_cast<uint32_t>(bitmap.size()));
    // The image follows the 6-byte header and the 16-byte entry: 6 + 16 = 22.
    Put32(out, 22);
    return out + bitmap;
}

std::string Chunk(const char* id, const std::string& data)
{
    std::string out(id, 4);
    Put32(out, static_cast<uint32_t>(data.size()));
    out += data;
    // Odd data gets one pad byte, while the size field keeps the unpadded length.
    if (data.size() % 2)
        out += '\0';
    return out;
}

std::string Animation(const std::vector<Frame>& frames)
{
    const auto count = static_cast<uint32_t>(frames.size());
    std::string header;
    // 36 bytes are nine 32-bit fields: size, frame count, step count, four zeros, default rate and
    // flags.
    Put32(header, 36);
    Put32(header, count);
    // No sequence chunk is written, and the step count equals the frame count.
    Put32(header, count);
    for (int i = 0; i < 4; ++i)
        Put32(header, 0);
    // The default rate is the first frame's; the "rate" chunk gives each frame its own.
    Put32(header, frames.front().rate);
    Put32(header, 1); // the frames are cursor files
    // The LIST data starts with "fram", then one "icon" chunk holding a complete cursor for each
    // frame.
    std::string rates, icons = "fram";
    for (const Frame& frame : frames)
    {
        Put32(rates, frame.rate);
        icons += Chunk("icon", Cursor(frame));
    }
    const std::string body = "ACON" + Chunk("anih", header) + Chunk("rate", rates) + Chunk("LIST", icons);
    // The outer RIFF size covers "ACON" and the three chunks after it.
    return Chunk("RIFF", body);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_cursor <map.txt> <out.cur|out.ani>\n";
        return 2;
    }
    std::vector<Frame> frames;
    if (!ReadFrames(argv[1], frames))
    {
        std::cerr << argv[1] << ": not a pixel map of frames\n";
        return 1;
    }
    const std::string out = argv[2];
    // Only a name longer than four characters ending in ".ani" gets an animation; any other name
    // gets a single cursor from the first frame.
    const bool animated = out.size() > 4 && out.compare(out.size() - 4, 4, ".ani") == 0;
    std::ofstream file(out, std::ios::binary);
    file << (animated ? Animation(frames) : Cursor(frames.front()));
    // A file that could not be opened or written gives 1, the same as a bad map; a wrong argument
    // count gives 2.
    return file ? 0 : 1;
}
