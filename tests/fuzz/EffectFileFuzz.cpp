// Effect files (".vfa") come from the data folders: any text must read into a definition or be
// refused with a report, every count staying within its clamp.
#include "BytesOptionHandler.h"
#include "InputFile.h"
#include "core/SYS/Option.h"
#include "core/SYS/OptionHandle.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectDefinition.h"

#include <cstddef>
#include <cstdint>

namespace
{
BytesOptionHandler handler;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader looks for the file before it opens it through the option handler: an empty
    // one in the temporary folder.
    FuzzInput::Initialize("zeph-fuzz-%%%%-%%%%.vfa");
    FuzzInput::Write(nullptr, 0);
    SYS::CurrentOptionHandler = &handler;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    handler.text = reinterpret_cast<const char*>(data);
    handler.size = size;
    VFX_EffectDefinition definition;
    definition.ReadFile(FuzzInput::Path());
    for (const VFX_ComponentDef_ABC* component : definition.GetComponents())
    {
        Check(component->blendSrc >= 0 && component->blendSrc <= 9 && component->blendDst >= 0 &&
              component->blendDst <= 9);
        if (const auto* flow = dynamic_cast<const VFX_FlowDefinition*>(component))
            Check(flow->numMaxParticles >= 0 && flow->numMaxParticles <= 65535 && flow->emitGap >= 1.0f &&
                  flow->size.middleCount <= 5 && flow->color.middleCount <= 5);
        if (const auto* trail = dynamic_cast<const VFX_TrailDefinition*>(component))
            Check(trail->capacity >= 1 && trail->capacity <= 65535);
        if (const auto* flowTrail = dynamic_cast<const VFX_FlowTrailDefinition*>(component))
            Check(flowTrail->NbrQuads >= 0 && flowTrail->NbrQuads <= 65535);
    }
    return 0;
}
