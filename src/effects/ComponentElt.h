#pragma once

#include "math/SPM/TNode.h"

#include <cstdint>

class VFX_ComponentDef_ABC;

// What plays one component of a playing effect. The effect element drives it through
// Tick: a start delay, a run, a stop and a finish.
class VFX_ComponentElt
{
public:
    enum State : uint8_t
    {
        kWaiting = 0,
        kRunning = 1,
        kStopping = 2,
        kFinished = 3,
    };

    explicit VFX_ComponentElt(VFX_ComponentDef_ABC* definition) : definition(definition) {}
    virtual ~VFX_ComponentElt() { node.DetachAll(); }
    VFX_ComponentElt(const VFX_ComponentElt&) = delete;
    VFX_ComponentElt& operator=(const VFX_ComponentElt&) = delete;

    // False finishes the component at once.
    virtual bool Start() = 0;
    virtual void Update(int32_t step) = 0;
    virtual void Render(float scale) = 0;
    virtual float GetRadius() = 0;
    virtual bool IsAlive() { return time < lifeSpan; }
    virtual void Stop(bool atOnce) = 0;
    virtual void Reset() = 0;

    // Advances the age by a step and moves through the states.
    void Tick(int32_t step);

    VFX_ComponentDef_ABC* definition;
    SPM::TNode node;
    int32_t startDelay = 0;
    int32_t time = 0;
    int32_t lifeSpan = 0;
    uint8_t state = kWaiting;
};
