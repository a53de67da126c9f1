#pragma once

#include "display/Driver.h"
#include "model/ModelBlended.h"
#include "model/ModelManager.h"
#include "simulation/animation/AnimSequence.inl"
#include "simulation/control/Parameters.h"
#include "simulation/models/AbstractModel.h"
#include "simulation/models/ModelDefs.h"
#include "simulation/models/Models.h"

#include <algorithm>

namespace LSD
{
template <class Traits>
Model<Traits>::Model(ModelDef<Traits>* definition, MDL::Model* ready) : definition_(definition), mdlModel_(ready)
{
    if (mdlModel_ || !definition_)
        return;
    if (MDL::ModelManager* manager = MDL::ModelManager::InstancePointer())
        mdlModel_ = manager->CreateModel(definition_->loadedName, definition_->multifile);
    if (mdlModel_)
        mdlModel_->SetModelSpaceBlending(definition_->oldTransition);
}

template <class Traits> Model<Traits>::~Model()
{
    delete mdlModel_;
}

template <class Traits> CLN::Volume_ABC* Model<Traits>::GetBoundingVolume()
{
    return mdlModel_ ? mdlModel_->GetBoundingVolume() : nullptr;
}

template <class Traits> void Model<Traits>::SetMatrix(const SPM::Mtx4& matrix)
{
    if (mdlModel_)
        mdlModel_->SetMatrix(matrix);
}

template <class Traits> bool Model<Traits>::IsTransformed() const
{
    return mdlModel_ && mdlModel_->GetMatrix() != SPM::Mtx4::GetIdentity();
}

template <class Traits> SPM::TNode* Model<Traits>::GetNode(SYS::Symbol name)
{
    return mdlModel_ ? mdlModel_->GetNode(name) : nullptr;
}

template <class Traits> void Model<Traits>::RenderWithColor(std::uint32_t color)
{
    if (!mdlModel_)
        return;
    mdlModel_->GetBody().ConstColor = static_cast<int32_t>(color);
    mdlModel_->Render();
}

template <class Traits> void Model<Traits>::RenderHighlight(std::uint32_t color)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!mdlModel_ || !driver)
        return;
    driver->SetDepthBiasUnits(-1);
    const int32_t savedSource = driver->sourceBlend, savedDestination = driver->destinationBlend;
    if (savedSource != DPY::kBlendOne || savedDestination != DPY::kBlendOne)
    {
        driver->sourceBlend = DPY::kBlendOne;
        driver->destinationBlend = DPY::kBlendOne;
        driver->ApplyBlend();
    }
    RenderWithColor(color);
    driver->SetDepthBiasUnits(0);
    const bool validSaved = savedSource >= 0 && savedSource < 10 && savedDestination >= 0 && savedDestination < 10;
    if (validSaved && (savedSource != driver->sourceBlend || savedDestination != driver->destinationBlend))
    {
        driver->sourceBlend = savedSource;
        driver->destinationBlend = savedDestination;
        driver->ApplyBlend();
    }
}

template <class Traits> void Model<Traits>::SetClockTime()
{
    mdlModel_->SetAnimationTime(float(clock_) / 1000.0f);
}

template <class Traits>
void Model<Traits>::AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                     AnimEventListener& listener, std::uint32_t elapsedMilliseconds)
{
    if (!mdlModel_)
        return;
    const MDL::ModelDef* mdlDefinition = mdlModel_->GetDefinition();
    const size_t clips = mdlDefinition ? mdlDefinition->Animation.size() : 0;
    const Parameters* parameters = Parameters::InstancePointer();
    if (clips == 0)
        SetClockTime();
    else if (clips == 1 || (parameters && parameters->isAnimEngineDisabled.IsTrue()))
    {
        // Posed one step behind: the time is set before the clock moves.
        SetClockTime();
        clock_ += elapsedMilliseconds;
    }
    else
    {
        clock_ += elapsedMilliseconds;
        StepSequence(keywords, attributes, listener);
    }
}

template <class Traits>
void Model<Traits>::StepSequence(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                 AnimEventListener& listener)
{
    const bool upToDate = keywords.AreKeywordsUpToDate();
    const AnimSequence<Traits>& wanted = definition_->animations.Find(keywords.GetKeywords());
    const bool same = wanted.HasSameLoop(sequence_);
    const bool finished = mdlModel_->GetAnimationPlayer().IsClipFinished(float(clock_) / 1000.0f);
    if (!upToDate || same)
    {
        if (finished)
        {
            if (phase_ == 0)
                phase_ = 1;
            // Keywords back on a sequence whose end clip just finished start it again, rather
            // than replay its end clip for as long as they stay.
            else if (phase_ == 2)
                phase_ = sequence_.start ? 0 : 1;
            listener.OnAnimEvent();
        }
        if (sequence_.IsEmpty())
            SetClockTime();
        else
            PlayPhase(attributes);
        return;
    }
    if (!sequence_.IsEmpty())
    {
        if (phase_ == 2 && !finished)
        {
            PlayPhase(attributes);
            return;
        }
        if (phase_ != 2 && sequence_.end)
        {
            phase_ = 2;
            PlayPhase(attributes);
            return;
        }
    }
    else
        SetClockTime();
    if (phase_ == 2)
        listener.OnAnimEvent();
    sequence_ = wanted;
    phase_ = sequence_.start ? 0 : 1;
    PlayPhase(attributes);
}

template <class Traits> void Model<Traits>::PlayPhase(AttributeHolder<Traits>& attributes)
{
    MDL::ClipDescriptor* descriptor = phase_ == 0   ? sequence_.start.get()
                                      : phase_ == 2 ? sequence_.end.get()
                                                    : sequence_.loop.get();
    if (phase_ == 1 && sequence_.weightUpdater && descriptor)
        sequence_.weightUpdater(attributes, *descriptor);
    if (descriptor)
        mdlModel_->SetAnimation(*descriptor);
    SetClockTime();
}

template <class Traits> void Model<Traits>::SetAnimationName(const std::string& name)
{
    if (mdlModel_)
        mdlModel_->SetAnimationByName(SYS::Symbol(name));
}

template <class Traits> float Model<Traits>::GetAnimDuration()
{
    return mdlModel_ ? mdlModel_->GetAnimationDuration() : 0.0f;
}

template <class Traits> float Model<Traits>::GetAnimTime()
{
    return mdlModel_ ? mdlModel_->GetAnimationPlayer().Time : 0.0f;
}

template <class Traits> std::string Model<Traits>::GetCurrentClipName()
{
    return mdlModel_ ? mdlModel_->GetCurrentClipName().GetString() : std::string();
}

template <class Traits> std::string Model<Traits>::DescribeAnimation()
{
    return mdlModel_ ? sequence_.ToString(phase_) : std::string();
}

template <class Traits> void Model<Traits>::GetClipNames(std::vector<std::string>& names)
{
    if (!mdlModel_)
        return;
    names.clear();
    if (const MDL::ModelDef* mdlDefinition = mdlModel_->GetDefinition())
        for (const auto& [name, clip] : mdlDefinition->Animation)
            names.push_back(name.GetString());
}

template <class Traits> bool Model<Traits>::ApplyKeywords(Element<Traits>& element)
{
    if (!mdlModel_)
        return false;
    const SYS::Symbol shading = definition_->shadings.Find(element.GetKeywords());
    if (shading != shading_)
    {
        mdlModel_->SetShading(shading);
        shading_ = shading;
    }
    return false;
}

template <class Traits> void Model<Traits>::PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (mdlModel_)
        mdlModel_->GetEffectPlayer().Play(effect, hotPoint);
}

template <class Traits> void Model<Traits>::StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    if (mdlModel_)
        mdlModel_->GetEffectPlayer().StopOnHotPoint(effect, hotPoint);
}

template <class Traits> void Model<Traits>::StopAllEffects()
{
    if (mdlModel_)
        mdlModel_->GetEffectPlayer().StopAll();
}

template <class Traits>
void Model<Traits>::PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    PlayEffectOnHotPoint(effect, hotPoint);
}

template <class Traits>
void Model<Traits>::StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint)
{
    StopEffectOnHotPoint(effect, hotPoint);
}

template <class Traits> void Model<Traits>::StopAllEffectsWithAddons()
{
    StopAllEffects();
}

template <class Traits>
ModelBlended<Traits>::ModelBlended(ModelBlendedDef<Traits>* definition, MDL::Model* ready)
    : Model<Traits>(definition, ready)
{
}

template <class Traits> bool ModelBlended<Traits>::ApplyKeywords(Element<Traits>& element)
{
    static const SYS::Symbol kBlendingFactor("ModelBlendingFactor");
    const float weight = std::clamp(element.GetAttributeValue(kBlendingFactor), 0.0f, 1.0f);
    if (auto* blended = static_cast<MDL::ModelBlended*>(this->GetMDLModel()))
    {
        blended->SetWeight(0, weight);
        blended->SetBalancedWeight(1.0f - weight);
    }
    return Model<Traits>::ApplyKeywords(element);
}
} // namespace LSD
