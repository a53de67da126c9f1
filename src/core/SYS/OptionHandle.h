#pragma once

#include "core/SYS/OptionFormat.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <string>

namespace SYS
{
// How a value's text converts to and from the program's types.
enum OptionType : uint32_t
{
    kOptionInt8 = 0,
    kOptionUInt8 = 1,
    kOptionInt16 = 2,
    kOptionUInt16 = 3,
    kOptionInt32 = 4, // also booleans: "TRUE" and "FALSE" in any case
    kOptionUInt32 = 5,
    kOptionFloat = 6,
    kOptionString = 7, // count: the destination's capacity, terminator included
    kOptionInt8Array = 8,
    kOptionUInt8Array = 9,
    kOptionInt16Array = 10,
    kOptionUInt16Array = 11,
    kOptionInt32Array = 12,
    kOptionUInt32Array = 13,
    kOptionFloatArray = 14,
    kOptionByteString = 15,
};

// How a store is opened.
enum OptionOpenMode : uint32_t
{
    kOptionReadIfPresent = 0, // a missing file gives an empty store
    kOptionReadExisting = 1,  // a missing file gives none
    kOptionCreate = 2,        // a new empty store, replacing the file at the flush
};

using OptionNameSignal = boost::signals2::signal<void(const std::string&)>;
} // namespace SYS

// One option store: named sections of key = value texts.
class SYS_OptionHandle
{
public:
    SYS_OptionHandle() = default;
    SYS_OptionHandle(const SYS_OptionHandle&) = delete;
    SYS_OptionHandle& operator=(const SYS_OptionHandle&) = delete;
    // Flushes pending writes.
    virtual ~SYS_OptionHandle() = default;

    virtual bool SelectSection(const std::string& name, bool create) = 0;
    virtual uint32_t GetSectionCount() const = 0;
    // In the current section, as are the key operations below.
    virtual uint32_t GetKeyCount() const = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual bool Read(const std::string& key, uint32_t type, void* destination, uint32_t count) const = 0;
    virtual bool Write(const std::string& key, uint32_t type, const void* source, uint32_t count) = 0;
    virtual bool Flush() = 0;
    // Emits each name in byte order.
    virtual void EnumerateSections(SYS::OptionNameSignal& signal) const = 0;
    virtual void EnumerateKeys(SYS::OptionNameSignal& signal) const = 0;
    virtual int RemoveKey(const std::string& key) = 0;
};

// Opens stores by path.
class SYS_OptionHandler
{
public:
    virtual ~SYS_OptionHandler() = default;
    // A new store owned by the caller, or null.
    virtual SYS_OptionHandle* Open(const std::string& path, uint32_t mode) = 0;
};

// A store read whole from an option file when opened and written whole, in the
// canonical layout, when flushed. Only writes make it dirty: a store that was only
// read is never rewritten.
class SYS_FileOptionHandle : public SYS_OptionHandle
{
public:
    explicit SYS_FileOptionHandle(std::string path);
    ~SYS_FileOptionHandle() override;

    bool SelectSection(const std::string& name, bool create) override;
    uint32_t GetSectionCount() const override { return static_cast<uint32_t>(sections_.size()); }
    uint32_t GetKeyCount() const override { return static_cast<uint32_t>(current_->size()); }
    bool HasKey(const std::string& key) const override { return current_->count(key) != 0; }
    bool Read(const std::string& key, uint32_t type, void* destination, uint32_t count) const override;
    bool Write(const std::string& key, uint32_t type, const void* source, uint32_t count) override;
    bool Flush() override;
    void EnumerateSections(SYS::OptionNameSignal& signal) const override;
    void EnumerateKeys(SYS::OptionNameSignal& signal) const override;
    int RemoveKey(const std::string& key) override;

    // Parses option text into the store; false on a malformed text.
    bool Parse(const char* begin, const char* end, std::string& lastValue);
    void MarkDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }

private:
    SYS::OptionSections sections_;
    SYS::OptionSection* current_;
    std::string path_;
    bool dirty_ = false;
};

class SYS_FileOptionHandler : public SYS_OptionHandler
{
public:
    SYS_OptionHandle* Open(const std::string& path, uint32_t mode) override;

    static SYS_FileOptionHandler instance;
};

namespace SYS
{
// The handler SYS_Option opens its stores with; the file handler unless changed.
extern SYS_OptionHandler* CurrentOptionHandler;
} // namespace SYS
