// Style sheets come from the data folders: any bytes as the sheet a document
// names must transform within the bounds or fall back to the plain document,
// and whatever the sheet names (document(), xsl:include, xsl:import) is read
// only inside the data folder, through the bounded parse.
#include "core/SYS/Memory.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    // A data folder of its own: a document naming the sheet, and one more
    // document and sheet for the sheet to name.
    char folder[] = "/tmp/zeph-xsl-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        std::abort();
    const auto write = [](const char* name, const char* text)
    {
        FILE* file = std::fopen(name, "wb");
        if (!file)
            std::abort();
        std::fputs(text, file);
        std::fclose(file);
    };
    write("styled.xml", "<?xml-stylesheet type=\"text/xsl\" href=\"sheet.xsl\"?><root><value>7</value></root>");
    write("other.xml", "<other a=\"1\"><b>text</b></other>");
    write("part.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                      "<xsl:variable name=\"part\" select=\"'part'\"/></xsl:stylesheet>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen("sheet.xsl", "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (xercesc::DOMDocument* document = XML::Interpret("styled.xml"))
    {
        std::string text;
        XML::GetText(document->getDocumentElement(), text);
        document->release();
    }
    return 0;
}
