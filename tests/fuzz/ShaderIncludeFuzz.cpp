// Effect includes come from the data folders: any text as an included file,
// naming itself, another file that names it back, or files that do not exist,
// must preprocess or fail with a message, every include closed, and never loop.
#include "DataFolder.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "display/D3DXIncludeDx9.h"
#include "platform/gpu/ShaderCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    SYS::InitializeFileSystem();
    // Its "Shaders" holds the input and a file including it.
    FuzzData::Enter("/tmp/zeph-fxh-fuzz-XXXXXX");
    if (mkdir("Shaders", 0755) != 0)
        std::abort();
    FuzzData::Write("Shaders/other.fxh", "#include \"fuzz.fxh\"\nfloat4 other;\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzData::Write("Shaders/fuzz.fxh", data, size);
    static const GPU::ShaderCompiler compiler;
    DPY::D3DXIncludeDx9 include;
    std::string text, errors;
    if (!compiler.Preprocess("#include \"fuzz.fxh\"\nfloat4 PS() : COLOR { return 1; }\n", {}, &include, text,
                             errors) &&
        errors.empty())
        std::abort();
    if (include.Depth() != 0)
        std::abort();
    return 0;
}
