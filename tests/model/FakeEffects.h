/*
 * Test doubles for the model layer's effect service and hot-point lookup. FakeEffects installs
 * itself as the models' effect service in its constructor and removes it in its destructor, so it
 * must outlive any model that plays effects through it. Play uses up a slot of the definition and
 * records an Element under a new id. Stop, Unlink and Release only mark that record, so tests read
 * the records to see what a model asked for. End fires an element's Ended signal by hand, and
 * FakeHotPoints owns the nodes it returns by name.
 */
#pragma once

#include "math/SPM/TNode.h"
#include "model/EffectPlayer.h"
#include "model/EffectService.h"

#include <map>
#include <memory>
#include <string>

// The effects layer's definitions stay opaque to the models; tests give them a
// number of instance slots.
class VFX_EffectDefinition
{
public:
    // Each Play takes one slot, and at zero Play refuses with -1, so a test can exhaust a
    // definition by setting this low.
    int Slots = 8;
};

namespace ZephTest
{
// Effect elements as records, installed as the models' effect service while it lives.
class FakeEffects : public MDL::EffectService
{
public:
    // Records what the service was asked for one played effect; nothing here is ever reset.
    struct Element
    {
        VFX_EffectDefinition* Definition = nullptr;
        SPM::TNode* Parent = nullptr;
        // Counts calls, so a repeated Stop shows as a value above one.
        int Stops = 0;
        bool Unlinked = false;
        bool Released = false;
        // Fires only through End, never on its own.
        EndedSignal Ended;
    };

    FakeEffects() { MDL::SetEffectService(this); }
    ~FakeEffects() override { MDL::SetEffectService(nullptr); }

    VFX_EffectDefinition* GetDefinitionByName(const std::string& name) override
    {
        const auto it = definitions.find(name);
        return it == definitions.end() ? nullptr : it->second.get();
    }
    VFX::EffectId Play(VFX_EffectDefinition* definition, SPM::TNode* parent) override
    {
        // The definition must be non-null, since it is dereferenced without a check.
        if (definition->Slots == 0)
            return -1;
        --definition->Slots;
        // Ids start at 0 and rise by one per successful Play; a refused Play does not use one, and
        // a Release does not free one.
        const auto id = static_cast<VFX::EffectId>(nextId++);
        elements[id].Definition = definition;
        elements[id].Parent = parent;
        return id;
    }
    boost::signals2::connection ConnectEffectEnded(VFX::EffectId id, const EndedSignal::slot_type& slot) override
    {
        const auto it = elements.find(id);
        // An unknown id gets an empty connection, which never fires.
        return it == elements.end() ? boost::signals2::connection() : it->second.Ended.connect(slot);
    }
    // Released elements stay in the map but are no longer found.
    bool Find(VFX::EffectId id) const override { return elements.count(id) > 0 && !elements.at(id).Released; }
    // at throws for an id never played, unlike Release, which ignores it.
    void Stop(VFX::EffectId id) override { ++elements.at(id).Stops; }
    void Unlink(VFX::EffectId id) override { elements.at(id).Unlinked = true; }
    void Release(VFX::EffectId id) override
    {
        if (elements.count(id))
            elements.at(id).Released = true;
    }

    // Defining a name again destroys the earlier definition, so pointers returned for it before no
    // longer point to a live object.
    VFX_EffectDefinition* Define(const std::string& name)
    {
        auto& slot = definitions[name];
        slot = std::make_unique<VFX_EffectDefinition>();
        return slot.get();
    }
    // The element's end as the effect handler's update emits it.
    void End(VFX::EffectId id) { elements.at(id).Ended(); }

    std::map<std::string, std::unique_ptr<VFX_EffectDefinition>> definitions;
    std::map<VFX::EffectId, Element> elements;
    int nextId = 0;
};

// A model's hot-point nodes by name.
class FakeHotPoints : public MDL::HotPointNodes
{
public:
    // An unknown hot point gives null.
    SPM::TNode* GetNode(const SYS::Symbol& hotPoint) const override
    {
        const auto it = nodes.find(hotPoint);
        return it == nodes.end() ? nullptr : it->second.get();
    }
    SPM::TNode* Add(const char* name)
    {
        auto& node = nodes[SYS::Symbol(name)];
        node = std::make_unique<SPM::TNode>();
        return node.get();
    }

    std::map<SYS::Symbol, std::unique_ptr<SPM::TNode>> nodes;
};
} // namespace ZephTest
