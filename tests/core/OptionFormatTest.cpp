/*
 * Tests the option text format in three parts. The lexer splits text into tokens, the parser reads
 * [section] headers and key = value statements into a map of sections, and the writer turns that
 * map back into text. The writer's output is compared with a fixture file and must parse back into
 * the same map.
 */
#include "core/SYS/OptionFormat.h"

#include "core/SYS/OptionLexer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Collects every token the lexer gives for the text; by default = is the only delimiter and comes
// back as a token of its own.
std::vector<std::string> Tokens(const std::string& text, const char* delimiters = "=")
{
    SYS::OptionLexer lexer(text.data(), text.data() + text.size(), delimiters);
    std::vector<std::string> tokens;
    for (SYS::OptionLexer::Token token; lexer.Next(token);)
        tokens.push_back(token.text);
    return tokens;
}

struct LexerCase
{
    std::string text;
    std::vector<std::string> tokens;
};

TEST(OptionLexerTest, SplitsTokensAsTheFileFormatSays)
{
    // 600 characters are more than one token holds, so they come out as 511 and 89.
    const std::string longRun(600, 'a');
    const std::vector<LexerCase> cases = {
        {"a=b", {"a", "=", "b"}},
        {"a", {"a"}},
        {"  a \t b\r\n", {"a", "b", ""}},
        {"a // note = x\nb", {"a", "b"}},
        {"a/*x*/b", {"ab"}},
        {"a /* x */ b", {"a", "b"}},
        {"a /* never closed", {"a", ""}},
        {"Models/Textures", {"Models/Textures"}},
        {"\"hello world = [x] // y\"", {"hello world = [x] // y"}},
        {R"("a\"b\\c\d")", {"a\"b\\cd"}},
        {"ab\"cd\"", {"ab", "cd"}},
        {"\"\" x", {"", "x"}},
        {"\"open", {"open"}},
        {std::string("x\0y", 3), {"x"}},
        {std::string("\0x", 2), {}},
        {"[ General ]", {"[", "General", "]"}},
        {longRun, {std::string(511, 'a'), std::string(89, 'a')}},
        {"\"" + longRun + " b\"", {std::string(511, 'a'), std::string(89, 'a'), "b", ""}},
    };
    // Comments vanish, even an = inside one, and a block comment between two letters joins them.
    // Quotes keep spaces, =, brackets and comment marks, a backslash takes the next character as
    // it is, and a quote also starts a new token. A zero byte ends the text.
    for (const LexerCase& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text.substr(0, 40);
}

TEST(OptionLexerTest, EmptyDelimiterSetMakesEqualsAnOrdinaryCharacter)
{
    // With no delimiters, = joins the letters around it into one token.
    EXPECT_EQ(Tokens("a=b 1", ""), (std::vector<std::string>{"a=b", "1"}));
}

// The store flattened: "[section]key=value;" in byte order.
std::string Flatten(const SYS::OptionSections& sections)
{
    std::string text;
    for (const auto& [name, keys] : sections)
        for (const auto& [key, value] : keys)
            text += "[" + name + "]" + key + "=" + value + ";";
    return text;
}

struct ParseCase
{
    std::string text;
    bool ok;
    std::string store;
};

TEST(OptionParserTest, ReadsStatementsAndRefusesMalformedFiles)
{
    const std::vector<ParseCase> cases = {
        {"[ General ]\r\nTitle = x", true, "[General]Title=x;"},
        {"[General]\r\nTitle=abc\r\n", true, "[General]Title=abc;"},
        {"[General\r\n]\r\nA = 1", true, "[]A=1;"},
        {"[A B ]\nk = v", true, "[B]k=v;"},
        {"[]\nk = v", true, "[]k=v;"},
        {"Title = hello world\r\n", true, "[]Title=hello world;"},
        {"Title = \"hello world\"", true, "[]Title=hello world;"},
        {R"(T = "\"hi\"")", true, "[]T=\"hi\";"},
        {"a = 1\r\nb = 2", true, "[]a=1;[]b=2;"},
        {"a = b c = d", true, "[]a=b;[]c=d;"},
        {"x = 1\nx = 2\n", true, "[]x=2;"},
        {"a = 1 // note\n/* block\n */ b = Models/Textures // end", true, "[]a=1;[]b=Models/Textures;"},
        {"a = \"\"\n", true, "[]a=;"},
        {"a = \"\" \"\" b", true, "[]a=b;"},
        {"a = 1\nb =\n", true, "[]a=1;[]b=;"},
        {"a = 1\nb =", true, "[]a=1;"},
        {"a = 1\nkey", true, "[]a=1 key;"},
        {"a = 1\n\"\" b = 2", true, "[]a=1;[]b=2;"},
        {"[S]\nkey", true, ""},
        {"a = 1\n[S] \"\" b = 2", true, "[]a=1;"},
        {"a = 1\n", true, "[]a=1;"},
        {"", true, ""},
        {"a =\nb = 2", false, ""},
        {"a = \n[S]\nb = 2", false, ""},
        {"a = x ] y", false, ""},
        {"key\n", false, ""},
        {"a \"\" 1", false, ""},
        {"[General", false, ""},
        {"[A B", false, ""},
    };
    // Unquoted values run to the end of the line or to the next key =, and a later duplicate key
    // replaces the earlier value. A value word on a line of its own is added to the previous
    // value, a key with nothing after it at the very end of the text is dropped, and a header with
    // more than one word keeps the last word.
    for (const ParseCase& c : cases)
    {
        SYS::OptionSections sections;
        std::string lastValue;
        EXPECT_EQ(SYS::ParseOptionText(c.text.data(), c.text.data() + c.text.size(), sections, lastValue), c.ok)
            << c.text;
        // The store is compared only for text that parses; the partial store left by a failure is
        // not checked.
        if (c.ok)
        {
            EXPECT_EQ(Flatten(sections), c.store) << c.text;
        }
    }
}

TEST(OptionParserTest, FailureTellsTheLastValueRead)
{
    const std::string text = "a = first\nb = second\nc =\nd = x";
    SYS::OptionSections sections;
    std::string lastValue;
    EXPECT_FALSE(SYS::ParseOptionText(text.data(), text.data() + text.size(), sections, lastValue));
    // Parsing fails at c, so the last value read is b's.
    EXPECT_EQ(lastValue, "second");
}

TEST(OptionParserTest, FailureTellsTheLineWhereReadingStopped)
{
    struct Case
    {
        const char* text;
        size_t line;
    };
    const Case cases[] = {
        {"a = first\nb = second\nc =\nd = x", 4},
        {"[Gener", 1},
        {"[General]\r\nTitle = x\r\n[Gener\r\n\r\n", 3},
        {"a = 1\r\n\r\n]\r\n", 3},
    };
    // Lines count from 1 and a CRLF counts as one line break; the reported line is where reading
    // stopped, not counting blank lines after it.
    for (const Case& c : cases)
    {
        const std::string text = c.text;
        SYS::OptionSections sections;
        std::string lastValue;
        size_t line = 0;
        EXPECT_FALSE(SYS::ParseOptionText(text.data(), text.data() + text.size(), sections, lastValue, &line))
            << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

TEST(OptionWriterTest, WritesTheCanonicalLayout)
{
    SYS::OptionSections sections;
    sections[""]["Version"] = "2";
    sections["General"]["Title"] = "My Game";
    sections["General"]["FirstLevel"] = "Intro";
    sections["Quoting"]["quote"] = "say \"hi\"";
    sections["Quoting"]["path"] = "C:\\data";
    sections["Quoting"]["empty"] = "";
    sections["Quoting"]["equals"] = "a=b";
    sections["Quoting"]["high"] = "caf\xc3\xa9";
    sections["Quoting"]["plain"] = "Models/Textures";
    // An empty section is kept and must survive the round trip below.
    sections["Empty"];
    std::ifstream golden(ZEPH_FIXTURES "/options/canonical.cfg", std::ios::binary);
    ASSERT_TRUE(golden);
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    // The output must match the golden file byte for byte, so the layout, quoting and escaping are
    // all fixed by that file.
    const std::string written = SYS::WriteOptionText(sections);
    EXPECT_EQ(written, expected);

    SYS::OptionSections reread;
    std::string lastValue;
    ASSERT_TRUE(SYS::ParseOptionText(written.data(), written.data() + written.size(), reread, lastValue));
    // Parsing the written text gives back every section and value, including the empty ones.
    EXPECT_EQ(reread, sections);
}
} // namespace
