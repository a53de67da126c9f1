/*
 * Keeps the loaded effect definitions by case-insensitive name, each with a use count, together
 * with the folders where effects, textures and models are looked for. GetDefinition checks the
 * name, lends the map folders to the texture handler for the length of the load, and takes a use
 * from the table, which loads a definition on its first use. Release gives the use back; the last
 * one erases the entry and unloads the definition, deleting it at once or, while elements still
 * play it, along with the last of them.
 */
#include "effects/EffectDefinitionHandler.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "display/TextureHandler.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectHandler.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>

namespace
{
bool IsDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    // The error_code overload turns a failure into false instead of an exception.
    boost::system::error_code error;
    return boost::filesystem::is_directory(SYS::ResolvePath(path), error);
}

void AddIfDirectory(std::vector<std::string>& list, const std::string& path)
{
    if (IsDirectory(path))
        list.push_back(path);
}

// The effect textures are searched in the map folders while a definition loads; the
// texture handler's list is left as it was found.
class ScopedMapDirectories
{
public:
    explicit ScopedMapDirectories(const std::vector<std::string>& directories)
        : handler_(DPY::TextureHandler::InstancePointer())
    {
        // Without a texture handler nothing is added, so the destructor has nothing to remove.
        if (!handler_)
            return;
        for (const std::string& directory : directories)
        {
            const std::string normalized = DPY::TextureHandler::NormalizePath(directory);
            const std::vector<std::string>& present = handler_->Directories();
            // Missing folders and folders the handler already lists are skipped, so only the
            // folders added here are taken out again.
            if (!IsDirectory(normalized) || std::find(present.begin(), present.end(), normalized) != present.end())
                continue;
            handler_->AddDirectory(normalized);
            added_.push_back(normalized);
        }
    }
    ~ScopedMapDirectories()
    {
        for (const std::string& directory : added_)
            handler_->RemoveDirectory(directory);
    }
    ScopedMapDirectories(const ScopedMapDirectories&) = delete;
    ScopedMapDirectories& operator=(const ScopedMapDirectories&) = delete;

private:
    DPY::TextureHandler* handler_;
    std::vector<std::string> added_;
};
} // namespace

bool SYS_ResourceHandler::Init(uint32_t)
{
    // The capacity is not used; the two lambdas serve as the table's load and unload.
    entries_.clear();
    load = [](const std::string& name) -> VFX_EffectDefinition*
    {
        auto* definition = new VFX_EffectDefinition;
        if (definition->Load(name))
            return definition;
        delete definition;
        return nullptr;
    };
    unload = [](VFX_EffectDefinition* definition)
    {
        if (!definition)
            return;
        // Elements still playing it keep it until the last one finishes.
        if (definition->Unload())
            delete definition;
        else
            definition->DeleteWithLastUser();
    };
    return true;
}

VFX_EffectDefinition* SYS_ResourceHandler::Acquire(const std::string& name)
{
    if (!load)
        return nullptr;
    auto found = entries_.find(name);
    if (found == entries_.end())
    {
        VFX_EffectDefinition* definition = load(name);
        if (!definition)
            return nullptr;
        // A failed load is not stored and is tried again on the next request; a new entry starts
        // at 0 and leaves here with a count of 1.
        found = entries_.emplace(name, Entry{definition, 0}).first;
    }
    ++found->second.useCount;
    return found->second.definition;
}

void SYS_ResourceHandler::Release(VFX_EffectDefinition* definition)
{
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
    {
        if (entry->second.definition != definition)
            continue;
        if (--entry->second.useCount <= 0)
        {
            // Erased before unloading, so the table never holds a deleted definition.
            entries_.erase(entry);
            if (unload)
                unload(definition);
        }
        return;
    }
    SYS::Report(SYS::Error, 0, "Resource no found");
}

void SYS_ResourceHandler::Clear()
{
    // Moved out first so that the table is empty while definitions unload; use counts are ignored.
    auto entries = std::move(entries_);
    entries_.clear();
    if (unload)
        for (auto& entry : entries)
            unload(entry.second.definition);
}

namespace VFX
{
bool EffectDefinitionHandler::Init(uint32_t capacity)
{
    // A second call keeps the first setup.
    if (table_.IsInitialized())
        return true;
    if (!table_.Init(capacity))
    {
        effectDirectories_.clear();
        mapDirectories_.clear();
        modelDirectories_.clear();
        return false;
    }
    exitConnection_ = SYS::ConnectOnExit([this] { table_.Clear(); });
    return true;
}

void EffectDefinitionHandler::AddEffectsDirectory(const std::string& path)
{
    AddIfDirectory(effectDirectories_, path);
}

void EffectDefinitionHandler::AddMapsDirectory(const std::string& path)
{
    AddIfDirectory(mapDirectories_, path);
}

void EffectDefinitionHandler::AddModelsDirectory(const std::string& path)
{
    AddIfDirectory(modelDirectories_, path);
}

VFX_EffectDefinition* EffectDefinitionHandler::GetDefinition(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (name.size() > VFX_EffectDefinition::kMaxNameLength)
    {
        SYS::Report(SYS::Error, 1, "Effect name of %zu characters is too long", name.size());
        return nullptr;
    }
    // Lives until Acquire returns, so only the load of a new definition sees the map folders.
    ScopedMapDirectories maps(mapDirectories_);
    return table_.Acquire(name);
}

VFX_EffectDefinition* EffectDefinitionHandler::GetDefinitionByName(const char* name)
{
    return name ? GetDefinition(name) : nullptr;
}

void EffectDefinitionHandler::StopAllInstances()
{
    for (const auto& entry : table_.GetEntries())
        entry.second.definition->StopAllInstances();
}

bool Initialize()
{
    // The definition handler is created before the effect handler.
    EffectDefinitionHandler::Instance();
    VFX_EffectHandler::Instance();
    return true;
}
} // namespace VFX
