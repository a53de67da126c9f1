// Sound description files come from the data folders: any document must be
// read into descriptions and groups without crashing.
#include "core/SYS/Memory.h"
#include "core/XML/Platform.h"
#include "sound/DescriptionElements.h"
#include "sound/SoundManager.h"
#include "sound/SoundVocabulary.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLException.hpp>

// Descriptions live on the collected heap, which LeakSanitizer does not scan:
// the strings they hold would all look leaked.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    SND::SoundManager::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xercesc::XercesDOMParser parser;
    const xercesc::MemBufInputSource input(data, size, "fuzz.xml");
    try
    {
        parser.parse(input);
    }
    catch (const xercesc::XMLException&)
    {
        return 0;
    }
    catch (const xercesc::DOMException&)
    {
        return 0;
    }
    const xercesc::DOMDocument* document = parser.getDocument();
    if (!document || parser.getErrorCount() != 0)
        return 0;
    SND::SoundManager& manager = *SND::SoundManager::InstancePointer();
    SND::ForEachChild(document->getDocumentElement(), SND::Vocabulary::kQresource,
                      [&](const xercesc::DOMElement* element) { manager.ReadSoundElements(element, "Sounds"); });
    manager.Get("click");
    manager.Reset();
    return 0;
}
