// Style sheets come from the data folders: any bytes as the sheet a document
// names must transform within the bounds or fall back to the plain document,
// and whatever the sheet names (document(), xsl:include, xsl:import) is read
// only inside the data folder, through the bounded parse.
#include "DataFolder.h"
#include "core/SYS/Memory.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    // A document naming the sheet, and one more document and sheet for the sheet to name.
    FuzzData::Enter("/tmp/zeph-xsl-fuzz-XXXXXX");
    FuzzData::Write("styled.xml",
                    "<?xml-stylesheet type=\"text/xsl\" href=\"sheet.xsl\"?><root><value>7</value></root>");
    FuzzData::Write("other.xml", "<other a=\"1\"><b>text</b></other>");
    FuzzData::Write("part.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                "<xsl:variable name=\"part\" select=\"'part'\"/></xsl:stylesheet>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzData::Write("sheet.xsl", data, size);
    if (xercesc::DOMDocument* document = XML::Interpret("styled.xml"))
    {
        std::string text;
        XML::GetText(document->getDocumentElement(), text);
        document->release();
    }
    return 0;
}
