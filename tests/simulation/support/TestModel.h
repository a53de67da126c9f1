/*
 * Implements the model interface with little real behaviour. Its bounding box is twice the given
 * half size and is re-centred on the node's world position each time it is read. Rendering,
 * animation advance and keyword application are recorded as strings in calls, so tests can check
 * what the element asked of its model. Most other overrides do nothing or return null, zero or
 * empty values, and only the "Hand" node resolves. TestModelDef hands out models of one half size
 * and validity, named "Normal" unless renamed.
 */
#pragma once

#include "TestTraits.h"
#include "math/CLN/AABox.h"
#include "math/SPM/Mtx4.h"
#include "simulation/elements/Element.h"
#include "simulation/elements/Transform.h"
#include "simulation/models/AbstractModel.h"
#include "simulation/models/AbstractModelDef.h"

#include <string>
#include <vector>

namespace SimTest
{
// A model of the tests: a box volume, a node attached under the element's transform, and a
// record of the calls the element makes.
class TestModel : public LSD::AbstractModel<TestTraits>
{
public:
    // The full size is twice the half size, and the box is centred at the origin until it is first
    // read.
    TestModel(const SPM::V3d& halfSize, bool valid) : valid(valid) { box.Set(halfSize * 2.0f, SPM::V3d::GetZero()); }

    void SetAnimation(const MDL::ClipDescriptor&) override {}
    void SetAnimationByName(const SYS::Symbol&) override {}
    CLN::Volume_ABC* GetBoundingVolume() override
    {
        // The box follows the element's position.
        box.Set(box.GetSize(), node.GetWorldMatrix().pos);
        return &box;
    }
    void SetAnimationRatio(float) override {}
    void UpdateAnimation(float) override {}
    void SetAnimationTime(float) override {}
    // A plain render is recorded as a RenderWithColor call with every colour bit set.
    void Render() override { RenderWithColor(0xFFFFFFFFu); }
    void UpdateWorldMatrix() override {}
    void SetMatrix(const SPM::Mtx4& matrix) override { node.SetLocalMatrix(matrix); }
    const SPM::Mtx4& GetMatrix() const override { return node.GetLocalMatrix(); }
    bool IsValid() const override { return valid; }
    bool IsTransformed() const override { return false; }
    bool HasPhysic() const override { return false; }
    void SetHasPhysic(bool) override {}
    // Only "Hand" finds a node. Every other name gives null.
    SPM::TNode* GetNode(SYS::Symbol name) override { return name == SYS::Symbol("Hand") ? &hand : nullptr; }
    SPM::TNode* GetAddonNode(SYS::Symbol) override { return nullptr; }
    void RenderWithColor(std::uint32_t color) override { calls.push_back("RenderWithColor " + std::to_string(color)); }
    void RenderHighlight(std::uint32_t color) override { calls.push_back("RenderHighlight " + std::to_string(color)); }
    void RenderPhysic(std::uint32_t) override {}
    void CollidePhysic() override {}
    void ClearPhysicCollisions() override {}
    float GetMass() override { return 0.0f; }
    PHY::Element* GetPhysicElement() override { return nullptr; }
    PHY::Geoms::Geom* FindGeom(const std::string&) override { return nullptr; }
    void SetPhysicPos(const SPM::V3d&, bool) override {}
    void SetPhysicAngle(const SPM::V3d&, bool) override {}
    void SetPhysicMatrix(const SPM::Mtx4&, bool) override {}
    SPM::Mtx4 GetPhysicMatrix() override { return SPM::Mtx4::GetIdentity(); }
    void AdvanceAnimation(LSD::KeywordSetHolder&, LSD::AttributeHolder<TestTraits>&, LSD::AnimEventListener&,
                          std::uint32_t elapsed) override
    {
        calls.push_back("AdvanceAnimation " + std::to_string(elapsed));
    }
    void SetAnimationName(const std::string&) override {}
    float GetAnimDuration() override { return 0.0f; }
    float GetAnimTime() override { return 0.0f; }
    std::string GetCurrentClipName() override { return {}; }
    std::string DescribeAnimation() override { return {}; }
    void GetClipNames(std::vector<std::string>&) override {}
    bool ApplyKeywords(LSD::Element<TestTraits>&) override
    {
        calls.push_back("ApplyKeywords");
        // Returns false after recording the call.
        return false;
    }
    void PlayEffectOnHotPoint(VFX_EffectDefinition*, SYS::Symbol) override {}
    void StopEffectOnHotPoint(VFX_EffectDefinition*, SYS::Symbol) override {}
    void StopAllEffects() override {}
    void PlayEffectOnHotPointWithAddons(VFX_EffectDefinition*, SYS::Symbol) override {}
    void StopEffectOnHotPointWithAddons(VFX_EffectDefinition*, SYS::Symbol) override {}
    void StopAllEffectsWithAddons() override {}
    // Picking uses the same box, re-centred in the same way.
    CLN::Volume_ABC* GetPickingVolume() override { return GetBoundingVolume(); }
    LSD::AbstractAddon<TestTraits>* FindAddon(const std::string&) override { return nullptr; }
    void AttachTo(LSD::Transform* transform) override
    {
        // The node leaves any current parent before being added, so it never has two parents. A
        // null transform only detaches it.
        if (SPM::TNode* parent = node.GetParent())
            parent->RemoveChild(&node);
        if (transform)
            transform->AddChild(node);
    }
    MDL::Model* GetMDLModel() override { return nullptr; }
    AbstractModel* FindModelByName(const std::string&) override { return nullptr; }

    CLN::AABox box;
    SPM::TNode node;
    SPM::TNode hand;
    bool valid;
    // Render, highlight, animation-advance and keyword calls are appended here in the order they
    // are made.
    std::vector<std::string> calls;
};

// Makes test models of one half size.
class TestModelDef : public LSD::AbstractModelDef<TestTraits>
{
public:
    explicit TestModelDef(const SPM::V3d& halfSize, bool valid = true) : halfSize_(halfSize), valid_(valid) {}

    // Each call creates a new model, which the caller must own.
    LSD::AbstractModel<TestTraits>* CreateModel() override { return new TestModel(halfSize_, valid_); }
    const std::string& GetName() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }

private:
    SPM::V3d halfSize_;
    bool valid_;
    std::string name_ = "Normal";
};
} // namespace SimTest
