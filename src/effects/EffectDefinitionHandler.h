#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/Singleton.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class VFX_EffectDefinition;

// The loaded definitions by name (any case) with a use count each.
class SYS_ResourceHandler
{
public:
    struct Entry
    {
        VFX_EffectDefinition* definition = nullptr;
        int32_t useCount = 0;
    };
    using Load = std::function<VFX_EffectDefinition*(const std::string&)>;
    using Unload = std::function<void(VFX_EffectDefinition*)>;

    SYS_ResourceHandler() = default;
    ~SYS_ResourceHandler() { Clear(); }
    SYS_ResourceHandler(const SYS_ResourceHandler&) = delete;
    SYS_ResourceHandler& operator=(const SYS_ResourceHandler&) = delete;

    // Loads with a new definition and Load, unloads by deleting.
    bool Init(uint32_t capacity);
    bool IsInitialized() const { return bool(load); }
    // The name's definition with one more use; loaded on first use, null when that fails.
    VFX_EffectDefinition* Acquire(const std::string& name);
    // One use less; the entry goes with the last one. Reports a definition the table lacks.
    void Release(VFX_EffectDefinition* definition);
    // Unloads every definition.
    void Clear();

    const std::map<std::string, Entry, SYS::CaseInsensitiveLess>& GetEntries() const { return entries_; }

    Load load;
    Unload unload;

private:
    std::map<std::string, Entry, SYS::CaseInsensitiveLess> entries_;
};

namespace VFX
{
// Owns the effect definitions and the folders where effect files, their textures and
// their models are searched.
class EffectDefinitionHandler : public SYS::Singleton<EffectDefinitionHandler>
{
public:
    // Sets up the table and empties it at exit; false with empty folder lists on failure.
    bool Init(uint32_t capacity);

    // Each appends an existing folder; anything else is ignored.
    void AddEffectsDirectory(const std::string& path);
    void AddMapsDirectory(const std::string& path);
    void AddModelsDirectory(const std::string& path);

    // The definition of a name, taking one use of it; null for an empty name or a failed load.
    VFX_EffectDefinition* GetDefinition(const std::string& name);
    VFX_EffectDefinition* GetDefinitionByName(const char* name);
    void Release(VFX_EffectDefinition* definition) { table_.Release(definition); }
    // Stops and releases the playing instances of every loaded definition.
    void StopAllInstances();

    const std::vector<std::string>& GetEffectDirectories() const { return effectDirectories_; }
    const std::vector<std::string>& GetMapDirectories() const { return mapDirectories_; }
    const std::vector<std::string>& GetModelDirectories() const { return modelDirectories_; }
    SYS_ResourceHandler& GetTable() { return table_; }

private:
    SYS_ResourceHandler table_;
    // Dropped with the handler, which tests create more than once.
    boost::signals2::scoped_connection exitConnection_;
    std::vector<std::string> effectDirectories_;
    std::vector<std::string> mapDirectories_;
    std::vector<std::string> modelDirectories_;
};

// Brings up the definition handler and the effect handler; true.
bool Initialize();
} // namespace VFX
