// Element definition files are data that modders write: any text must be read into a registry
// (definitions, attributes, Lua tables) without a crash.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "core/XML/Platform.h"
#include "simulation/elements/DefinitionXmlLoader.inl"
#include "simulation/level/Level.inl"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

namespace
{
class FuzzElement;
class FuzzInventoryObjectDef;
struct FuzzTraits
{
    using Element = FuzzElement;
    using World = LSD::World<FuzzTraits>;
    using InventoryObjectDef = FuzzInventoryObjectDef;
    using InventoryObject = LSD::Object<FuzzTraits>;
};
class FuzzElement : public LSD::Element<FuzzTraits>
{
};
class FuzzInventoryObjectDef : public LSD::ObjectDef<FuzzTraits>
{
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    char folder[] = "/tmp/zeph-definition-fuzz-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0)
        std::abort();
    SYS::InitializeFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream("Definitions.xml", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Lua's memory and the definitions' maps come from the collector, whose heap the leak
    // checker does not scan.
    const __lsan::ScopedDisabler collected;
    LuaPlus::LuaState* lua = LuaPlus::LuaState::Create();
    {
        LSD::EltDefManager<FuzzTraits> manager(*lua);
        LSD::DefinitionXmlLoader<FuzzTraits>().Load("Definitions", manager);
        manager.FindDefinition("Player");
        manager.RunInitScriptForAll();
    }
    LuaPlus::LuaState::Destroy(lua);
    return 0;
}
