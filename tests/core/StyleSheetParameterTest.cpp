/*
 * Checks XML::XPathStringLiteral by passing its result to Xalan as a stylesheet parameter and
 * comparing the text it evaluates to with the input. It then checks which bytes XML::FileUrl
 * percent-encodes, and that a relative path is refused.
 */
#include "core/SYS/Report.h"
#include "core/XML/Platform.h"
#include "core/XML/StyleSheetParameter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>

namespace
{
// The value Xalan gives the expression when it is passed as a parameter.
std::string Evaluate(const std::string& expression)
{
    std::istringstream document("<x/>");
    std::istringstream styleSheet(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/><xsl:param name='p'/>"
        "<xsl:template match='/'><xsl:value-of select='$p'/></xsl:template></xsl:stylesheet>");
    std::ostringstream out;
    xalanc::XalanTransformer transformer;
    // The parameter is taken as an XPath expression, so it must be a literal that evaluates back
    // to the original text.
    transformer.setStylesheetParam("p", expression.c_str());
    const xalanc::XSLTInputSource input(&document);
    const xalanc::XSLTInputSource sheet(&styleSheet);
    xalanc::XSLTResultTarget target(out);
    // A non-zero result means the transform failed, and the marker returned then matches none of
    // the rows.
    if (transformer.transform(input, sheet, target) != 0)
        return "<transform failed>";
    return out.str();
}

TEST(StyleSheetParameterTest, XPathLiteralsKeepAnyTextWhole)
{
    // Xalan must be initialized before a transformer is built.
    ASSERT_TRUE(XML::Initialize());
    // The rows cover blanks, each kind of quote alone and both together, text that would end a
    // single-quoted literal early, and empty text.
    const char* const rows[] = {
        "plain",
        "with blanks  inside ",
        "it's",
        "say \"hi\"",
        "it's \"both\"",
        "''\"\"'",
        "') or true() or ('",
        "",
    };
    for (const char* text : rows)
        EXPECT_EQ(Evaluate(XML::XPathStringLiteral(text)), text) << XML::XPathStringLiteral(text);
}

TEST(StyleSheetParameterTest, FileUrlsPercentEncodeAllButUnreservedBytes)
{
    // Letters, digits, '-', '_', '.', '~' and '/' are kept; every other byte, including each byte
    // of a UTF-8 sequence, becomes % and two upper-case hex digits.
    const struct
    {
        const char* path;
        const char* url;
    } rows[] = {
        {"/home/me/Commands.xml", "file:///home/me/Commands.xml"},
        {"/home/my games/a b.xml", "file:///home/my%20games/a%20b.xml"},
        {"/it's/\"x\"", "file:///it%27s/%22x%22"},
        {"/100%/#?&", "file:///100%25/%23%3F%26"},
        {"/caf\xC3\xA9", "file:///caf%C3%A9"},
        {"/a-b_c.d~e", "file:///a-b_c.d~e"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(XML::FileUrl(row.path), row.url) << row.path;

    ZephTest::LogCapture capture(SYS::Error);
    // A relative path yields an empty string and logs exactly one error.
    EXPECT_EQ(XML::FileUrl("relative/Commands.xml"), "");
    EXPECT_EQ(capture.lines.size(), 1u);
}
} // namespace
