#pragma once

#include "simulation/animation/AnimSequence.h"
#include "simulation/models/AbstractModel.h"

namespace LSD
{
template <class Traits> class ModelDef;
template <class Traits> class ModelBlendedDef;

// One model of the model library, animated by its element's keywords: the sequence chosen for
// them plays its start clip, then its loop, and its end clip when other keywords want another
// sequence; a change of keywords never cuts an end clip short.
template <class Traits> class Model : public AbstractModel<Traits>
{
public:
    // Without a ready model, the definition's model is loaded by its name.
    Model(ModelDef<Traits>* definition, MDL::Model* ready = nullptr);
    ~Model() override;

    CLN::Volume_ABC* GetBoundingVolume() override;
    void SetMatrix(const SPM::Mtx4& matrix) override;
    bool IsValid() const override { return mdlModel_ != nullptr; }
    bool IsTransformed() const override;
    SPM::TNode* GetNode(SYS::Symbol name) override;
    SPM::TNode* GetAddonNode(SYS::Symbol name) override { return GetNode(name); }
    void RenderWithColor(std::uint32_t color) override;
    void RenderHighlight(std::uint32_t color) override;
    void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes, AnimEventListener& listener,
                          std::uint32_t elapsedMilliseconds) override;
    void SetAnimationName(const std::string& name) override;
    float GetAnimDuration() override;
    float GetAnimTime() override;
    std::string GetCurrentClipName() override;
    std::string DescribeAnimation() override;
    void GetClipNames(std::vector<std::string>& names) override;
    // The shading the keywords choose; never a change of structure.
    bool ApplyKeywords(Element<Traits>& element) override;
    void PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopAllEffects() override;
    void PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopAllEffectsWithAddons() override;
    CLN::Volume_ABC* GetPickingVolume() override { return GetBoundingVolume(); }
    MDL::Model* GetMDLModel() override { return mdlModel_; }

    std::uint32_t GetAnimationClock() const { return clock_; }
    int GetPhase() const { return phase_; }
    const AnimSequence<Traits>& GetCurrentSequence() const { return sequence_; }

private:
    // The phase's descriptor (the loop's weights updated first) applied, then the clock's time.
    void PlayPhase(AttributeHolder<Traits>& attributes);
    void SetClockTime();
    // The animation step of a model with several clips.
    void StepSequence(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes, AnimEventListener& listener);

    ModelDef<Traits>* definition_;
    MDL::Model* mdlModel_ = nullptr;
    std::uint32_t clock_ = 0;
    AnimSequence<Traits> sequence_;
    int phase_ = 1;
    SYS::Symbol shading_;
};

// A model of a blended definition: the element's "ModelBlendingFactor" weighs mesh 0 against
// the others.
template <class Traits> class ModelBlended : public Model<Traits>
{
public:
    ModelBlended(ModelBlendedDef<Traits>* definition, MDL::Model* ready);

    bool ApplyKeywords(Element<Traits>& element) override;
};

// An element that shows nothing.
template <class Traits> class NullModel : public AbstractModel<Traits>
{
public:
    CLN::Volume_ABC* GetBoundingVolume() override { return nullptr; }
    void SetMatrix(const SPM::Mtx4& /*matrix*/) override {}
    void SetAnimationRatio(float /*ratio*/) override {}
    void SetAnimationTime(float /*t*/) override {}
    void UpdateWorldMatrix() override {}
    bool IsValid() const override { return false; }
    bool IsTransformed() const override { return false; }
    SPM::TNode* GetNode(SYS::Symbol /*name*/) override { return nullptr; }
    SPM::TNode* GetAddonNode(SYS::Symbol /*name*/) override { return nullptr; }
    void RenderWithColor(std::uint32_t /*color*/) override {}
    void RenderHighlight(std::uint32_t /*color*/) override {}
    void AdvanceAnimation(KeywordSetHolder&, AttributeHolder<Traits>&, AnimEventListener&, std::uint32_t) override {}
    void SetAnimationName(const std::string& /*name*/) override {}
    float GetAnimDuration() override { return 0.0f; }
    float GetAnimTime() override { return 0.0f; }
    std::string GetCurrentClipName() override { return std::string(); }
    void GetClipNames(std::vector<std::string>& /*names*/) override {}
    bool ApplyKeywords(Element<Traits>& /*element*/) override { return false; }
    CLN::Volume_ABC* GetPickingVolume() override { return nullptr; }
    MDL::Model* GetMDLModel() override { return nullptr; }
};
} // namespace LSD
