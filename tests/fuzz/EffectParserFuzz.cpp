// Effect files come from the data folders: any text must parse into tables or
// be refused with a message, never read out of bounds; what parses must give
// text with the same number of lines.
#include "platform/gpu/EffectParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    GPU::EffectDescription effect;
    std::string error;
    if (!GPU::ParseEffect(text, effect, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (std::count(effect.hlsl.begin(), effect.hlsl.end(), '\n') != std::count(text.begin(), text.end(), '\n'))
        std::abort();
    for (const GPU::EffectParameter& parameter : effect.parameters)
        if (parameter.InitialRegisters().size() != size_t(parameter.RegisterCount()) * 4)
            std::abort();
    volatile size_t sink = effect.Source().size();
    (void)sink;
    return 0;
}
