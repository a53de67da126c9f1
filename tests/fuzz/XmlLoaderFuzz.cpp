// XML documents come from the data folders: any bytes must load within the
// entity, nesting and external-fetch bounds, or fail with a report, and every
// loaded tree must read back without recursion.
#include "core/SYS/Memory.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace
{
// The loaders read files: each input is written over one temporary file.
std::string documentPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    char name[] = "/tmp/zeph-xml-fuzz-XXXXXX";
    const int descriptor = mkstemp(name);
    if (descriptor < 0)
        std::abort();
    close(descriptor);
    documentPath = name;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(documentPath.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (xercesc::DOMDocument* document = XML::Interpret(documentPath))
    {
        std::string text;
        XML::GetText(document->getDocumentElement(), text);
        document->release();
    }
    return 0;
}
