/*
 * Converts between UTF-8 and single-byte Latin-1 text, one sequence or byte at a time.
 */
#include "platform/window/TextEncoding.h"

#include <cstdint>

namespace Win
{
std::string Latin1FromUtf8(const std::string& utf8)
{
    std::string latin1;
    size_t i = 0;
    while (i < utf8.size())
    {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4;
        // other bytes, and sequences cut short by the end, are skipped one byte at a time.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size())
        {
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: for length 2, 0x7F >> 2 = 0x1F leaves five.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // On a bad continuation byte only the lead is skipped, so the next byte is examined again
        // as a possible lead.
        i += valid ? length : 1;
        if (valid)
            latin1.push_back(code < 0x100 ? static_cast<char>(code) : '?');
    }
    return latin1;
}

std::string Utf8FromLatin1(const std::string& latin1)
{
    std::string utf8;
    for (char c : latin1)
    {
        const unsigned char code = static_cast<unsigned char>(c);
        if (code < 0x80)
        {
            utf8.push_back(c);
            continue;
        }
        // e.g. 0xE9 becomes 0xC3 0xA9, that is 0xC0 | 3 and 0x80 | 0x29.
        utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return utf8;
}
} // namespace Win
