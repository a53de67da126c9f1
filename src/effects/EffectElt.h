#pragma once

#include "math/CLN/Sphere.h"
#include "math/CLN/VolumeDesc.h"
#include "math/SPM/TNode.h"
#include "model/EffectService.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <list>
#include <memory>

class VFX_ComponentElt;
class VFX_EffectDefinition;

// One playing instance of an effect definition: its component elements under one
// transform node, its bounds and its end notification. Pooled by the effect handler.
class VFX_EffectElt
{
public:
    using Callback = void (*)(VFX_EffectElt*, uint32_t);
    using EndSignal = boost::signals2::signal<void()>;

    enum State : int32_t
    {
        kReady = 0,
        kPlaying = 1,
        kStopped = 2,
        kStopping = 3,
        kEnding = 4,
    };
    enum Flag : uint8_t
    {
        kSkipOutOfView = 1,
        kFromDefinition = 2,
        kRescaleRotation = 4,
    };
    static constexpr float kIdleRadius = 200.0f;

    VFX_EffectElt();
    virtual ~VFX_EffectElt();
    VFX_EffectElt(const VFX_EffectElt&) = delete;
    VFX_EffectElt& operator=(const VFX_EffectElt&) = delete;

    // Makes the component elements of the definition; false (state stopped) when none is made.
    virtual bool Init(VFX_EffectDefinition* definition, Callback updateCallback, uint32_t updateData,
                      Callback endCallback, uint32_t endData, const SPM::Mtx4* transform);
    // Ends the effect and drops its components; the element is idle again.
    virtual void Finish();
    virtual void Render();
    // Called whenever the bounds move.
    virtual void TransformChanged() {}
    virtual bool IsInView() { return true; }

    void Start(const SPM::Mtx4* transform);
    void Stop(bool atOnce);
    void SetTransform(const SPM::Mtx4& transform);
    // One frame; null once an effect not played through a definition has ended.
    VFX_EffectElt* Update(float step);
    // Back to idle: no definition, components or callbacks, bounds of radius 200 at the origin.
    void Reset();
    void ClearCallbacks();

    int32_t GetState() const { return state_; }
    uint8_t GetFlags() const { return flags; }
    const CLN::Sphere* GetBoundingSphere() const { return sphere_.get(); }
    const CLN::VolumeDesc* GetBoundingDescription() const { return description_.get(); }
    VFX_EffectDefinition* GetDefinition() const { return definition_; }
    const std::list<VFX_ComponentElt*>& GetComponents() const { return components_; }
    boost::signals2::connection ConnectEnded(const EndSignal::slot_type& slot) { return endSignal_.connect(slot); }
    void DisconnectEnded() { endSignal_.disconnect_all_slots(); }
    uint32_t GetEndTime() const { return endTime_; }

    VFX::EffectId id = 0;
    SPM::TNode node;
    float timeScale = 1.0f;
    float scale = 1.0f;
    uint8_t flags = 0;

private:
    void FireEnd();
    void EndStop();
    void DropComponents();
    void ResetBounds();
    bool AllComponentsFinished() const;
    void FollowNode();

    std::unique_ptr<CLN::VolumeDesc> description_;
    std::unique_ptr<CLN::Sphere> sphere_;
    VFX_EffectDefinition* definition_ = nullptr;
    int32_t state_ = kReady;
    EndSignal endSignal_;
    Callback updateCallback_ = nullptr;
    uint32_t updateData_ = 0;
    Callback endCallback_ = nullptr;
    uint32_t endData_ = 0;
    std::list<VFX_ComponentElt*> components_;
    uint32_t endTime_ = 0;
    // The part of a scaled step not yet given to the components.
    float carriedStep_ = 0.0f;
};

// Makes the elements of the effect handler's pool; the world derives its own.
class VFX_EffectCreator
{
public:
    virtual ~VFX_EffectCreator() = default;
    virtual VFX_EffectElt* Create() { return new VFX_EffectElt; }
};
