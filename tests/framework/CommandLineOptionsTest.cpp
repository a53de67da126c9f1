/*
 * Tests two things: SplitWords, which cuts a command-line string into words, and ParseString,
 * which reads such a string into the options declared on a CommandLineOptions. SplitWords is
 * checked against a table of texts and the words each should give. The fixture declares its
 * options in SetUp, before any ParseString. The tests then read the variables map. A later parse
 * does not replace a value an earlier parse stored, and a line with any bad part adds nothing at
 * all.
 */
#include "framework/CommandLineOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace po = boost::program_options;

namespace
{
// Backslashes are literal unless they come before a quote. Before a quote, 2n backslashes give n
// backslashes and the quote opens or closes quoting, while 2n+1 give n backslashes and a literal
// quote. An empty quoted pair is an empty word.
TEST(CommandLineWords, FollowTheWindowsRules)
{
    const struct
    {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  zeph   -w 800\t-h ", {"zeph", "-w", "800", "-h"}},
        {R"("C:\Program Files\zeph.exe" --level "Big Level")",
         {R"(C:\Program Files\zeph.exe)", "--level", "Big Level"}},
        {R"(a\\b c\\\d)", {R"(a\\b)", R"(c\\\d)"}},
        {R"(\"quoted\")", {R"("quoted")"}},
        {R"(a\\"b c" d)", {R"(a\b c)", "d"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"(x "" y)", {"x", "", "y"}},
        {R"(trailing\\)", {R"(trailing\\)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GAF::CommandLineOptions::SplitWords(c.text), c.words) << c.text;
}

class CommandLineOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // "nopreloading" is a flag that takes no value. "help" and "executable-name" are not
        // declared here, yet the tests expect both.
        options_.Description().add_options()("width", po::value<int>(), "window width")(
            "level", po::value<std::string>(), "level to load")("nopreloading", "no preloading");
    }
    bool Has(const char* name) const { return options_.Variables().count(name) != 0; }

    GAF::CommandLineOptions options_;
};

TEST_F(CommandLineOptionsTest, FirstParseWinsForEveryOptionItHolds)
{
    // The quoted first word becomes "executable-name" without its quotes.
    options_.ParseString("\"zeph\" --width 800 --level \"Main Street\"");
    options_.ParseString("zeph.exe --width 1024 --nopreloading -h");
    EXPECT_EQ(options_.Variables()["width"].as<int>(), 800);
    EXPECT_EQ(options_.Variables()["level"].as<std::string>(), "Main Street");
    EXPECT_EQ(options_.Variables()["executable-name"].as<std::string>(), "zeph");
    EXPECT_TRUE(Has("nopreloading"));
    EXPECT_TRUE(Has("help"));
}

TEST_F(CommandLineOptionsTest, BadLinesAreIgnoredWhole)
{
    // The bad lines have an undeclared option, a width that is not an integer, a stray positional
    // word, and a width with no value. Each one also carries a valid --level, so finding "level"
    // absent shows that the whole line was dropped.
    for (const char* bad : {
             "zeph --level x --undeclared 1",
             "zeph --level x --width abc",
             "zeph --level x stray",
             "zeph --level x --width",
         })
    {
        options_.ParseString(bad);
        EXPECT_FALSE(Has("level")) << bad;
        EXPECT_FALSE(Has("executable-name")) << bad;
    }
    options_.ParseString("");
    EXPECT_TRUE(options_.Variables().empty());

    // A good line still parses after the rejected ones.
    options_.ParseString("zeph --width 640");
    EXPECT_EQ(options_.Variables()["width"].as<int>(), 640);
}
} // namespace
