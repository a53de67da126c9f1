/*
 * Turns an effect name into a definition read from a ".vfa" file and lends out effect elements
 * that play it. Load finds the file in the effect directories or the data folder, then ReadFile
 * takes the "Version" and "Effect" sections and the component sections in a fixed kind order. Play
 * gives each play a slot: a slot's first play takes a new element from the effect handler and
 * keeps its id, and later plays restart that element by id. Elements count as users, so Unload
 * deletes the components only when no element still holds the definition.
 */
#include "effects/EffectDefinition.h"

#include "core/SYS/File.h"
#include "core/SYS/Option.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectElt.h"
#include "effects/EffectHandler.h"
#include "effects/EffectRecords.h"

#include <algorithm>
#include <boost/algorithm/string/predicate.hpp>

namespace VFX
{
namespace
{
// Absolute when it starts with a slash or backslash, has a colon as its second character ("C:fx"),
// or ends in a colon after more than three characters.
bool IsAbsoluteName(const std::string& name)
{
    return name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':') ||
           (name.size() > 3 && name.back() == ':');
}

// False when ".." climbs above the folder the name is taken in.
bool StaysInside(const std::string& name)
{
    // "a/../../b" drops below zero at its second ".." and fails, while "./x/.." ends at zero and
    // passes. Looping while begin is at most the size also checks the last element after the final
    // separator.
    int depth = 0;
    size_t begin = 0;
    while (begin <= name.size())
    {
        size_t end = name.find_first_of("/\\", begin);
        if (end == std::string::npos)
            end = name.size();
        const std::string element = name.substr(begin, end - begin);
        if (element == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (!element.empty() && element != ".")
            ++depth;
        begin = end + 1;
    }
    return true;
}

// Sets the version factor while a file reads and puts 1 back whatever the outcome.
class VersionScope
{
public:
    // ReadFile may lower the factor to one sixth; the destructor restores 1 on every return path,
    // failures included.
    explicit VersionScope(const std::string& path)
    {
        VersionFactor = 1.0f;
        SetReadingFile(path);
    }
    ~VersionScope()
    {
        VersionFactor = 1.0f;
        SetReadingFile(std::string());
    }
    VersionScope(const VersionScope&) = delete;
    VersionScope& operator=(const VersionScope&) = delete;
};
} // namespace

bool FindEffectFile(const std::string& name, std::string& path)
{
    // Set first, so that a failure reports the name that was tried.
    path = name;
    if (IsAbsoluteName(name) || !StaysInside(name))
        return false;
    // Names already holding "Bin/", "Src/" or "src/" are taken as they are, and others go under
    // "Src/": "fire.vfa" is looked for as "<directory>/Src/fire.vfa" in each effect directory, and
    // the first hit wins.
    const bool placed = name.find("Bin/") != std::string::npos || name.find("Src/") != std::string::npos ||
                        name.find("src/") != std::string::npos;
    const std::string relative = placed ? name : "Src/" + name;
    if (const EffectDefinitionHandler* handler = EffectDefinitionHandler::InstancePointer())
        for (const std::string& directory : handler->GetEffectDirectories())
        {
            const std::string candidate = directory + "/" + relative;
            if (SYS::FileExists(candidate))
            {
                path = candidate;
                return true;
            }
        }
    // The data folder is searched with the name itself, without the "Src/" prefix.
    std::string resolved;
    if (!SYS::ResolveDataPath(name, resolved) || !SYS::FileExists(resolved))
        return false;
    path = resolved;
    return true;
}
} // namespace VFX

VFX_EffectDefinition::VFX_EffectDefinition()
{
    // Every slot starts free (-1), and slotCount_ stays 0 until a load succeeds, so Play returns
    // null before then.
    std::fill(std::begin(ids_), std::end(ids_), VFX::EffectId(-1));
}

VFX_EffectDefinition::~VFX_EffectDefinition()
{
    Unload();
    for (VFX_ComponentDef_ABC* component : components_)
        delete component;
}

bool VFX_EffectDefinition::Load(const std::string& name)
{
    if (name.empty())
        return false;
    numFlows = numTrails = numFlowtrails = numBillboards = numModels = 0;
    if (name.size() > kMaxNameLength)
        return SYS::Fail(SYS::Error, 1, "Effect name of %zu characters is too long", name.size());
    std::string fileName = name;
    // Matched in any case: "fire" becomes "fire.vfa", while "Fire.VFA" is kept.
    if (!boost::algorithm::iends_with(fileName, ".vfa"))
        fileName += ".vfa";
    std::string path;
    if (!VFX::FindEffectFile(fileName, path))
        return SYS::Fail(SYS::Error, 1, "Could not find effect file %s", path.c_str());
    if (!ReadFile(path))
        return false;
    ResetInstances();
    return true;
}

bool VFX_EffectDefinition::ReadFile(const std::string& path)
{
    VFX::VersionScope scope(path);
    if (path.empty() || !SYS::FileExists(path))
        return SYS::Fail(SYS::Error, 1, "Could not find effect file %s", path.c_str());
    SYS_Option option;
    if (!option.Open(path, SYS::kOptionReadExisting))
        return SYS::Fail(SYS::Error, 1, "Could not read effect file %s", path.c_str());
    if (option.SetSection("Version"))
    {
        const int32_t major = option.GetInt("major", 0);
        const int32_t minor = option.GetInt("minor", 0);
        // The low nibble comes from major and the high nibble from minor: major 2 and minor 1 give
        // 2 + 16 = 18. Only a Version section that packs to 0 switches the factor, and a file
        // without one keeps 1.
        version = uint8_t((major & 15) + (minor & 15) * 16);
        if (version == 0)
            VFX::VersionFactor = 1.0f / 6.0f;
    }
    if (option.SetSection("Effect"))
    {
        // Counts are truncated to a byte, so 300 reads as 44.
        numFlows = uint8_t(option.GetInt("numFlows", 0));
        numTrails = uint8_t(option.GetInt("numTrails", 0));
        numFlowtrails = uint8_t(option.GetInt("numFlowtrails", 0));
        numBillboards = uint8_t(option.GetInt("numBillboards", 0));
        numModels = uint8_t(option.GetInt("numModels", 0));
    }
    components_.reserve(components_.size() + numFlows + numTrails + numFlowtrails + numBillboards + numModels);
    // Kinds are read in this order, and the first failing component ends the read; components read
    // before it stay in the list.
    return ReadComponents<VFX_ModelDefinition>(option, numModels, "Could not read model component %d") &&
           ReadComponents<VFX_FlowDefinition>(option, numFlows, "Could not read flow component %d") &&
           ReadComponents<VFX_TrailDefinition>(option, numTrails, "Could not read trail component %d") &&
           ReadComponents<VFX_FlowTrailDefinition>(option, numFlowtrails, "Could not read flowtrail component %d") &&
           ReadComponents<VFX_BillboardDefinition>(option, numBillboards, "Could not read billboard component %d");
}

template <class Definition>
bool VFX_EffectDefinition::ReadComponents(SYS_Option& option, uint8_t count, const char* message)
{
    // The index counts within one kind, from 0 to count - 1, and is what Read receives.
    for (int32_t index = 0; index < count; ++index)
    {
        auto* component = new Definition;
        if (!component->Read(option, index))
        {
            delete component;
            SYS::Report(SYS::Error, 1, message, index);
            return false;
        }
        components_.push_back(component);
    }
    return true;
}

bool VFX_EffectDefinition::Write(SYS_Option& option) const
{
    // Each kind keeps its own running index, so every kind is written numbered from 0 in list
    // order; the first failing write stops the whole write.
    int32_t indices[6] = {};
    for (const VFX_ComponentDef_ABC* component : components_)
        if (!component->Write(option, indices[component->kind]++))
            return false;
    return true;
}

void VFX_EffectDefinition::ResetInstances()
{
    playing_.reset();
    std::fill(std::begin(ids_), std::end(ids_), VFX::EffectId(-1));
    slotCount_ = kInstanceSlots;
}

int32_t VFX_EffectDefinition::FindSlot(VFX::EffectId id) const
{
    for (uint32_t slot = 0; slot < slotCount_; ++slot)
        if (ids_[slot] == id)
            return int32_t(slot);
    return -1;
}

VFX_EffectElt* VFX_EffectDefinition::Play(const SPM::Mtx4* transform)
{
    uint32_t slot = 0;
    // Takes the first slot whose playing flag is clear, whether or not it still holds an id.
    while (slot < slotCount_ && playing_[slot])
        ++slot;
    if (slot >= slotCount_)
        return nullptr;
    VFX_EffectHandler& handler = VFX_EffectHandler::Get();
    VFX_EffectElt* element = nullptr;
    // A free slot gets a new element from the handler; its id is assigned only after Init succeeds
    // and then stays with the slot.
    if (ids_[slot] == -1)
    {
        element = handler.AcquireElement();
        if (!element)
            return nullptr;
        // An id left from the element's last play must not clear another slot when Init fails.
        element->id = -1;
        if (!element->Init(this, nullptr, 0, nullptr, 0, transform))
        {
            handler.ReleaseElement(element);
            return nullptr;
        }
        element->id = handler.TakeNextId();
        element->Start(transform);
        ids_[slot] = element->id;
    }
    else
    {
        element = handler.FindEffect(ids_[slot]);
        if (!element)
            return nullptr;
        element->Start(transform);
    }
    playing_[slot] = true;
    // Set after Init, which clears it, so that Update stops this element once its components
    // finish; callbacks from an earlier play are dropped.
    element->flags |= VFX_EffectElt::kFromDefinition;
    element->ClearCallbacks();
    return element;
}

void VFX_EffectDefinition::StopAllInstances()
{
    VFX_EffectHandler* handler = VFX_EffectHandler::InstancePointer();
    for (uint32_t slot = 0; slot < slotCount_; ++slot)
    {
        const VFX::EffectId id = ids_[slot];
        // Free slots are skipped, and all slots are skipped when no effect handler exists; the ids
        // stay in their slots here.
        if (id == -1 || !handler)
            continue;
        handler->StopEffect(id, true);
        handler->ReleaseEffect(id);
    }
}

bool VFX_EffectDefinition::Unload()
{
    StopAllInstances();
    playing_.reset();
    std::fill(std::begin(ids_), std::end(ids_), VFX::EffectId(-1));
    if (users_ > 0)
        return false;
    for (VFX_ComponentDef_ABC* component : components_)
        delete component;
    components_.clear();
    numFlows = numTrails = numFlowtrails = numBillboards = numModels = 0;
    return true;
}

void VFX_EffectDefinition::EndInstance(VFX::EffectId id)
{
    // Called from EndStop; keeping the id lets the next Play restart the same element.
    if (const int32_t slot = FindSlot(id); slot >= 0)
        playing_[size_t(slot)] = false;
}

void VFX_EffectDefinition::ForgetInstance(VFX::EffectId id)
{
    if (const int32_t slot = FindSlot(id); slot >= 0)
    {
        playing_[size_t(slot)] = false;
        ids_[slot] = -1;
    }
}

void VFX_EffectDefinition::RemoveUser()
{
    // Deletes only once DeleteWithLastUser has been set, and callers must not touch the definition
    // after this call.
    if (users_ > 0 && --users_ == 0 && deleteWithLastUser_)
        delete this;
}
