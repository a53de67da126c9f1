/*
 * Tests the XML helpers over the Xerces DOM: the text and attribute readers, child and sibling
 * search, NamedElementMap, file loading, style-sheet transforms through Interpret, and the
 * writers. XmlTest initializes the XML layer, makes the fixtures folder the working folder, and
 * captures Error reports into lines_ so tests can count them. XmlHostileTest writes documents into
 * a fresh temporary data folder that has a sibling outside folder. It checks that entity
 * expansion, external entities and DTDs, deep nesting, too many attributes, and style sheets
 * naming outside paths or network URLs each fail with a report and reveal nothing from outside.
 */
#include "core/SYS/Report.h"
#include "core/XML/BoundedParse.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/NamedElementMap.h"
#include "core/XML/Platform.h"
#include "support/HostileXml.h"
#include "support/LogCapture.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <gc/gc.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLException.hpp>

namespace
{
// The trailing slash lets a file name be appended directly.
const std::string kFixtures = ZEPH_FIXTURES "/xml/";

// A document parsed from text, released at the end of the test.
class ParsedText
{
public:
    explicit ParsedText(const std::string& text)
    {
        // The source points into text without taking it; parsing finishes inside the constructor,
        // while text is still alive.
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "test");
        parser_.parse(source);
        // The parser keeps ownership of the document, so Root stays valid only as long as this
        // object lives.
        document_ = parser_.getDocument();
    }
    xercesc::DOMElement* Root() const { return document_->getDocumentElement(); }

private:
    xercesc::XercesDOMParser parser_;
    xercesc::DOMDocument* document_ = nullptr;
};

// The fixtures' folder is the data folder: what documents name resolves inside it.
class XmlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XML::Initialize());
        boost::filesystem::current_path(kFixtures);
    }
    void TearDown() override { boost::filesystem::current_path(previous_); }

    // This member is initialized when the fixture is constructed, before SetUp changes folder, so
    // it holds the folder TearDown returns to.
    const boost::filesystem::path previous_ = boost::filesystem::current_path();

    // lines_ is a reference into the capture, so tests can clear and count the Error reports
    // directly.
    ZephTest::LogCapture capture_{SYS::Error};
    std::vector<std::string>& lines_ = capture_.lines;
};

using Document = std::unique_ptr<xercesc::DOMDocument, void (*)(xercesc::DOMDocument*)>;
// Hands a document from Interpret to a unique_ptr that calls release() on every test exit,
// including a failed ASSERT. The deleter skips null, so a failed load can be wrapped too.
Document Own(xercesc::DOMDocument* document)
{
    return Document(document,
                    [](xercesc::DOMDocument* d)
                    {
                        if (d)
                            d->release();
                    });
}

TEST_F(XmlTest, NumericAndTruthReadersConvertWholeTexts)
{
    struct Case
    {
        const char* text;
        bool intRead;
        int intValue;
        bool boolRead;
        bool boolValue;
    };
    // Each text is read both as an int and as a bool. Surrounding whitespace is accepted, but a
    // trailing letter, an inner space or an empty text is not. "True" reads as neither, and "1"
    // reads as an int but not as a bool.
    const Case cases[] = {
        {" 42 ", true, 42, false, false}, {"\n-7\t", true, -7, false, false}, {"4x", false, 0, false, false},
        {"4 2", false, 0, false, false},  {"", false, 0, false, false},       {"True", false, 0, false, false},
        {"1", true, 1, false, false},     {"true", false, 0, true, true},     {"false", false, 0, true, false},
    };
    for (const Case& c : cases)
    {
        ParsedText parsed(std::string("<r><e>") + c.text + "</e><a v=\"" + c.text + "\"/></r>");
        xercesc::DOMElement* element = XML::FindChildElement(parsed.Root(), "e");
        // -99 and true are sentinels: a failed read must leave the out value unchanged.
        int number = -99;
        EXPECT_EQ(XML::GetTextAsInt(element, number), c.intRead) << '"' << c.text << '"';
        EXPECT_EQ(number, c.intRead ? c.intValue : -99) << c.text;
        bool truth = true;
        EXPECT_EQ(XML::GetTextAsBool(element, truth), c.boolRead) << c.text;
        EXPECT_EQ(truth, c.boolRead ? c.boolValue : true) << c.text;
    }

    // 4000000000 does not fit in an int but does fit in an unsigned int. The attribute i keeps its
    // surrounding spaces.
    ParsedText parsed("<r><f> 2.5 </f><u>4000000000</u><a i=\" 42 \" j=\"42\" f=\"0.25\" b=\"true\" e=\"\"/></r>");
    float real = 0;
    EXPECT_TRUE(XML::GetTextAsFloat(XML::FindChildElement(parsed.Root(), "f"), real));
    EXPECT_EQ(real, 2.5f);
    unsigned int big = 0;
    EXPECT_TRUE(XML::GetTextAsUnsigned(XML::FindChildElement(parsed.Root(), "u"), big));
    EXPECT_EQ(big, 4000000000u);

    const xercesc::DOMElement* attributes = XML::FindChildElement(parsed.Root(), "a");
    int number = -1;
    // Attribute values are not trimmed the way element text is, so " 42 " fails as an int while
    // "42" reads.
    EXPECT_FALSE(XML::GetAttributeAsInt(attributes, "i", number));
    EXPECT_TRUE(XML::GetAttributeAsInt(attributes, "j", number));
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(XML::GetAttributeAsFloat(attributes, "f", real));
    EXPECT_EQ(real, 0.25f);
    bool truth = false;
    EXPECT_TRUE(XML::GetAttributeAsBool(attributes, "b", truth));
    EXPECT_TRUE(truth);
    std::string text = "kept";
    // A present but empty attribute reads successfully with empty text. A missing attribute or a
    // null element fails and leaves text as it was.
    EXPECT_TRUE(XML::GetAttribute(attributes, "e", text));
    EXPECT_EQ(text, "");
    text = "kept";
    EXPECT_FALSE(XML::GetAttribute(attributes, "missing", text));
    EXPECT_FALSE(XML::GetAttribute(nullptr, "e", text));
    EXPECT_EQ(text, "kept");
    SYS::Symbol symbol;
    // Any attribute text can be interned as a Symbol, here the digits of j.
    EXPECT_TRUE(XML::GetAttributeAsSymbol(attributes, "j", symbol));
    EXPECT_EQ(symbol.GetString(), "42");
}

TEST_F(XmlTest, TextReadersJoinDescendantsAndFallBackToDefaults)
{
    // "only" holds only element children, "mixed" has text split around a child element, and
    // "empty" has nothing.
    ParsedText parsed("<r><only><x/><y/></only><mixed>a<b>b</b>c</mixed><empty/></r>");
    std::string text = "kept";
    // An element with only element children has no text, so GetText fails and keeps the old value.
    EXPECT_FALSE(XML::GetText(XML::FindChildElement(parsed.Root(), "only"), text));
    EXPECT_FALSE(XML::GetText(nullptr, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(XML::GetText(XML::FindChildElement(parsed.Root(), "mixed"), text));
    // Text from all descendants is joined in document order: "a", then "b" from the child element,
    // then "c".
    EXPECT_EQ(text, "abc");
    // An empty element falls back to the default just as a missing one does.
    EXPECT_EQ(XML::GetChildText(parsed.Root(), "empty", "default"), "default");
    EXPECT_EQ(XML::GetChildText(parsed.Root(), "missing", "default"), "default");
    EXPECT_EQ(XML::GetChildText(parsed.Root(), "mixed", "default"), "abc");
    // GetTextOfTag reads only when the element's tag equals the given one.
    EXPECT_TRUE(XML::GetTextOfTag(XML::FindChildElement(parsed.Root(), "mixed"), "mixed", text));
    EXPECT_FALSE(XML::GetTextOfTag(XML::FindChildElement(parsed.Root(), "mixed"), "other", text));
}

TEST_F(XmlTest, ChildSearchSkipsCommentsAndComparesTagsExactly)
{
    xercesc::XercesDOMParser parser;
    xercesc::DOMDocument* document = XML::LoadFile(parser, kFixtures + "plain.xml");
    ASSERT_NE(document, nullptr);
    const xercesc::DOMElement* root = document->getDocumentElement();
    EXPECT_EQ(XML::GetTagName(XML::FirstChildElement(root)), "item");
    // Tag matching is exact: "Item" finds only the capitalized element and "ITEM" finds nothing.
    xercesc::DOMElement* capital = XML::FindChildElement(root, "Item");
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(XML::GetChildText(root, "Item", ""), "capital");
    EXPECT_EQ(XML::GetTagName(XML::NextSiblingElement(capital)), "item");
    EXPECT_EQ(XML::FindChildElement(root, "ITEM"), nullptr);
    EXPECT_EQ(XML::FindChildElement(nullptr, "item"), nullptr);
    EXPECT_EQ(XML::GetTagName(nullptr), "");
}

TEST_F(XmlTest, NamedElementsKeepDocumentOrder)
{
    xercesc::XercesDOMParser parser;
    ASSERT_NE(XML::LoadFile(parser, kFixtures + "plain.xml"), nullptr);
    // adoptDocument takes the document away from the parser, so the parser will not free it; the
    // map then indexes the item elements by name.
    XML::NamedElementMap map(parser.adoptDocument(), "item");
    EXPECT_EQ(map.GetNames(), (std::vector<std::string>{"a", "b"}));
    // GetNames lists a before b although the first item is named b. The elements under a single
    // name keep document order.
    ASSERT_EQ(map.GetElements("b").size(), 2u);
    EXPECT_EQ(XML::GetChildText(nullptr, "x", "-"), "-");
    std::string text;
    XML::GetText(map.GetElements("b")[1], text);
    EXPECT_EQ(text, "second b");
    EXPECT_EQ(map.GetElements("a").size(), 1u);
    EXPECT_EQ(map.GetFirstElement(), map.GetElements("b")[0]);
    EXPECT_TRUE(map.GetElements("none").empty());
    // After Release the map holds no names. A map built on a null document is empty from the
    // start.
    map.Release();
    EXPECT_TRUE(map.GetNames().empty());

    XML::NamedElementMap empty(nullptr, "item");
    EXPECT_TRUE(empty.GetNames().empty());
}

TEST_F(XmlTest, InterpretTransformsOrFallsBackToAPlainParse)
{
    struct Case
    {
        const char* file;
        const char* rootTag;
    };
    // styled.xml yields a transformed root named wrapped, while plain.xml and broken-style.xml
    // both yield their own root. For broken-style.xml, that fallback happens without any Error
    // report.
    const Case cases[] = {{"styled.xml", "wrapped"}, {"plain.xml", "root"}, {"broken-style.xml", "root"}};
    for (const Case& c : cases)
    {
        Document document = Own(XML::Interpret(kFixtures + c.file));
        ASSERT_NE(document, nullptr) << c.file;
        EXPECT_EQ(XML::GetTagName(document->getDocumentElement()), c.rootTag) << c.file;
    }
    EXPECT_TRUE(lines_.empty());

    Document styled = Own(XML::Interpret(kFixtures + "styled.xml"));
    // Here the document itself is passed as the parent, and the text of wrapped comes from the
    // style sheet.
    EXPECT_EQ(XML::GetChildText(styled.get(), "wrapped", ""), "value=7");
}

TEST_F(XmlTest, MissingOrMalformedFilesGiveNoDocumentAndAReport)
{
    // Each failing file gives exactly one Error line naming its full path. lines_ is cleared first
    // so the count is per file.
    for (const char* file : {"missing.xml", "malformed.xml"})
    {
        lines_.clear();
        EXPECT_EQ(XML::Interpret(kFixtures + file), nullptr) << file;
        ASSERT_EQ(lines_.size(), 1u) << file;
        EXPECT_NE(lines_[0].find("[Error (0)] #XML# Unable to load XML file: " + kFixtures + file), std::string::npos)
            << lines_[0];
    }
    // A missing external sheet gives no document at all, unlike the unusable in-document sheet
    // above, which fell back to the plain document.
    EXPECT_EQ(XML::InterpretWithExternalStyleSheet(kFixtures + "plain.xml", kFixtures + "missing.xsl"), nullptr);
}

TEST_F(XmlTest, ExternalAndStringTransforms)
{
    Document document = Own(XML::InterpretWithExternalStyleSheet(kFixtures + "plain.xml", kFixtures + "wrap.xsl"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(XML::GetTagName(document->getDocumentElement()), "wrapped");

    std::string result = "kept";
    // The &amp; entity is decoded during parsing, so the output text holds a plain "&".
    EXPECT_TRUE(XML::InterpretStringWithExternalStyleSheet("<root><value>x&amp;y</value></root>",
                                                           kFixtures + "wrap.xsl", result));
    EXPECT_EQ(result, "value=x&y");
    result = "kept";
    // Neither unparsable input nor an unusable sheet changes result.
    EXPECT_FALSE(XML::InterpretStringWithExternalStyleSheet("<root>", kFixtures + "wrap.xsl", result));
    EXPECT_FALSE(XML::InterpretStringWithExternalStyleSheet("<root/>", kFixtures + "broken.xsl", result));
    EXPECT_EQ(result, "kept");
}

TEST_F(XmlTest, WritersBuildElements)
{
    ParsedText parsed("<r/>");
    // AddChildElement returns the new element, which SetText then fills. Both functions accept
    // null and do nothing with it.
    xercesc::DOMElement* child = XML::AddChildElement(parsed.Root(), "size");
    XML::SetText("12", child);
    unsigned int value = 0;
    EXPECT_TRUE(XML::GetTextAsUnsigned(XML::FindChildElement(parsed.Root(), "size"), value));
    EXPECT_EQ(value, 12u);
    EXPECT_EQ(XML::AddChildElement(nullptr, "x"), nullptr);
    XML::SetText("ignored", nullptr);
}

TEST_F(XmlTest, ParsedDocumentsSurviveForcedCollections)
{
    std::string text = "<list>";
    // Two thousand entries give a document whose nodes span many allocations.
    for (int i = 0; i < 2000; ++i)
        text += "<entry name=\"n" + std::to_string(i) + "\">" + std::to_string(i) + "</entry>";
    text += "</list>";
    for (int round = 0; round < 3; ++round)
    {
        ParsedText parsed(text);
        // Allocating and dropping collector memory before GC_gcollect makes the collection run
        // with garbage present. The Xerces DOM must still read back intact afterwards.
        for (int i = 0; i < 50; ++i)
            GC_MALLOC(4096);
        GC_gcollect();
        int expected = 0;
        // expected counts the entries walked, so the final check also proves none were lost or
        // reordered.
        for (xercesc::DOMElement* entry = XML::FirstChildElement(parsed.Root()); entry;
             entry = XML::NextSiblingElement(entry), ++expected)
        {
            int value = -1;
            std::string name;
            ASSERT_TRUE(XML::GetTextAsInt(entry, value));
            ASSERT_TRUE(XML::GetAttribute(entry, "name", name));
            ASSERT_EQ(value, expected);
            ASSERT_EQ(name, "n" + std::to_string(expected));
        }
        EXPECT_EQ(expected, 2000);
    }
}
} // namespace

namespace
{
// Hostile documents written to a fresh folder: each must fail its load with the
// report, quickly and without reading anything outside the file.
class XmlHostileTest : public XmlTest
{
protected:
    void SetUp() override
    {
        XmlTest::SetUp();
        // unique_path replaces each % with a random hex digit, so every test gets its own folder.
        root_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-xml-%%%%-%%%%");
        folder_ = root_ / "data";
        outside_ = root_ / "outside";
        boost::filesystem::create_directories(folder_);
        boost::filesystem::create_directories(outside_);
        // The data folder becomes the working folder. outside_ is its sibling under root_, which
        // documents must never reach.
        boost::filesystem::current_path(folder_);
    }
    void TearDown() override
    {
        XmlTest::TearDown();
        boost::system::error_code error;
        // Passing an error_code makes a failed cleanup report through it instead of throwing from
        // TearDown.
        boost::filesystem::remove_all(root_, error);
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = (folder_ / name).string();
        // Binary mode writes the bytes exactly as given, which the UTF-16 case relies on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    boost::filesystem::path root_;
    boost::filesystem::path folder_;
    boost::filesystem::path outside_;
};

// Nested(3) gives "<e><e><e>x</e></e></e>": depth opening tags, the text x, then as many closing
// tags.
std::string Nested(size_t depth)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "<e>";
    text += "x";
    for (size_t i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}
} // namespace

TEST_F(XmlHostileTest, UnsafeDocumentsFailTheirLoadWithTheReport)
{
    // secret.txt and defs.dtd sit in the data folder; any entity that reached them would put
    // SECRET into the document.
    const std::string secret = Write("secret.txt", "SECRET");
    Write("defs.dtd", "<!ENTITY x SYSTEM \"secret.txt\">");
    struct Case
    {
        const char* name;
        std::string text;
    };
    // Nested(200000) is far deeper than the 900 levels that the nesting test below loads
    // successfully.
    const Case cases[] = {
        {"bomb.xml", ZephTest::EntityBomb()},
        {"external-entity.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]>\n<r>&x;</r>"},
        {"relative-entity.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]>\n<r>&x;</r>"},
        {"external-dtd.xml", "<!DOCTYPE r SYSTEM \"defs.dtd\">\n<r>&x;</r>"},
        {"deep.xml", Nested(200000)},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write(c.name, c.text);
        lines_.clear();
        xercesc::XercesDOMParser parser;
        EXPECT_EQ(XML::LoadFile(parser, path), nullptr) << c.name;
        EXPECT_EQ(XML::Interpret(path), nullptr) << c.name;
        // Two reports are expected: one from LoadFile and one from Interpret, and the first must
        // name the path.
        ASSERT_EQ(lines_.size(), 2u) << c.name;
        EXPECT_NE(lines_[0].find("#XML# Unable to load XML file: " + path), std::string::npos) << lines_[0];
        std::string result = "kept";
        // The same text must also fail when given as a string or through the external-sheet path,
        // leaving result untouched.
        EXPECT_FALSE(XML::InterpretStringWithExternalStyleSheet(c.text, kFixtures + "wrap.xsl", result)) << c.name;
        EXPECT_EQ(XML::InterpretWithExternalStyleSheet(path, kFixtures + "wrap.xsl"), nullptr) << c.name;
        EXPECT_EQ(result, "kept") << c.name;
    }
}

TEST_F(XmlHostileTest, StyleSheetsLoadUnderTheSameBounds)
{
    const std::string plain = kFixtures + "plain.xml";
    // The sheet is the part of EntityBomb before "<r>", followed by a style sheet whose template
    // uses &e7;. Loading the sheet therefore meets the same bounds as loading a document.
    const std::string sheet =
        Write("bomb.xsl", ZephTest::EntityBomb().substr(0, ZephTest::EntityBomb().find("<r>")) +
                              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/\"><w>&e7;</w></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(XML::InterpretWithExternalStyleSheet(plain, sheet), nullptr);
    // When the same sheet is named by the document's own processing instruction, it is refused,
    // and Interpret returns the plain document instead of null.
    const std::string styled = Write("styled.xml", "<?xml-stylesheet type=\"text/xsl\" href=\"bomb.xsl\"?><root/>");
    Document document = Own(XML::Interpret(styled));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(XML::GetTagName(document->getDocumentElement()), "root") << "the plain document, untransformed";
}

TEST_F(XmlHostileTest, NestingWithinTheBoundLoadsAndReadsItsText)
{
    // A depth of 900 is within the loading bound, and GetText reaches the innermost text.
    const std::string path = Write("nested.xml", Nested(900));
    xercesc::XercesDOMParser parser;
    xercesc::DOMDocument* document = XML::LoadFile(parser, path);
    ASSERT_NE(document, nullptr);
    std::string text;
    EXPECT_TRUE(XML::GetText(document->getDocumentElement(), text));
    EXPECT_EQ(text, "x");

    // A tree built in memory is not bounded: its text is read without recursion.
    ParsedText built("<r/>");
    xercesc::DOMNode* node = built.Root();
    // Each AddChildElement returns the new child, so node moves down one level per step until it
    // is 200000 deep.
    for (int i = 0; i < 200000; ++i)
        node = XML::AddChildElement(node, "e");
    XML::SetText("deep", node);
    EXPECT_TRUE(XML::GetText(built.Root(), text));
    EXPECT_EQ(text, "deep");
}

namespace
{
// A listening socket on the loopback: a document naming its URL must never
// connect to it.
class LoopbackListener
{
public:
    LoopbackListener()
    {
        // SOCK_NONBLOCK lets accept in WasContacted return at once when no connection is queued,
        // instead of blocking the test.
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        // The port stays 0, so bind picks a free one, and getsockname then reads it back for the
        // URL.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // If any step fails, url_ stays empty, and the test asserts on that before using it.
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket_, 4) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/sheet.xsl";
    }
    ~LoopbackListener() { ::close(socket_); }

    const std::string& Url() const { return url_; }
    // A connection that reached the listen queue is accepted at once.
    bool WasContacted() const
    {
        const int connection = ::accept(socket_, nullptr, nullptr);
        if (connection >= 0)
            ::close(connection);
        // A negative result means no connection was waiting.
        return connection >= 0;
    }

private:
    int socket_ = -1;
    std::string url_;
};

// Sheet(top, body) places top at the top level of the sheet, where include and import go. It
// places body inside <out> in the template matching "/".
std::string Sheet(const std::string& top, const std::string& body)
{
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" + top +
           "<xsl:template match=\"/\"><out>" + body + "</out></xsl:template></xsl:stylesheet>";
}
} // namespace

TEST_F(XmlHostileTest, WhatStyleSheetsNameStaysInsideTheDataFolderAndItsBounds)
{
    // The listener is created first so its URL can appear in the cases; nothing may connect to it
    // during the whole test.
    const LoopbackListener listener;
    ASSERT_FALSE(listener.Url().empty());
    std::ofstream(outside_ / "secret.xml") << "<s>SECRET</s>";
    std::ofstream(outside_ / "steal.xsl") << Sheet("", "<xsl:value-of select=\"'STOLEN'\"/>");
    // linkout lies in the data folder by name but resolves outside it, so cases that go through it
    // must be refused as well.
    boost::filesystem::create_directory_symlink(outside_, folder_ / "linkout");
    Write("bomb.xml", ZephTest::EntityBomb());
    Write("inside.xml", "<i>INSIDE</i>");
    Write("part.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                      "<xsl:variable name=\"part\" select=\"'PART'\"/></xsl:stylesheet>");
    // secretUrl names the outside file by an absolute file URL rather than by a relative path.
    const std::string secretUrl = "file://" + (outside_ / "secret.xml").string();
    struct Case
    {
        const char* name;
        std::string href;  // of the document's own style sheet
        std::string sheet; // written as "sheet.xsl" when href names it
        const char* report;
    };
    const Case cases[] = {
        {"escaping href", "../outside/steal.xsl", "", "leaves the data and home folders"},
        {"absolute href", (outside_ / "steal.xsl").string(), "", "leaves the data and home folders"},
        {"href through a link", "linkout/steal.xsl", "", "leaves the data and home folders"},
        {"network href", listener.Url(), "", "is not a local file"},
        {"document() outside", "sheet.xsl", Sheet("", "<xsl:value-of select=\"document('../outside/secret.xml')\"/>"),
         "leaves the data and home folders"},
        {"document() of a file URL outside", "sheet.xsl",
         Sheet("", "<xsl:value-of select=\"document('" + secretUrl + "')\"/>"), "leaves the data and home folders"},
        {"document() through a link", "sheet.xsl",
         Sheet("", "<xsl:value-of select=\"document('linkout/secret.xml')\"/>"), "leaves the data and home folders"},
        {"document() of a URL", "sheet.xsl", Sheet("", "<xsl:value-of select=\"document('" + listener.Url() + "')\"/>"),
         "is not a local file"},
        {"document() of a bomb", "sheet.xsl", Sheet("", "<xsl:value-of select=\"document('bomb.xml')\"/>"),
         "Unable to load XML file"},
        {"include outside", "sheet.xsl", Sheet("<xsl:include href=\"../outside/steal.xsl\"/>", ""),
         "leaves the data and home folders"},
        {"import of a URL", "sheet.xsl", Sheet("<xsl:import href=\"" + listener.Url() + "\"/>", ""),
         "is not a local file"},
    };
    for (const Case& c : cases)
    {
        // Cases with an empty sheet point href straight at an outside or network sheet. The other
        // cases rewrite sheet.xsl, which their href names.
        if (!c.sheet.empty())
            Write("sheet.xsl", c.sheet);
        const std::string styled =
            Write("styled.xml", "<?xml-stylesheet type=\"text/xsl\" href=\"" + c.href + "\"?><root/>");
        lines_.clear();
        // The relative name resolves in the data folder, which is the working folder.
        Document document = Own(XML::Interpret("styled.xml"));
        ASSERT_NE(document, nullptr) << c.name;
        // A refused sheet leaves the plain document; a refused document() an empty node set.
        std::string text;
        XML::GetText(document->getDocumentElement(), text);
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find("STOLEN"), std::string::npos) << c.name << ": " << text;
        // Each case must give exactly one report, and its text says why the name was refused.
        ASSERT_EQ(lines_.size(), 1u) << c.name;
        EXPECT_NE(lines_[0].find(c.report), std::string::npos) << c.name << ": " << lines_[0];
    }
    // This is checked once, after all cases: a network attempt in any case would have left a
    // connection waiting in the queue.
    EXPECT_FALSE(listener.WasContacted());

    // Including itself ends the transform, as Xalan refuses the cycle.
    Write("sheet.xsl", Sheet("<xsl:include href=\"sheet.xsl\"/>", "x"));
    Write("styled.xml", "<?xml-stylesheet type=\"text/xsl\" href=\"sheet.xsl\"?><root/>");
    // The self-include leaves the untransformed document, whose root is still root.
    EXPECT_EQ(XML::GetTagName(Own(XML::Interpret("styled.xml"))->getDocumentElement()), "root");

    // Inside the data folder, names resolve from the sheet's own folder.
    boost::filesystem::create_directory(folder_ / "Sheets");
    // Both "../part.xsl" and document('../inside.xml') are resolved from the Sheets folder, so
    // both name files in the data folder; part.xsl supplies $part.
    Write("Sheets/sheet.xsl", Sheet("<xsl:include href=\"../part.xsl\"/>",
                                    "<xsl:value-of select=\"concat(document('../inside.xml'), $part)\"/>"));
    Write("styled.xml", "<?xml-stylesheet type=\"text/xsl\" href=\"Sheets/sheet.xsl\"?><root/>");
    lines_.clear();
    Document document = Own(XML::Interpret("styled.xml"));
    ASSERT_NE(document, nullptr);
    // "INSIDE" comes from inside.xml and "PART" comes from the variable in the included sheet.
    EXPECT_EQ(XML::GetChildText(document.get(), "out", ""), "INSIDEPART");
    EXPECT_TRUE(lines_.empty()) << lines_[0];
}

TEST_F(XmlHostileTest, AnElementWithTooManyAttributesFailsItsLoad)
{
    // element(n) builds an empty element r with n attributes, a0 up to a(n-1), each with the value
    // '1'.
    const auto element = [](size_t count)
    {
        std::string text = "<r";
        for (size_t i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "='1'";
        return text + "/>";
    };
    xercesc::XercesDOMParser parser;
    // Exactly kAttributeLimit attributes still load, so the limit is inclusive.
    EXPECT_NE(XML::LoadFile(parser, Write("many.xml", element(XML::kAttributeLimit))), nullptr);
    // Quoted "=" and those of comments and text are not attributes.
    EXPECT_NE(
        XML::LoadFile(parser, Write("text.xml", "<r a='" + std::string(2000, '=') + "'><!--" + std::string(2000, '=') +
                                                    "-->" + std::string(2000, '=') + "</r>")),
        nullptr);
    EXPECT_TRUE(lines_.empty());

    const std::string tooMany = Write("too-many.xml", element(100000));
    // 100000 attributes is far beyond the limit.
    EXPECT_EQ(XML::LoadFile(parser, tooMany), nullptr);
    // The same in UTF-16, whose bytes hide the text from a byte scan.
    std::string wide = "\xFF\xFE";
    for (const char c : element(XML::kAttributeLimit + 1))
        wide += {c, '\0'};
    const std::string wideFile = Write("wide.xml", wide);
    EXPECT_EQ(XML::LoadFile(parser, wideFile), nullptr);
    // One report per refused file, in order; the loads that succeeded reported nothing.
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NE(lines_[0].find("Unable to load XML file: " + tooMany), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[1].find("Unable to load XML file: " + wideFile), std::string::npos) << lines_[1];
}
