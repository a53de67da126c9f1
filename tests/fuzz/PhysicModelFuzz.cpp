// "physicmodel" elements come from element definition files: any text must be read into
// a definition, over one already holding stored actors of both kinds, without a crash.
#include "PHY/ActorDef.h"
#include "PHY/ElementDef.h"
#include "core/SYS/Memory.h"
#include "support/XmlText.h"

#include <cstddef>
#include <cstdint>
#include <sanitizer/lsan_interface.h>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZephTest::XmlText text(std::string(reinterpret_cast<const char*>(data), size));
    if (!text.Root())
        return 0;
    // Definitions belong to the collector, whose heap the leak checker does not scan: the
    // containers they hold would read as leaks.
    const __lsan::ScopedDisabler collected;
    auto* definition = new PHY::ElementDef;
    auto* passive = new PHY::PassiveActorDef;
    passive->CreateBoxDef("box");
    passive->CreateSphereDef("Transformeye");
    definition->ActorDefMap["passive"] = passive;
    definition->ActorDefMap["active"] = new PHY::ActiveActorDef;
    definition->ReadXML(text.Root());
    definition->SetCategoryBits(1);
    return 0;
}
