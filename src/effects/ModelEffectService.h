#pragma once

#include "model/EffectService.h"

namespace VFX
{
// The models reach the effects through this: definitions by name, elements by id.
class ModelEffectService : public MDL::EffectService
{
public:
    static ModelEffectService& Get();

    VFX_EffectDefinition* GetDefinitionByName(const std::string& name) override;
    VFX::EffectId Play(VFX_EffectDefinition* definition, SPM::TNode* parent) override;
    boost::signals2::connection ConnectEffectEnded(VFX::EffectId id, const EndedSignal::slot_type& slot) override;
    bool Find(VFX::EffectId id) const override;
    void Stop(VFX::EffectId id) override;
    void Unlink(VFX::EffectId id) override;
    void Release(VFX::EffectId id) override;
};
} // namespace VFX
