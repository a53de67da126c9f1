#pragma once

#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMException;
XERCES_CPP_NAMESPACE_END

namespace XML
{
// Starts Xerces with memory from the collector, then Xalan. False, with a fatal
// report, when Xerces cannot start. Later calls answer the first one's result.
bool Initialize();

// Reports "#XML# " and the text as an error, code 0.
void ReportError(const std::string& text);
// An error box, shown only when the application enables message boxes.
void ShowError(const std::string& caption, const std::string& text);

std::string GetExceptionMessage(const xercesc::DOMException& exception);

// Between the library's UTF-16 strings and our UTF-8 byte strings. A string made
// by Transcode is given back with ReleaseString.
std::string ToString(const XMLCh* text);
XMLCh* Transcode(const std::string& text);
void ReleaseString(XMLCh* text);
} // namespace XML

namespace XML
{
// A transcoded string released when the holder goes.
class TranscodedString
{
public:
    explicit TranscodedString(const std::string& text) : text_(Transcode(text)) {}
    ~TranscodedString() { ReleaseString(text_); }
    TranscodedString(const TranscodedString&) = delete;
    TranscodedString& operator=(const TranscodedString&) = delete;

    const XMLCh* Get() const { return text_; }

private:
    XMLCh* text_;
};
} // namespace XML
