#pragma once

#include "core/SYS/Symbol.h"
#include "model/EffectService.h"

#include <boost/signals2/trackable.hpp>
#include <functional>
#include <map>
#include <utility>

namespace MDL
{

// Where the effect player finds the node of a hot point: its model.
class HotPointNodes
{
public:
    // Null when there is no such node.
    virtual SPM::TNode* GetNode(const SYS::Symbol& hotPoint) const = 0;

protected:
    ~HotPointNodes() = default;
};

// Starts visual effects on its model's hot points and stops them again. An
// effect is known by its (definition, hot point) pair. Connections made to it
// end when it is destroyed.
class EffectPlayer : public boost::signals2::trackable
{
public:
    using Pair = std::pair<VFX_EffectDefinition*, SYS::Symbol>;
    struct PairOrder
    {
        bool operator()(const Pair& a, const Pair& b) const
        {
            if (a.first != b.first)
                return std::less<const VFX_EffectDefinition*>()(a.first, b.first);
            return a.second < b.second;
        }
    };
    using Effects = std::multimap<Pair, VFX::EffectId, PairOrder>;

    EffectPlayer() = default;
    EffectPlayer(const EffectPlayer&) = delete;
    EffectPlayer& operator=(const EffectPlayer&) = delete;
    // Releases every element it started.
    virtual ~EffectPlayer();

    void SetOwner(const HotPointNodes* owner) { owner_ = owner; }

    // Nothing when the pair already plays. A hot point without node plays unattached.
    void Play(VFX_EffectDefinition* definition, const SYS::Symbol& hotPoint);
    void StopOnHotPoint(VFX_EffectDefinition* definition, const SYS::Symbol& hotPoint);
    void StopAll();
    // The end of an effect asked to stop.
    void Stop(const Pair& pair, VFX::EffectId id);

    const Effects& GetPlaying() const { return playing_; }
    const Effects& GetStopping() const { return stopping_; }

private:
    // Stops the pair's elements, keeping them in stopping until they end.
    void MoveToStopping(const Pair& pair);

    Effects playing_;
    Effects stopping_;
    const HotPointNodes* owner_ = nullptr;
};

} // namespace MDL
