/*
 * Turns outside text into pieces usable by a transform: an XPath expression that evaluates to the
 * text, and a percent-encoded file URL for an absolute path.
 */
#include "core/XML/StyleSheetParameter.h"

#include "core/XML/Platform.h"

namespace XML
{
std::string XPathStringLiteral(const std::string& text)
{
    if (text.find('\'') == std::string::npos)
        return "'" + text + "'";
    if (text.find('"') == std::string::npos)
        return "\"" + text + "\"";
    // XPath 1.0 literals have no escapes: the apostrophes go in double quotes.
    std::string expression = "concat(";
    size_t start = 0;
    for (size_t quote = text.find('\''); quote != std::string::npos; quote = text.find('\'', start))
    {
        // Each apostrophe closes the current single-quoted piece and inserts "'" as a
        // double-quoted literal; a'b"c gives concat('a', "'", 'b"c').
        expression += "'" + text.substr(start, quote - start) + "', \"'\", ";
        start = quote + 1;
    }
    return expression + "'" + text.substr(start) + "')";
}

std::string FileUrl(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/')
    {
        ReportError("not an absolute path for a file URL: " + absolutePath);
        return std::string();
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absolutePath)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~' || byte == '/';
        if (unreserved)
            url += c;
        else
            url += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    return url;
}
} // namespace XML
