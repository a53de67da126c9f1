#pragma once

#include "core/SYS/Singleton.h"
#include "effects/EffectElt.h"

#include <cstdint>
#include <vector>

// The pool of effect elements: hands them out to definitions that play, advances the
// playing ones once a frame and takes them back when they end.
class VFX_EffectHandler : public SYS::Singleton<VFX_EffectHandler>
{
public:
    static constexpr uint32_t kDefaultPoolSize = 1000;

    VFX_EffectHandler();
    ~VFX_EffectHandler() override;

    // The handler without taking a reference; made on first use.
    static VFX_EffectHandler& Get();

    using SYS::Singleton<VFX_EffectHandler>::Initialize;
    using SYS::Singleton<VFX_EffectHandler>::Shutdown;
    // Takes a reference, drops the playing list and makes a pool of the default elements.
    static bool Initialize(uint32_t count);
    // Stops every instance of every loaded definition, finishes and deletes every
    // element, and gives the handler's reference back; nothing for null.
    static void Shutdown(VFX_EffectHandler* handler);

    // Replaces the free elements by count new ones of the creator; playing ones stay.
    void CreateEffectPool(VFX_EffectCreator* creator, uint32_t count);
    void Update(uint32_t elapsed);

    VFX_EffectElt* FindEffect(VFX::EffectId id) const;
    void ConnectEffectEnded(VFX::EffectId id, const VFX_EffectElt::EndSignal::slot_type& slot);
    void StopEffect(VFX::EffectId id, bool atOnce);
    void ReleaseEffect(VFX::EffectId id);
    VFX_EffectElt* AcquireElement();
    void ReleaseElement(VFX_EffectElt* element);

    // The next id for a played element: never -1 and never one an element still plays under.
    VFX::EffectId TakeNextId();
    void SetNextId(VFX::EffectId id) { nextId_ = id; }

    uint32_t GetPoolSize() const { return poolSize_; }
    const std::vector<VFX_EffectElt*>& GetPlaying() const { return playing_; }
    const std::vector<VFX_EffectElt*>& GetFree() const { return free_; }
    VFX_EffectCreator* GetDefaultCreator() { return &defaultCreator_; }

private:
    void DeleteFree();

    uint32_t poolSize_ = 0;
    std::vector<VFX_EffectElt*> free_;
    std::vector<VFX_EffectElt*> playing_;
    VFX_EffectCreator defaultCreator_;
    VFX_EffectCreator* creator_ = &defaultCreator_;
    std::vector<VFX_EffectElt*> toRelease_;
    VFX::EffectId nextId_ = 0;
};
