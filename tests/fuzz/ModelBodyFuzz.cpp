// Body files (".mdb") come from the model folders: any bytes must be read or refused by each
// pass over them without reading outside a chunk.
#include "InputFile.h"
#include "model/BodyEffects.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-mdl-body-fuzz-%%%%%%%%");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write(data, size);
    MDL::BodyEffects effects;
    effects.Read(FuzzInput::Path());
    return 0;
}
