#pragma once

#include <cstdint>

// The world's element templates are instantiated by the simulation, which also links the
// visual effects, the display and the GUI; the core only names their types.
class VFX_EffectElt;
class VFX_EffectCreator;
class VFX_EffectHandler;
class VFX_EffectDefinition;
class DPY_ShaderDef;
class DPY_Shader;
class DPY_Surface;

namespace GUI
{
class Dialog;
}

namespace SPM
{
struct Mtx4;
}

namespace WLD
{
struct WLD2Traits
{
    using EffectBase = VFX_EffectElt;
    using EffectCreatorBase = VFX_EffectCreator;
    using EffectHandler = VFX_EffectHandler;
    using EffectDefinition = VFX_EffectDefinition;
    using EffectCallback = void (*)(VFX_EffectElt*, std::uint32_t);
    using EffectTransform = SPM::Mtx4;

    using ShaderDef = DPY_ShaderDef;
    using Shader = DPY_Shader;
    using Surface = DPY_Surface;
    using Dialog = GUI::Dialog;
};
} // namespace WLD
