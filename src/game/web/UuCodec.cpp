/*
 * Converts between raw bytes and uuencoded text, and gives Lua a file-based form of each
 * direction. UuEncode cuts the bytes into lines of up to 45. UuDecode skips to the first "begin"
 * line, then reads lines through NextLine and DecodeLine until an end marker. The file functions
 * resolve the path first, reading inside the data or home folder and writing only inside the home
 * folder. They keep the codecs themselves free of file access.
 */
#include "game/web/UuCodec.h"

#include "core/LUA/Binding.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Orvane
{
namespace
{
// 45 bytes make 60 characters plus the length character 'M' (45 + 32).
constexpr size_t kBytesPerLine = 45;
constexpr size_t kMaximumLineLength = 127;

char EncodeSixBits(unsigned value)
{
    // Values 1 to 63 become characters 33 to 95, and 0 becomes '`' (96), so no encoded character
    // is a space.
    return value == 0 ? '`' : static_cast<char>(value + 32);
}

unsigned DecodeSixBits(char c)
{
    // The mask folds both ' ' (32) and '`' (96) to 0: (96 - 32) & 63 = 0. Every character maps
    // into 0..63 and none is rejected.
    return (static_cast<unsigned char>(c) - 32u) & 63u;
}

// The next line of the text from offset, without carriage returns and cut at its
// 127th character; offset moves past its line feed.
std::string NextLine(const std::string& text, size_t& offset)
{
    // Without a further line feed, find gives npos, so the line runs to the end of the text and
    // offset becomes size + 1, which ends the callers' loops.
    const size_t end = std::min(text.find('\n', offset), text.size());
    std::string line;
    // Characters past the 127th are skipped, but offset still moves past the whole line.
    for (size_t i = offset; i < end && line.size() < kMaximumLineLength; ++i)
        if (text[i] != '\r')
            line += text[i];
    offset = end + 1;
    return line;
}

// Each group of four characters, starting after the length character, yields three bytes, and only
// count bytes are kept. For count 4, the groups at 1 and 5 append 3 bytes and then 1.
void DecodeLine(const std::string& line, size_t count, std::string& bytes)
{
    // Missing characters of a short line read as "`", which is 0.
    const auto value = [&line](size_t index) { return index < line.size() ? DecodeSixBits(line[index]) : 0u; };
    for (size_t group = 1; count > 0; group += 4)
    {
        const unsigned a = value(group), b = value(group + 1), c = value(group + 2), d = value(group + 3);
        const char decoded[3] = {static_cast<char>(a << 2 | b >> 4), static_cast<char>((b & 15) << 4 | c >> 2),
                                 static_cast<char>((c & 3) << 6 | d)};
        const size_t taken = std::min<size_t>(count, 3);
        bytes.append(decoded, taken);
        count -= taken;
    }
}

// Everything after the last '/' or '\'; a path ending in a separator gives an empty name.
std::string HeaderName(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
} // namespace

std::string UuEncode(const std::string& name, const std::string& bytes)
{
    std::string text = "\r\nbegin 0666 " + name + "\r\n";
    // Only a capacity estimate: 4 characters per 3 bytes, plus a length character and CRLF per
    // line, plus slack.
    text.reserve(text.size() + bytes.size() / 3 * 4 + bytes.size() / kBytesPerLine * 3 + 16);
    for (size_t start = 0; start < bytes.size(); start += kBytesPerLine)
    {
        // For 100 bytes the lines hold 45, 45 and 10 bytes, with length characters 'M', 'M' and
        // '*'.
        const size_t count = std::min(kBytesPerLine, bytes.size() - start);
        // count is at least 1 here, so the length character is never '`'.
        text += static_cast<char>(count + 32);
        for (size_t group = 0; group < count; group += 3)
        {
            // The bytes missing from a last short group are zeros.
            const auto byte = [&](size_t i)
            { return group + i < count ? static_cast<unsigned char>(bytes[start + group + i]) : 0u; };
            // The three bytes as 24 bits, cut into four 6-bit values from the top.
            const unsigned packed = byte(0) << 16 | byte(1) << 8 | byte(2);
            for (int shift = 18; shift >= 0; shift -= 6)
                text += EncodeSixBits(packed >> shift & 63u);
        }
        text += "\r\n";
    }
    // A zero-length line "`" ends the data. Empty input still gives the header, this line and
    // "end".
    text += "`\r\nend\r\n";
    return text;
}

bool UuDecode(const std::string& text, std::string& bytes)
{
    size_t offset = 0;
    bool begun = false;
    // A line matches when its first five characters are "begin". The encoder's leading CRLF first
    // yields an empty line, which is skipped.
    while (!begun && offset <= text.size())
        begun = NextLine(text, offset).compare(0, 5, "begin") == 0;
    if (!begun)
        return false;
    // Cleared only once a block is found; on false, bytes keeps its contents.
    bytes.clear();
    while (offset <= text.size())
    {
        const std::string line = NextLine(text, offset);
        const size_t count = line.empty() ? 0 : DecodeSixBits(line[0]);
        // "end" needs its own test because 'e' decodes to 5, not 0.
        if (line.compare(0, 3, "end") == 0 || count == 0)
            break;
        DecodeLine(line, count, bytes);
    }
    // True even when the text ends without an end line.
    return true;
}

// An empty file still encodes to a header and an end line, so an empty result means only that the
// file could not be resolved or read.
std::string UuEncodeFile(const std::string& path)
{
    std::string resolved;
    if (!SYS::ResolveDataPath(path, resolved))
        return {};
    std::ifstream file(resolved, std::ios::binary);
    if (!file)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // bad() marks a read error; reaching the end of the file does not.
    return file.bad() ? std::string() : UuEncode(HeaderName(path), bytes);
}

bool UuDecodeToFile(const std::string& text, const std::string& path)
{
    std::string bytes;
    std::string resolved;
    // The text is decoded before the path is resolved, so bad text never touches the file.
    if (!UuDecode(text, bytes) || !SYS::ResolveHomePath(path, resolved))
        return false;
    if (!SYS::ReplaceDiskFile(resolved, [&bytes](int descriptor)
                              { return SYS::WriteAll(descriptor, bytes.data(), bytes.size()); }))
        return SYS::Fail(SYS::Error, 0, "uudecode: '%s' cannot be written", path.c_str());
    return true;
}

void RegisterUuGlobals(const LuaPlus::LuaObject& globals)
{
    LUA::RegisterFunction(globals, "uuencode", UuEncodeFile);
    LUA::RegisterFunction(globals, "uudecode", UuDecodeToFile);
}
} // namespace Orvane
