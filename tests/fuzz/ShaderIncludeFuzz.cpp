// Effect includes come from the data folders: any text as an included file,
// naming itself, another file that names it back, or files that do not exist,
// must preprocess or fail with a message, every include closed, and never loop.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "display/D3DXIncludeDx9.h"
#include "platform/gpu/ShaderCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    SYS::InitializeFileSystem();
    // A data folder of its own whose "Shaders" holds the input and a file including it.
    char folder[] = "/tmp/zeph-fxh-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0 || mkdir("Shaders", 0755) != 0)
        std::abort();
    FILE* other = std::fopen("Shaders/other.fxh", "wb");
    if (!other)
        std::abort();
    std::fputs("#include \"fuzz.fxh\"\nfloat4 other;\n", other);
    std::fclose(other);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen("Shaders/fuzz.fxh", "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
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
