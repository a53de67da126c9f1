#pragma once

#include "model/EffectService.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class SYS_Option;
class VFX_ComponentDef_ABC;
class VFX_EffectElt;

namespace SPM
{
struct Mtx4;
}

// One loaded ".vfa" file, shared by every player of its name. Up to 256 instances
// play at once, each in a slot that keeps its element's id between plays.
class VFX_EffectDefinition
{
public:
    static constexpr uint32_t kInstanceSlots = 256;
    // Names must fit the definition table's 260-character field.
    static constexpr size_t kMaxNameLength = 259;

    VFX_EffectDefinition();
    // Unloads; when elements still play it, the last of them deletes it.
    virtual ~VFX_EffectDefinition();
    VFX_EffectDefinition(const VFX_EffectDefinition&) = delete;
    VFX_EffectDefinition& operator=(const VFX_EffectDefinition&) = delete;

    // Resolves the effect name to a file inside the effect directories and reads it.
    bool Load(const std::string& name);
    // Reads one effect file; reports and fails for a missing or unreadable one.
    bool ReadFile(const std::string& path);
    // Writes the component sections (never "Version" nor "Effect").
    bool Write(SYS_Option& option) const;

    // An element of the first slot not playing, started at the transform; null when
    // every slot plays or the pool is empty.
    VFX_EffectElt* Play(const SPM::Mtx4* transform);
    void StopAllInstances();
    // False while a playing element still uses the definition.
    bool Unload();

    // The slot of an id stops playing but keeps the id, so the element may be restarted.
    void EndInstance(VFX::EffectId id);
    // The slot of an id forgets it.
    void ForgetInstance(VFX::EffectId id);
    bool IsInstancePlaying(uint32_t slot) const { return slot < slotCount_ && playing_[slot]; }
    VFX::EffectId GetInstanceId(uint32_t slot) const { return slot < kInstanceSlots ? ids_[slot] : -1; }
    uint32_t GetSlotCount() const { return slotCount_; }

    // Elements that took the definition in Init and have not finished.
    void AddUser() { ++users_; }
    // Deletes a definition that already left the table with its last user.
    void RemoveUser();
    // Set once the table dropped it while elements still played it.
    void DeleteWithLastUser() { deleteWithLastUser_ = true; }
    uint32_t GetUserCount() const { return users_; }

    const std::vector<VFX_ComponentDef_ABC*>& GetComponents() const { return components_; }
    uint8_t numFlows = 0;
    uint8_t numTrails = 0;
    uint8_t numFlowtrails = 0;
    uint8_t numBillboards = 0;
    uint8_t numModels = 0;
    uint8_t version = 0;

private:
    void ResetInstances();
    int32_t FindSlot(VFX::EffectId id) const;
    template <class Definition> bool ReadComponents(SYS_Option& option, uint8_t count, const char* message);

    std::bitset<kInstanceSlots> playing_;
    VFX::EffectId ids_[kInstanceSlots];
    uint32_t slotCount_ = 0;
    std::vector<VFX_ComponentDef_ABC*> components_;
    uint32_t users_ = 0;
    bool deleteWithLastUser_ = false;
};

namespace VFX
{
// The file an effect name stands for: inside an effect directory, else inside the data
// folder; false with the name tried when none exists or the name would leave them.
bool FindEffectFile(const std::string& name, std::string& path);
} // namespace VFX
