#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <string>

// Loaded by the visual effects, which sit above the models: opaque here.
class VFX_EffectDefinition;

namespace SPM
{
class TNode;
}

namespace VFX
{
// The id of a playing effect element; -1 is none.
using EffectId = std::int16_t;
} // namespace VFX

namespace MDL
{

// What the models use of the visual effects. The effects layer sits above the
// models, so it implements this and installs it with SetEffectService.
class EffectService
{
public:
    using EndedSignal = boost::signals2::signal<void()>;

    virtual ~EffectService() = default;

    // The definition of an effect name, loaded on first use; null when unknown.
    virtual VFX_EffectDefinition* GetDefinitionByName(const std::string& name) = 0;
    // Starts an element of the definition at the identity transform, its node
    // linked below parent when there is one; the element's id, -1 when none started.
    virtual VFX::EffectId Play(VFX_EffectDefinition* definition, SPM::TNode* parent) = 0;
    // Nothing is connected when no element has the id.
    virtual boost::signals2::connection ConnectEffectEnded(VFX::EffectId id, const EndedSignal::slot_type& slot) = 0;
    virtual bool Find(VFX::EffectId id) const = 0;
    // Lets the element's particles die out before it ends.
    virtual void Stop(VFX::EffectId id) = 0;
    // Unlinks the element's node from its parent.
    virtual void Unlink(VFX::EffectId id) = 0;
    // Ends the element at once and returns it to its pool.
    virtual void Release(VFX::EffectId id) = 0;
};

// Null until the effects are started.
EffectService* GetEffectService();
void SetEffectService(EffectService* service);

} // namespace MDL
