#pragma once

#include "core/SYS/OptionHandle.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

// Typed reads and writes in one section of one option store. Every read leaves
// the caller's default when the key is absent or its value cannot be read.
class SYS_Option
{
public:
    static constexpr uint32_t kTextCapacity = 512;

    SYS_Option();
    // Flushes pending writes.
    virtual ~SYS_Option();

    // Replaces the current store with the path's, opened through the current
    // option handler; mode 1 reads an existing file and never creates sections.
    bool Open(const std::string& path, uint32_t mode = SYS::kOptionReadExisting);

    // Enters a section; only a store opened for writing creates a missing one.
    bool SetSection(const std::string& name);
    // The name followed by the decimal index ("/MidColor" and 2 enter "/MidColor2").
    bool SetIndexedSection(const std::string& name, unsigned index);
    const std::string& GetSectionName() const { return sectionName_; }

    uint8_t GetByte(const std::string& key);
    int32_t GetInt(const std::string& key, int32_t defaultValue);
    float GetFloat(const std::string& key, float defaultValue);
    // Valid until the next call; a longer value is cut to the buffer.
    const char* GetCString(const std::string& key, const char* defaultValue);
    std::string GetString(const std::string& key, const std::string& defaultValue);
    bool GetBool(const std::string& key, bool defaultValue);
    // Four byte values, red, green, blue, alpha; false and unchanged when fewer.
    bool GetColor(const std::string& key, uint8_t (&rgba)[4]);
    // count floats; false and unchanged when the value holds fewer.
    bool GetVector(const std::string& key, float* values, uint32_t count);

    // False for an empty key or without a store.
    bool SetString(const std::string& key, const std::string& value);
    bool SetCString(const std::string& key, const char* value);
    bool SetInt(const std::string& key, int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetBool(const std::string& key, bool value);
    bool SetVector(const std::string& key, const float* values, uint32_t count);

    // The store itself, null until Open succeeds.
    SYS_OptionHandle* GetHandle() { return handle_.get(); }

private:
    bool Read(const std::string& key, uint32_t type, void* destination, uint32_t count);
    bool Write(const std::string& key, uint32_t type, const void* source, uint32_t count);

    std::unique_ptr<SYS_OptionHandle> handle_;
    uint32_t mode_ = SYS::kOptionReadExisting;
    std::string sectionName_;
    char text_[kTextCapacity];
};

// Reads every key of the option's current section as a vector of floats (such as
// a two-float vector) into an ordered map; keys whose value is too short are skipped.
template <class Vector> class SYS_OptionToStdMapReader
{
public:
    static_assert(std::is_trivially_copyable_v<Vector> && sizeof(Vector) % sizeof(float) == 0, "a vector of floats");
    static constexpr uint32_t kCount = sizeof(Vector) / sizeof(float);

    SYS_OptionToStdMapReader(SYS_Option& option, std::map<std::string, Vector>& values)
        : option_(option), values_(values)
    {
    }

    void Read()
    {
        SYS_OptionHandle* handle = option_.GetHandle();
        if (!handle)
            return;
        SYS::OptionNameSignal keys;
        keys.connect([this](const std::string& key) { (*this)(key); });
        handle->EnumerateKeys(keys);
    }

    void operator()(const std::string& key)
    {
        float floats[kCount];
        if (option_.GetVector(key, floats, kCount))
            std::memcpy(&values_[key], floats, sizeof floats);
    }

private:
    SYS_Option& option_;
    std::map<std::string, Vector>& values_;
};
