// "index.xml" files come from the model folders: any bytes must be read or refused.
#include "InputFile.h"
#include "model/Indexer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-mdl-index-fuzz-%%%%%%%%");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write(data, size);
    MDL::Indexer indexer;
    indexer.ReadIndex(FuzzInput::Path());
    return 0;
}
