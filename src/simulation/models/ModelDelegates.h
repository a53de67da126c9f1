#pragma once

#include "simulation/animation/AlternativeMap.h"
#include "simulation/models/AbstractModel.h"

#include <functional>
#include <vector>

namespace LSD
{
template <class Traits> class ModelWithPhysicDef;

// A model that forwards the whole interface to an inner model, its delegate: nothing happens,
// and null, 0, false or an empty text is answered, without one. Physics operations reach a
// delegate only when it has physics.
template <class Traits> class ModelDelegate : public AbstractModel<Traits>
{
public:
    CLN::Volume_ABC* GetBoundingVolume() override;
    void UpdateAnimation(float dt) override;
    void SetMatrix(const SPM::Mtx4& matrix) override;
    bool IsTransformed() const override;
    bool HasPhysic() const override { return hasPhysic_; }
    // A rise is told to the holding model.
    void SetHasPhysic(bool hasPhysic) override;
    SPM::TNode* GetNode(SYS::Symbol name) override;
    SPM::TNode* GetAddonNode(SYS::Symbol name) override;
    void RenderWithColor(std::uint32_t color) override;
    void RenderHighlight(std::uint32_t color) override;
    void RenderPhysic(std::uint32_t color) override;
    void CollidePhysic() override;
    void ClearPhysicCollisions() override;
    float GetMass() override;
    PHY::Element* GetPhysicElement() override;
    PHY::Geoms::Geom* FindGeom(const std::string& name) override;
    void SetPhysicPos(const SPM::V3d& position, bool relative) override;
    void SetPhysicAngle(const SPM::V3d& angles, bool relative) override;
    void SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative) override;
    SPM::Mtx4 GetPhysicMatrix() override;
    void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes, AnimEventListener& listener,
                          std::uint32_t elapsedMilliseconds) override;
    void SetAnimationName(const std::string& name) override;
    float GetAnimDuration() override;
    float GetAnimTime() override;
    std::string GetCurrentClipName() override;
    std::string DescribeAnimation() override;
    void GetClipNames(std::vector<std::string>& names) override;
    bool ApplyKeywords(Element<Traits>& element) override;
    void PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopAllEffects() override;
    void PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopAllEffectsWithAddons() override;
    CLN::Volume_ABC* GetPickingVolume() override;
    AbstractAddon<Traits>* FindAddon(const std::string& elementName) override;
    void AttachTo(Transform* transform) override;
    MDL::Model* GetMDLModel() override;
    AbstractModel<Traits>* FindModelByName(const std::string& name) override;

    virtual AbstractModel<Traits>* GetDelegate() const = 0;

protected:
    // The delegate when it has physics, else null.
    AbstractModel<Traits>* PhysicDelegate() const;

private:
    bool hasPhysic_ = false;
};

// Alternative models keyed by the keywords of their names; the element's keywords choose the one
// shown, the "Normal" one when none matches. The union owns its alternatives.
template <class Traits> class ModelUnion : public ModelDelegate<Traits>
{
public:
    ModelUnion() = default;
    ~ModelUnion() override;

    bool IsValid() const override;
    void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes, AnimEventListener& listener,
                          std::uint32_t elapsedMilliseconds) override;
    std::string DescribeAnimation() override;
    // True when another alternative was chosen or the chosen one changed its structure.
    bool ApplyKeywords(Element<Traits>& element) override;
    void PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    // The "Normal" alternative's, whatever is shown.
    CLN::Volume_ABC* GetPickingVolume() override;
    // Every alternative hangs under the transform, so that a switch needs no new attachment.
    void AttachTo(Transform* transform) override;
    AbstractModel<Traits>* GetDelegate() const override { return current_; }

    // A later alternative of equal keywords replaces the earlier one, which is never shown again
    // but stays owned.
    void AddAlternative(const std::string& name, AbstractModel<Traits>* model);
    void SetDefault(AbstractModel<Traits>* model) { alternatives_.defaultValue = model; }

private:
    AlternativeMap<AbstractModel<Traits>*> alternatives_;
    std::vector<AbstractModel<Traits>*> replaced_;
    AbstractModel<Traits>* current_ = nullptr;
};

// An inner model with a rigid-body physics element beside it; it owns both.
template <class Traits> class ModelWithPhysic : public ModelDelegate<Traits>
{
public:
    ModelWithPhysic(ModelWithPhysicDef<Traits>* definition, AbstractModel<Traits>* inner, PHY::Element* physics);
    ~ModelWithPhysic() override;

    bool IsValid() const override;
    bool HasPhysic() const override { return physics_ != nullptr; }
    void RenderPhysic(std::uint32_t color) override;
    void CollidePhysic() override;
    void ClearPhysicCollisions() override;
    float GetMass() override;
    PHY::Element* GetPhysicElement() override { return physics_; }
    // The outer element's geom before the inner model's.
    PHY::Geoms::Geom* FindGeom(const std::string& name) override;
    // With relative, the value is taken in the inner model's own frame.
    void SetPhysicPos(const SPM::V3d& position, bool relative) override;
    void SetPhysicAngle(const SPM::V3d& angles, bool relative) override;
    void SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative) override;
    SPM::Mtx4 GetPhysicMatrix() override;
    AbstractModel<Traits>* GetDelegate() const override { return inner_; }

    ModelWithPhysicDef<Traits>* GetDefinition() const { return definition_; }

private:
    // The inner model when it has physics, after the outer element was placed.
    void ForwardToInner(const std::function<void(AbstractModel<Traits>&)>& operation);

    ModelWithPhysicDef<Traits>* definition_;
    AbstractModel<Traits>* inner_;
    PHY::Element* physics_;
};
} // namespace LSD
