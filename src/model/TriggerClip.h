#pragma once

#include "core/SYS/Symbol.h"
#include "model/AbstractClip.h"

#include <boost/signals2/signal.hpp>
#include <string>
#include <vector>

class VFX_EffectDefinition;

namespace MDL
{
class BodyEffects;
class EffectPlayer;

// Something a trigger clip does once its delay is passed.
class TriggerElt
{
public:
    virtual ~TriggerElt() = default;

    virtual TriggerElt* Clone() const { return new TriggerElt(*this); }
    virtual void Fire() {}
    virtual void Stop() {}
    virtual void Attach(Model* /*model*/) {}
    virtual float GetDelay() const { return Delay; }
    virtual void SetDelay(float delay) { Delay = delay; }

    // Seconds from the clip's start.
    float Delay = 0.0f;
};

// Starts a visual effect on a hot point when fired, and stops it with the clip.
class TriggerVisualEffectElt : public TriggerElt
{
public:
    using EffectSignal = boost::signals2::signal<void(VFX_EffectDefinition*, const SYS::Symbol&)>;

    TriggerVisualEffectElt() = default;
    // The same delay, definition and hot point; no effect name and no connections.
    TriggerVisualEffectElt(const TriggerVisualEffectElt& other);
    TriggerVisualEffectElt& operator=(const TriggerVisualEffectElt&) = delete;

    TriggerElt* Clone() const override { return new TriggerVisualEffectElt(*this); }
    // Both do nothing until connected.
    void Fire() override { PlaySignal(Definition, HookName); }
    void Stop() override { StopSignal(Definition, HookName); }

    // False when the effects do not know the effect, or are not started.
    bool Init(const std::string& effectName, const std::string& hotPointName);
    // After loading from an archive: the definition of FX, else of its source file.
    void ResolveDefinition();
    // Play and stop go to the model's effect player from now on; the connections end with it.
    void Attach(Model* model) override;
    void ConnectPlayer(EffectPlayer& player);

    SYS::Symbol FX;
    VFX_EffectDefinition* Definition = nullptr;
    SYS::Symbol HookName;
    EffectSignal PlaySignal;
    EffectSignal StopSignal;
};

// Fires its elements as the time passes their delays, once per cycle.
class TriggerClip : public AbstractClip
{
public:
    TriggerClip() = default;
    // Clones every element.
    TriggerClip(const TriggerClip& other);
    TriggerClip& operator=(const TriggerClip&) = delete;
    ~TriggerClip() override;

    AbstractClip* Clone() const override { return new TriggerClip(*this); }
    void Attach(Model* model) override;
    void Evaluate() override;
    float GetDuration() const override { return Duration; }
    bool IsLoop() const override { return Loop; }
    void Stop() override;

    // The trigger slots of an animation file, each an effect of the model's bodies on one of
    // their hot points; null when the file cannot be read or no slot makes a trigger.
    static TriggerClip* LoadFromAnimFile(const std::string& path, const BodyEffects& effects);

    // The duration grows to the element's delay.
    void AddTrigger(TriggerElt* element);

    // Owned.
    std::vector<TriggerElt*> Triggers;
    // The latest delay.
    float Duration = 0.0f;
    bool Loop = false;

private:
    void CheckTrigger(TriggerElt& element) const;
};

} // namespace MDL
