// Model archives come from the model folders' "bin" folders: any bytes, in either form, must
// load or be refused, and whatever loads must write out again.
#include "InputFile.h"
#include "model/DataArchive.h"
#include "model/Indexer.h"

// The items read belong to the collector, and what their members hold is freed by their
// finalizers, which only the game's main loop runs: the leak check would take it for leaks.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::Initialize("zeph-mdl-archive-fuzz-%%%%%%%%");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write(data, size);
    MDL::Indexer indexer;
    MDL::DataArchive archive;
    if (archive.Load(FuzzInput::Path(), indexer))
        archive.Save(FuzzInput::Path(), MDL::DataArchive::Form::Xml);
    return 0;
}
