/*
 * Wraps one option store opened through SYS::CurrentOptionHandler: typed getters and setters
 * funnel into the private Read and Write, which fail without a store, and the getters fall back to
 * their default on failure. Open must come before SetSection, and the mode given to Open decides
 * whether sections are created.
 */
#include "core/SYS/Option.h"

#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>
#include <cstring>

SYS_Option::SYS_Option()
{
    text_[0] = 0;
}

SYS_Option::~SYS_Option() = default;

bool SYS_Option::Open(const std::string& path, uint32_t mode)
{
    // Released first, so a failed open leaves no store and every later read and write fails.
    handle_.reset();
    if (SYS::CurrentOptionHandler)
        handle_.reset(SYS::CurrentOptionHandler->Open(path, mode));
    mode_ = mode;
    return handle_ != nullptr;
}

bool SYS_Option::SetSection(const std::string& name)
{
    // Only the low four bits of the mode are compared; the section name changes only on success.
    if (!handle_ || !handle_->SelectSection(name, (mode_ & 15) != SYS::kOptionReadExisting))
        return false;
    sectionName_ = name;
    return true;
}

bool SYS_Option::SetIndexedSection(const std::string& name, unsigned index)
{
    return SetSection(name + std::to_string(index));
}

bool SYS_Option::Read(const std::string& key, uint32_t type, void* destination, uint32_t count)
{
    return handle_ && handle_->Read(key, type, destination, count);
}

bool SYS_Option::Write(const std::string& key, uint32_t type, const void* source, uint32_t count)
{
    return handle_ && !key.empty() && handle_->Write(key, type, source, count);
}

uint8_t SYS_Option::GetByte(const std::string& key)
{
    uint8_t value = 0;
    Read(key, SYS::kOptionUInt8, &value, 1);
    return value;
}

int32_t SYS_Option::GetInt(const std::string& key, int32_t defaultValue)
{
    int32_t value = defaultValue;
    return Read(key, SYS::kOptionUInt32, &value, 4) ? value : defaultValue;
}

float SYS_Option::GetFloat(const std::string& key, float defaultValue)
{
    float value = defaultValue;
    return Read(key, SYS::kOptionFloat, &value, 1) ? value : defaultValue;
}

const char* SYS_Option::GetCString(const std::string& key, const char* defaultValue)
{
    if (!Read(key, SYS::kOptionString, text_, kTextCapacity))
    {
        // A null default gives an empty string, and a longer one is cut to 511 bytes; memmove
        // because the default may be text_ itself, returned by an earlier call.
        const size_t length = defaultValue ? std::min<size_t>(std::strlen(defaultValue), kTextCapacity - 1) : 0;
        std::memmove(text_, defaultValue ? defaultValue : "", length);
        text_[length] = 0;
    }
    return text_;
}

std::string SYS_Option::GetString(const std::string& key, const std::string& defaultValue)
{
    // The copy into a std::string outlives the next call, unlike GetCString's buffer.
    return GetCString(key, defaultValue.c_str());
}

bool SYS_Option::GetBool(const std::string& key, bool defaultValue)
{
    const std::string text = GetString(key, defaultValue ? "true" : "false");
    // Only "1" and "true" in any case read as true: "yes" or "0" give false.
    return text == "1" || boost::algorithm::iequals(text, "true");
}

bool SYS_Option::GetColor(const std::string& key, uint8_t (&rgba)[4])
{
    return Read(key, SYS::kOptionUInt8Array, rgba, 4);
}

bool SYS_Option::GetVector(const std::string& key, float* values, uint32_t count)
{
    return Read(key, SYS::kOptionFloatArray, values, count);
}

bool SYS_Option::SetString(const std::string& key, const std::string& value)
{
    return Write(key, SYS::kOptionString, value.c_str(), 0);
}

bool SYS_Option::SetCString(const std::string& key, const char* value)
{
    return value && Write(key, SYS::kOptionString, value, 0);
}

bool SYS_Option::SetInt(const std::string& key, int32_t value)
{
    return Write(key, SYS::kOptionInt32, &value, 1);
}

bool SYS_Option::SetFloat(const std::string& key, float value)
{
    return Write(key, SYS::kOptionFloat, &value, 1);
}

bool SYS_Option::SetBool(const std::string& key, bool value)
{
    // Stored as text, which GetBool reads back.
    return SetCString(key, value ? "true" : "false");
}

bool SYS_Option::SetVector(const std::string& key, const float* values, uint32_t count)
{
    return Write(key, SYS::kOptionFloatArray, values, count);
}
