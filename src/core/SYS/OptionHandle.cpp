/*
 * Keeps an option store in memory as named sections of key-to-text entries, and converts each
 * value between its text and the caller's binary types. SYS_FileOptionHandler::Open builds a
 * SYS_FileOptionHandle, fills it by parsing the whole file, and leaves the unnamed section
 * selected. Every key operation then works on the section that current_ points at. Write, and Open
 * in create mode, set the dirty flag. While that flag is set, Flush, which the destructor also
 * runs, writes all sections back through the memory file system in one pass. Numbers are parsed
 * and printed in the C locale.
 */
#include "core/SYS/OptionHandle.h"

#include "core/SYS/MemFileSystem.h"
#include "core/SYS/OptionLexer.h"
#include "core/SYS/Report.h"

#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <vector>

namespace SYS
{
SYS_OptionHandler* CurrentOptionHandler = &SYS_FileOptionHandler::instance;

namespace
{
// Data files parse in the C locale whatever the user's locale.
locale_t ClassicLocale()
{
    // Built once on the first call and never freed; every later call returns the same handle.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// What atoi gives, without its undefined overflow.
int64_t LeadingInteger(const std::string& text)
{
    // Skips leading white space, takes an optional sign and digits, and stops at the first other
    // character: "12abc" gives 12 and "abc" gives 0. A value beyond the 64-bit range saturates
    // instead of being undefined.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// An optional sign and digits and nothing else, in [minimum, maximum]; also TRUE and FALSE.
bool ParseStrictInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value)
{
    // The boolean words are tried first and without regard to case, so "true" stores 1 and "False"
    // stores 0 without reaching the range check.
    const bool isTrue = boost::algorithm::iequals(text, "TRUE");
    if (isTrue || boost::algorithm::iequals(text, "FALSE"))
    {
        value = isTrue;
        return true;
    }
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // from_chars accepts a leading minus but not a plus, so a plus is skipped by hand: "+7" parses
    // as 7.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The text must be non-empty and fully consumed: "7x" and "" fail. For kOptionUInt32,
    // "4294967295" passes while "4294967296" is out of range.
    return error == std::errc() && stop == end && begin != end && value >= minimum && value <= maximum;
}

// The leading number as "%g" scans it; false when there is none.
bool LeadingFloat(const std::string& text, float& value)
{
    char* stop = nullptr;
    const float parsed = ::strtof_l(text.c_str(), &stop, ClassicLocale());
    // When no characters are consumed there is no number, and value keeps whatever the caller had
    // in it.
    if (stop == text.c_str())
        return false;
    value = parsed;
    return true;
}

std::string FormatInteger(int64_t value)
{
    return std::to_string(value);
}

// "%g", then "f" when the text has a point and ".f" otherwise.
std::string FormatFloat(float value)
{
    char buffer[64];
    // Six significant digits, in the shorter of fixed or exponent form: 0.1f prints "0.1" and 2.0f
    // prints "2". These then become "0.1f" and "2.f".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string text(buffer, result.ptr);
    return text + (text.find('.') != std::string::npos ? "f" : ".f");
}

uint8_t HexByte(const std::string& token)
{
    unsigned value = 0;
    // Reads at most two leading hex digits in either case and stops at the first other character:
    // "a7" gives 167, "1F2" gives 31, "5" gives 5 and "G1" gives 0.
    for (size_t i = 0; i < token.size() && i < 2 && std::isxdigit(static_cast<unsigned char>(token[i])); ++i)
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(token[i])) ? token[i] - '0'
                                                                                 : std::toupper(token[i]) - 'A' + 10);
    return static_cast<uint8_t>(value);
}

size_t ElementSize(uint32_t type)
{
    // Int8 arrays, UInt8 arrays and byte strings fall to the default of one byte.
    switch (type)
    {
    case kOptionInt16Array:
    case kOptionUInt16Array:
        return 2;
    case kOptionInt32Array:
    case kOptionUInt32Array:
    case kOptionFloatArray:
        return 4;
    default:
        return 1;
    }
}

// memcpy lets the callers' void pointers hold values at any alignment.
template <class T> void Store(void* destination, T value)
{
    std::memcpy(destination, &value, sizeof value);
}

template <class T> T Load(const void* source, size_t index = 0)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(source) + index * sizeof(T), sizeof value);
    return value;
}

bool ReadArray(const std::string& text, uint32_t type, void* destination, uint32_t count)
{
    std::vector<std::string> tokens;
    OptionLexer lexer(text.data(), text.data() + text.size(), "");
    // Reads at most count tokens, or one when count is zero, so extra values in the text are
    // ignored. The lexer has no delimiters, so only white space, comments and quotes split values.
    for (OptionLexer::Token token; tokens.size() < std::max(count, 1u) && lexer.Next(token);)
        tokens.push_back(token.text);
    // With count zero a single token must still exist; nothing is then copied and the read
    // succeeds.
    if (tokens.empty() || tokens.size() < count)
        return false;
    const size_t size = ElementSize(type);
    std::vector<uint8_t> values(size * count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* element = values.data() + i * size;
        if (type == kOptionFloatArray)
            Store(element, static_cast<float>(::strtod_l(tokens[i].c_str(), nullptr, ClassicLocale())));
        else if (type == kOptionByteString)
            Store(element, HexByte(tokens[i]));
        else
        {
            // Integers pass through a 32-bit value whose low bytes are kept: "-1" in an Int16
            // array becomes 0xFFFF, and "70000" in a UInt16 array becomes 4464.
            const uint32_t value = static_cast<uint32_t>(LeadingInteger(tokens[i]));
            std::memcpy(element, &value, size); // the low bytes: little-endian
        }
    }
    // All tokens are converted before the destination is touched, then copied in one step of size
    // times count bytes.
    if (!values.empty())
        std::memcpy(destination, values.data(), values.size());
    return true;
}

std::string FormatArray(uint32_t type, const void* source, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Each value is followed by one space. UInt32 elements print through int32, so 4294967295
        // is written as "-1", which Read turns back into the same bits.
        switch (type)
        {
        case kOptionInt8Array:
            text += FormatInteger(Load<int8_t>(source, i)) + " ";
            break;
        case kOptionUInt8Array:
            text += " " + FormatInteger(Load<uint8_t>(source, i)) + " ";
            break;
        case kOptionInt16Array:
            text += FormatInteger(Load<int16_t>(source, i)) + " ";
            break;
        case kOptionUInt16Array:
            text += FormatInteger(Load<uint16_t>(source, i)) + " ";
            break;
        case kOptionInt32Array:
        case kOptionUInt32Array:
            text += FormatInteger(Load<int32_t>(source, i)) + " ";
            break;
        case kOptionFloatArray:
            text += FormatFloat(Load<float>(source, i)) + " ";
            break;
        default:
        {
            static const char digits[] = "0123456789ABCDEF";
            const uint8_t byte = Load<uint8_t>(source, i);
            // Byte strings print two uppercase hex digits per byte, so 0xA7 becomes "A7 ", the
            // form HexByte reads back.
            text += {digits[byte >> 4], digits[byte & 15], ' '};
        }
        }
    }
    return text;
}
} // namespace
} // namespace SYS

SYS_FileOptionHandler SYS_FileOptionHandler::instance;

// The unnamed section is created up front, so current_ points at a section even before Open
// selects one.
SYS_FileOptionHandle::SYS_FileOptionHandle(std::string path)
    : current_(&sections_[std::string()]), path_(std::move(path))
{
}

SYS_FileOptionHandle::~SYS_FileOptionHandle()
{
    // Pending writes reach the file here if no earlier Flush succeeded; a store that was only read
    // is left untouched.
    Flush();
}

bool SYS_FileOptionHandle::SelectSection(const std::string& name, bool create)
{
    auto section = sections_.find(name);
    if (section == sections_.end())
    {
        // Without create, a missing name fails and the previous section stays selected.
        if (!create)
            return false;
        section = sections_.emplace(name, SYS::OptionSection()).first;
    }
    current_ = &section->second;
    return true;
}

bool SYS_FileOptionHandle::Read(const std::string& key, uint32_t type, void* destination, uint32_t count) const
{
    using namespace SYS;
    const auto entry = current_->find(key);
    // A key missing from the current section, or a null destination, fails without writing
    // anything.
    if (entry == current_->end() || !destination)
        return false;
    const std::string& text = entry->second;
    switch (type)
    {
    case kOptionInt8:
    case kOptionUInt8:
        // The leading integer is cut to its low byte with no range check: "300" stores 44 and "-1"
        // stores 255.
        Store(destination, static_cast<uint8_t>(LeadingInteger(text)));
        return true;
    case kOptionInt16:
    case kOptionUInt16:
        Store(destination, static_cast<uint16_t>(LeadingInteger(text)));
        return true;
    case kOptionInt32:
    case kOptionUInt32:
    {
        int64_t value = 0;
        // Both 32-bit types accept values down to INT32_MIN, and only the upper bound depends on
        // signedness. So "-1" read as kOptionUInt32 stores 0xFFFFFFFF.
        const int64_t maximum = type == kOptionInt32 ? INT32_MAX : UINT32_MAX;
        if (!ParseStrictInteger(text, INT32_MIN, maximum, value))
            return Fail(Error, 0, "SYS_Option: value '%s' of key '%s' is not an integer", text.c_str(), key.c_str());
        Store(destination, static_cast<uint32_t>(value));
        return true;
    }
    case kOptionFloat:
    {
        float value;
        // Text with no leading number still succeeds but leaves the destination unchanged, so the
        // caller's default survives.
        if (LeadingFloat(text, value))
            Store(destination, value);
        return true;
    }
    case kOptionString:
    {
        if (count == 0)
            return false;
        // count is the buffer size including the terminator; with count 5, the value "hello!" is
        // stored as "hell".
        const size_t length = std::min<size_t>(text.size(), count - 1);
        std::memcpy(destination, text.data(), length);
        static_cast<char*>(destination)[length] = 0;
        return true;
    }
    default:
        // Types 8 to 15 are arrays and byte strings; any higher type has no conversion.
        if (type > kOptionByteString)
            return false;
        if (!ReadArray(text, type, destination, count))
            return Fail(Error, 0, "SYS_Option: value '%s' of key '%s' holds fewer than %u values", text.c_str(),
                        key.c_str(), std::max(count, 1u));
        return true;
    }
}

bool SYS_FileOptionHandle::Write(const std::string& key, uint32_t type, const void* source, uint32_t count)
{
    using namespace SYS;
    // operator[] creates the key when needed. The value is emptied and the store marked dirty
    // before the type and source checks, so a rejected write still leaves the key with an empty
    // value.
    std::string& value = (*current_)[key];
    value.clear();
    dirty_ = true;
    if (type > kOptionByteString || !source)
        return false;
    switch (type)
    {
    case kOptionInt8:
        value = FormatInteger(Load<int8_t>(source));
        break;
    case kOptionUInt8:
        value = FormatInteger(Load<uint8_t>(source));
        break;
    case kOptionInt16:
        value = FormatInteger(Load<int16_t>(source));
        break;
    case kOptionUInt16:
        value = FormatInteger(Load<uint16_t>(source));
        break;
    case kOptionInt32:
    case kOptionUInt32:
        value = FormatInteger(Load<int32_t>(source));
        break;
    case kOptionFloat:
        value = FormatFloat(Load<float>(source));
        break;
    case kOptionString:
        // Copies up to the source's terminating zero; count is not consulted for strings.
        value = static_cast<const char*>(source);
        break;
    default:
        // count is used only here, for arrays and byte strings.
        value = FormatArray(type, source, count);
    }
    return true;
}

bool SYS_FileOptionHandle::Flush()
{
    // A clean store reports success without opening the file.
    if (!dirty_)
        return true;
    // Writing goes through the memory file system of the current file system; if either is
    // missing, the flush fails.
    SYS_FileSystem* fileSystem = SYS::CurrentFileSystem ? SYS::CurrentFileSystem->GetMemFileSystem() : nullptr;
    if (!fileSystem)
        return false;
    const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(*fileSystem, path_, SYS_File::kWrite));
    if (!file)
        return false;
    // Every section is serialized and written in one call, replacing the file's content.
    const std::string text = SYS::WriteOptionText(sections_);
    // A short write or a failing file flush keeps the store dirty, so a later Flush or the
    // destructor tries again.
    if (file->Write(text.data(), static_cast<uint32_t>(text.size())) != text.size() || !file->Flush())
        return false;
    dirty_ = false;
    return true;
}

void SYS_FileOptionHandle::EnumerateSections(SYS::OptionNameSignal& signal) const
{
    // Names are emitted in the iteration order of sections_.
    for (const auto& section : sections_)
        signal(section.first);
}

void SYS_FileOptionHandle::EnumerateKeys(SYS::OptionNameSignal& signal) const
{
    for (const auto& entry : *current_)
        signal(entry.first);
}

int SYS_FileOptionHandle::RemoveKey(const std::string& key)
{
    // Returns 1 when the key existed in the current section and 0 otherwise.
    return current_->erase(key) != 0 ? 1 : 0;
}

bool SYS_FileOptionHandle::Parse(const char* begin, const char* end, std::string& lastValue)
{
    // lastValue goes to the parser so that Open can name the last value reached when parsing
    // fails.
    return SYS::ParseOptionText(begin, end, sections_, lastValue);
}

SYS_OptionHandle* SYS_FileOptionHandler::Open(const std::string& path, uint32_t mode)
{
    // Modes above kOptionCreate, or no current file system, give no store.
    if (mode > SYS::kOptionCreate || !SYS::CurrentFileSystem)
        return nullptr;
    if (mode == SYS::kOptionReadExisting && !SYS::FileExists(path))
        return nullptr;
    SYS_FileSystem& memFileSystem = *SYS::CurrentFileSystem->GetMemFileSystem();
    auto handle = std::make_unique<SYS_FileOptionHandle>(path);
    // In create mode the old file is never parsed. Marking the store dirty makes its first flush
    // replace the file even if nothing is written.
    if (mode == SYS::kOptionCreate)
    {
        // The file keeps its content until the new store is flushed whole: it is
        // only checked to be writable here.
        if (!std::unique_ptr<SYS_File>(SYS_FileSystem::OpenFile(memFileSystem, path, SYS_File::kReadWrite)))
            return nullptr;
        handle->MarkDirty();
        return handle.release();
    }
    // For kOptionReadIfPresent, a file that cannot be opened and does not exist leaves read true,
    // which gives an empty store.
    bool read = mode == SYS::kOptionReadIfPresent;
    std::string lastValue;
    if (const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(memFileSystem, path, SYS_File::kRead)); file)
    {
        // The buffer is sized from the reported file size, then shrunk to the number of bytes
        // actually read.
        std::string text(file->GetSize(), '\0');
        text.resize(file->Read(text.data(), static_cast<uint32_t>(text.size())));
        read = handle->Parse(text.data(), text.data() + text.size(), lastValue);
    }
    else if (SYS::FileExists(path))
        read = false; // a folder, a FIFO or an unreadable file is no empty store
    if (!read)
    {
        SYS::Report(SYS::Error, 0, "SYS_Option: File %s could not be read (last value read %s", path.c_str(),
                    lastValue.c_str());
        return nullptr;
    }
    // Leaves the unnamed section selected, creating it if it is missing.
    handle->SelectSection(std::string(), true);
    return handle.release();
}
