#pragma once

#include "core/XML/Platform.h"
#include "gui/GUI/ParsedXML.h"

#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace ZephTest
{
// A ".ui" document parsed from text, as if read from "Interface/test.ui"; null when
// the text does not parse.
inline GUI::ParsedXML* ParseUi(const std::string& text)
{
    if (!XML::Initialize())
        return nullptr;
    xercesc::XercesDOMParser parser;
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "test.ui");
    parser.parse(source);
    if (parser.getErrorCount() != 0 || !parser.getDocument())
        return nullptr;
    return new GUI::ParsedXML("Interface/test.ui", parser.adoptDocument());
}
} // namespace ZephTest
