// Option files come from the data folders and the user's home: any text must
// parse or be refused, and every typed read of what parsed must stay in bounds.
#include "core/SYS/Memory.h"
#include "core/SYS/OptionHandle.h"
#include "core/SYS/Report.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SYS_FileOptionHandle handle("unused");
    std::string lastValue;
    const char* text = reinterpret_cast<const char*>(data);
    if (!handle.Parse(text, text + size, lastValue))
        return 0;
    std::vector<std::string> sections;
    SYS::OptionNameSignal sectionNames;
    sectionNames.connect([&sections](const std::string& name) { sections.push_back(name); });
    handle.EnumerateSections(sectionNames);
    for (const std::string& section : sections)
    {
        handle.SelectSection(section, false);
        std::vector<std::string> keys;
        SYS::OptionNameSignal keyNames;
        keyNames.connect([&keys](const std::string& key) { keys.push_back(key); });
        handle.EnumerateKeys(keyNames);
        for (const std::string& key : keys)
            for (uint32_t type = 0; type <= SYS::kOptionByteString + 1; ++type)
            {
                uint8_t buffer[4 * 8];
                handle.Read(key, type, buffer, type == SYS::kOptionString ? sizeof buffer : 8);
            }
    }
    return 0;
}
