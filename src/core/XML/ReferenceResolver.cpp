/*
 * Turns a reference found in a document into a local path. A scheme other than file is refused, a
 * file URL is cut down to its path, a relative name is joined to the referring file's folder, and
 * the result must then pass SYS::ResolveDataPath. The entity resolver applies this to each
 * document Xalan asks for, parses it under the bounds, and keeps the expanded text in a deque.
 */
#include "core/XML/ReferenceResolver.h"

#include "core/SYS/Paths.h"
#include "core/XML/BoundedParse.h"
#include "core/XML/Platform.h"

#include <cctype>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>

namespace XML
{
namespace
{
// "scheme:" of two letters or more; "C:" stays a drive.
std::string SchemeOf(const std::string& reference)
{
    const size_t colon = reference.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(reference[0])))
        return {};
    // Characters after the first must be letters, digits, '+', '-' or '.'; anything else means the
    // colon belongs to no scheme, so "a b:c" gives none.
    for (size_t i = 1; i < colon; ++i)
    {
        const char c = reference[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    std::string scheme = reference.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path of a "file:" URL ("file:///a", "file://localhost/a", "file:/a");
// false for another host or a bad escape.
bool FileUrlPath(const std::string& url, std::string& path)
{
    // Five is the length of "file:"; SchemeOf compares in lowercase, so "FILE:" also gets here.
    std::string rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0)
    {
        const size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && host != "localhost")
            return false;
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i)
    {
        if (rest[i] != '%')
        {
            path += rest[i];
            continue;
        }
        // An escape needs two hex digits after '%'. "%4" at the end, or a non-hex digit, rejects
        // the whole URL; "%20" appends a space.
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        if (low < 0)
            return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !path.empty() && path[0] == '/';
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':'));
}
} // namespace

bool ResolveReference(const std::string& from, const std::string& reference, std::string& path)
{
    std::string named = reference;
    const std::string scheme = SchemeOf(reference);
    if (scheme == "file")
    {
        if (!FileUrlPath(reference, named))
        {
            ReportError("'" + reference + "' is not a local file; not read");
            return false;
        }
    }
    else if (!scheme.empty())
    {
        ReportError("'" + reference + "' is not a local file; not read");
        return false;
    }
    else if (!IsAbsolute(reference))
        named = Folder(from) + reference;
    return SYS::ResolveDataPath(named, path);
}

xercesc::InputSource* BoundedEntityResolver::resolveEntity(const XMLCh* const, const XMLCh* const systemId)
{
    const std::string reference = ToString(systemId);
    std::string path;
    // ResolveReference has already reported the refusal; the exception only stops the read.
    if (!ResolveReference(styleSheetPath_, reference, path))
        throw xercesc::SAXException("refused by the data folder's rules");
    xercesc::XercesDOMParser parser;
    const xercesc::DOMDocument* document = ParseBoundedFile(parser, path);
    // A document that parses but writes no text is treated the same as a failed parse.
    std::string text = document ? WriteExpanded(*document) : std::string();
    if (text.empty())
    {
        ReportError("Unable to load XML file: " + path);
        throw xercesc::SAXException("unusable document");
    }
    // A deque keeps earlier texts in place while new ones are appended, so each buffer given to
    // MemBufInputSource stays where it was.
    texts_.push_back(std::move(text));
    const std::string& kept = texts_.back();
    return new xercesc::MemBufInputSource(reinterpret_cast<const XMLByte*>(kept.data()), kept.size(), systemId);
}
} // namespace XML
