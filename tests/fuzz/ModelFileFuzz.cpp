// Model files (".mdm") come from the model folders: any bytes must be read or refused without
// reading outside a chunk or allocating more than the header chunk holds.
#include "InputFile.h"
#include "model/ModelFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-mdm-fuzz-%%%%%%%%");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write(data, size);
    MDL::ModelFile model;
    model.Read(FuzzInput::Path());
    return 0;
}
