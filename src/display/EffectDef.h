#pragma once

#include <cstdint>
#include <gc/gc_cpp.h>
#include <string>

class DPY_EffectCompileContext;
class DPY_ShaderDef;

namespace DPY
{
class ShaderConstants;

// The drawing half an effect drives: the geometry drawn once per pass with the states then set.
class RenderStrategy
{
public:
    virtual void Render(int32_t pass) = 0;
    // True when the geometry has nothing for the pass.
    virtual bool SkipPass(int32_t pass) = 0;
    virtual ~RenderStrategy() = default;
};

// Where an effect keeps a constant, as constant tables give it: register set (2 = float4),
// first register and count.
struct ConstantDescriptor
{
    int32_t registerSet;
    int32_t firstRegister;
    int32_t registerCount;
};
} // namespace DPY

// An object that draws a shader: sets device states and constants and calls the strategy per pass.
class DPY_EffectDefDx9_ABC : public gc_cleanup
{
public:
    // What every effect answers for a constant it does not use.
    static const DPY::ConstantDescriptor kUnusedConstant;

    ~DPY_EffectDefDx9_ABC() override = default;

    virtual const DPY::ConstantDescriptor* GetConstantDesc(int32_t index) const = 0;
    virtual void Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                        const DPY::ShaderConstants* constants) = 0;
    virtual bool IsD3DXEffect() const { return false; }
    virtual bool Load(DPY_EffectCompileContext& context, const std::string& effectName) = 0;

    // "file:technique" splits at the last colon; a name without colon is both. The file gets ".fx".
    static void SplitName(const std::string& effectName, std::string& file, std::string& technique);

    // The name of the last successful load; empty while it never loaded.
    std::string name;
};
