// Animation files come from the model folders: any bytes must load or be refused without reading
// outside the data chunk or allocating more than the chunk can hold.
#include "InputFile.h"
#include "model/PivotDisplacementClip.h"
#include "model/PostureClip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-anim-fuzz-%%%%%%%%");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write(data, size);
    MDL::PostureClipDef definition;
    definition.LoadAnimFile(FuzzInput::Path());
    float duration = 0.0f;
    // The definition is shared data the collector would take; here nothing else holds it.
    if (MDL::PivotDisplacementClip* pivot = MDL::PivotDisplacementClip::LoadFromAnimFile(FuzzInput::Path(), duration))
    {
        delete pivot->Definition;
        delete pivot;
    }
    return 0;
}
