// Shader definitions (".sha") come from the data folders: any text must read into a definition or be
// refused, with every word outside its table falling back and any texture count costing only the
// sections the file has.
#include "BytesOptionHandler.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Option.h"
#include "core/SYS/OptionHandle.h"
#include "display/ShaderDef.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
BytesOptionHandler handler;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    SYS::CurrentOptionHandler = &handler;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    handler.text = reinterpret_cast<const char*>(data);
    handler.size = size;
    SYS_Option option;
    if (!option.Open("fuzz.sha"))
        return 0;
    DPY_ShaderDef definition;
    if (definition.Read(option))
    {
        if (definition.preset < 0 || definition.preset >= DPY_ShaderDef::kPresetCount || definition.culling < 0 ||
            definition.culling > 2)
            __builtin_trap();
    }
    return 0;
}
