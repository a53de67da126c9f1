#pragma once

#include "core/XML/Platform.h"

#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace ZephTest
{
// Parses text and keeps its document while it lives; Root() is null when the text does
// not parse whole.
class XmlText
{
public:
    explicit XmlText(const std::string& text) : parser_(XML::Initialize() ? new xercesc::XercesDOMParser : nullptr)
    {
        if (!parser_)
            return;
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "text");
        try
        {
            parser_->parse(source);
        }
        catch (...)
        {
            parser_.reset();
        }
    }

    const xercesc::DOMElement* Root() const
    {
        if (!parser_ || parser_->getErrorCount() != 0 || !parser_->getDocument())
            return nullptr;
        return parser_->getDocument()->getDocumentElement();
    }

private:
    std::unique_ptr<xercesc::XercesDOMParser> parser_;
};
} // namespace ZephTest
