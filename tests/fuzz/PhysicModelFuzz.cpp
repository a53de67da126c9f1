// "physicmodel" elements come from element definition files: any text that the XML layer
// loads must be read into a definition, over one already holding stored actors of both
// kinds, without a crash.
#include "PHY/ActorDef.h"
#include "PHY/ElementDef.h"
#include "core/SYS/Memory.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    // Element definitions are files: the text goes through the same loader, in a folder of
    // our own.
    char folder[] = "/tmp/zeph-physicmodel-fuzz-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream("model.xml", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    xercesc::XercesDOMParser parser;
    const xercesc::DOMDocument* document = XML::LoadFile(parser, "model.xml");
    if (!document)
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
    definition->ReadXML(document->getDocumentElement());
    definition->SetCategoryBits(1);
    return 0;
}
