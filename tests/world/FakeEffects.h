/*
 * Stands in for the visual-effects layer: VFX_EffectElt keeps its state, flags, sphere and call
 * counters public so tests set and read them directly, its creator makes plain elements, and
 * VFX_EffectHandler is a singleton that owns a pool built by whichever creator it is given.
 */
#pragma once

// The visual effects as the world's effect templates see them: just enough to drive
// an effect's state, flags and bounds from a test.
#include "core/SYS/Singleton.h"
#include "math/CLN/Sphere.h"
#include "world/WLD2Traits.h"

#include <cstdint>
#include <vector>

class VFX_EffectDefinition
{
public:
    bool valid = true;
};

class VFX_EffectElt
{
public:
    virtual ~VFX_EffectElt() = default;

    virtual bool Init(VFX_EffectDefinition* definition, void (*)(VFX_EffectElt*, std::uint32_t), std::uint32_t,
                      void (*)(VFX_EffectElt*, std::uint32_t), std::uint32_t, const SPM::Mtx4*)
    {
        ++inits;
        // A valid definition moves to stateAfterInit, an invalid one to state 2; the result
        // mirrors the definition's validity.
        state = definition->valid ? stateAfterInit : 2;
        return definition->valid;
    }
    virtual void Finish()
    {
        ++finishes;
        // Finishing lands in state 4 whatever the state was.
        state = 4;
    }
    virtual void Render() { ++renders; }
    virtual void UpdatePlacement() {}
    virtual bool IsInView() { return true; }

    std::int32_t GetState() const { return state; }
    std::uint8_t GetFlags() const { return flags; }
    const CLN::Sphere* GetBoundingSphere() const { return &sphere; }

    std::int32_t state = 0;
    std::int32_t stateAfterInit = 0;
    std::uint8_t flags = 0;
    // Until a test sets it, the sphere sits at the origin with radius 200.
    CLN::Sphere sphere{{0.0f, 0.0f, 0.0f}, 200.0f};
    int inits = 0;
    int finishes = 0;
    int renders = 0;
};

class VFX_EffectCreator
{
public:
    virtual ~VFX_EffectCreator() = default;
    virtual VFX_EffectElt* Create() { return new VFX_EffectElt; }
};

class VFX_EffectHandler : public SYS::Singleton<VFX_EffectHandler>
{
public:
    ~VFX_EffectHandler() override
    {
        // The handler owns every pooled element and deletes them with itself.
        for (VFX_EffectElt* element : pool)
            delete element;
    }
    // Rebuilding deletes and clears the old pool first, so afterwards the pool holds exactly count
    // elements from the given creator.
    void CreateEffectPool(VFX_EffectCreator* creator, std::int32_t count)
    {
        for (VFX_EffectElt* element : pool)
            delete element;
        pool.clear();
        poolSize = count;
        for (std::int32_t i = 0; i < count; ++i)
            pool.push_back(creator->Create());
    }
    std::int32_t GetPoolSize() const { return poolSize; }

    // Reports 3 until CreateEffectPool sets the count.
    std::int32_t poolSize = 3;
    std::vector<VFX_EffectElt*> pool;
};
