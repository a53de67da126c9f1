/*
 * Checks the uuencode and uudecode Lua globals and the C++ UuEncodeFile and UuDecode behind them.
 * Encoded text is compared line by line with Python's binascii (backtick for zero), framed by a
 * "\r\nbegin 0666 name" header and a "`" line then "end". Decoding is checked by round trips, by
 * hand-worked texts and by refused inputs and paths. Relative names refer to the data folder, and
 * decoding writes only inside the home folder.
 */
#include "game/web/UuCodec.h"

#include "GameFolders.h"
#include "LoopbackService.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "support/LuaStateFixture.h"

#include <vector>

namespace
{
using namespace std::string_literals;

class UuCodecTest : public ZephTest::GameFolders
{
protected:
    void SetUp() override
    {
        GameFolders::SetUp();
        state_ = LuaPlus::LuaState::Create();
        Orvane::RegisterUuGlobals(state_->GetGlobals());
    }
    void TearDown() override
    {
        LuaPlus::LuaState::Destroy(state_);
        GameFolders::TearDown();
    }

    std::string Lua(const std::string& code) { return ZephTest::RunLua(state_, code); }
    LuaPlus::LuaObject Global(const char* name) { return state_->GetGlobals()[name]; }
    std::string GlobalText(const char* name)
    {
        const LuaPlus::LuaObject value = Global(name);
        return value.IsString() ? std::string(value.GetString(), value.StrLen()) : "<not a string>";
    }

    // The data lines of Python's binascii for each file, 45 bytes a line, ended by "\r\n"; the
    // files' texts are separated by a line "--".
    static std::string PythonLines(const std::vector<std::string>& paths)
    {
        // Python writes each file's lines, turns every "\n" into "\r\n", then ends with a "--\n"
        // line; an empty file gives only "--\n".
        std::string command = "python3 -c \"import binascii, sys\n"
                              "for p in sys.argv[1:]:\n"
                              "  d = open(p, 'rb').read()\n"
                              "  for i in range(0, len(d), 45): sys.stdout.write(binascii.b2a_uu(d[i:i + 45], "
                              "backtick=True).decode().replace('\\n', '\\r\\n'))\n"
                              "  sys.stdout.write('--\\n')\"";
        for (const std::string& path : paths)
            command += " " + path;
        return ZephTest::CommandOutput(command);
    }

    LuaPlus::LuaState* state_ = nullptr;
};

std::string AllByteValues()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

TEST_F(UuCodecTest, EncodesFilesAsBinasciiWritesTheirLines)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"abc", "abc"},
        {"45 bytes", ZephTest::GameFolders::Bytes(45, 1)},
        {"46 bytes", ZephTest::GameFolders::Bytes(46, 2)},
        {"all byte values", AllByteValues()},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
    {
        paths.push_back("in" + std::to_string(paths.size()) + ".bin");
        Write(paths.back(), c.bytes);
    }
    std::string python = PythonLines(paths);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        // The chunks are taken off the front in the same order the paths were passed.
        const size_t end = python.find("--\n");
        ASSERT_NE(end, std::string::npos) << "Python's output ends early";
        const std::string lines = python.substr(0, end);
        python.erase(0, end + 3);
        ASSERT_EQ(Lua("text = uuencode('" + paths[i] + "')"), "") << cases[i].name;
        EXPECT_EQ(cases[i].bytes.empty(), lines.empty()) << cases[i].name << ": Python gave no lines";
        EXPECT_EQ(GlobalText("text"), "\r\nbegin 0666 " + paths[i] + "\r\n" + lines + "`\r\nend\r\n") << cases[i].name;
    }
    // Worked by hand.
    Write("in.bin", "abc");
    EXPECT_EQ(Orvane::UuEncodeFile("in.bin"), "\r\nbegin 0666 in.bin\r\n#86)C\r\n`\r\nend\r\n");
    Write("in.bin", "");
    EXPECT_EQ(Orvane::UuEncodeFile("in.bin"), "\r\nbegin 0666 in.bin\r\n`\r\nend\r\n");
}

TEST_F(UuCodecTest, TheHeaderNamesThePartAfterTheLastSeparator)
{
    Write("Sub/Ghost.bin", "x");
    // The header keeps only the name after the last '/' or '\\'. The second call finds
    // "Sub/Ghost.bin" through a lower-case path with a backslash, and '!' begins the one-byte data
    // line.
    EXPECT_EQ(Orvane::UuEncodeFile("Sub/Ghost.bin").rfind("\r\nbegin 0666 Ghost.bin\r\n!", 0), 0u);
    EXPECT_EQ(Orvane::UuEncodeFile("sub\\ghost.bin").rfind("\r\nbegin 0666 ghost.bin\r\n!", 0), 0u);
}

TEST_F(UuCodecTest, DecodingGivesFilesBackByteForByte)
{
    // Line ends, a zero byte, 0xff and a backtick must all survive; the sizes sit around the
    // 45-byte line length.
    const std::string special = "\r\n\x1a\r\r\n\n\0\xff`"s;
    for (size_t size : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 1000u, 4099u})
    {
        const std::string bytes = special + Bytes(size, static_cast<unsigned>(size));
        Write("in.bin", bytes);
        ASSERT_EQ(Lua("ok = uudecode(uuencode('in.bin'), '" + home_ + "/out.bin')"), "");
        EXPECT_TRUE(Global("ok").GetBoolean()) << size;
        EXPECT_EQ(Read(home_ + "/out.bin"), bytes) << size;
    }
}

std::string Repeated(const std::string& text, int count)
{
    std::string repeated;
    while (count-- > 0)
        repeated += text;
    return repeated;
}

// "!" is 1: a group of four gives the bytes 4, 16 and 65.
TEST_F(UuCodecTest, DecodesLinesAsWorkedByHand)
{
    // "M" gives 45, and 60 '!' make 15 groups, that is 45 bytes of 4, 16, 65. The line runs past
    // 127 characters, and the rest must be dropped while the next line still decodes to "abc".
    const std::string longLine = "M" + std::string(60, '!') + std::string(100, 'z');
    // In the "missing characters" case, '8' is 24 and '6' is 22 and the absent fourth character
    // reads as 0: 24<<2 | 22>>4 = 97 'a', (22&15)<<4 = 96 '`', and then 0.
    const struct
    {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"one line", "begin 644 x\n#86)C\n`\nend\n", "abc"},
        {"carriage returns", "\r\nbegin 0666 x\r\n#86)C\r\n`\r\nend\r\n", "abc"},
        {"missing characters read as `", "begin\n#86\n", "a`\0"s},
        {"text before begin and after end", "x\nbegin\n#86)C\nend\n#86)C\n", "abc"},
        {"no end line", "begin\n#86)C", "abc"},
        {"a line of length 0 ends", "begin\n`\n#86)C\n", ""},
        {"an empty line ends", "begin\n\n#86)C\n", ""},
        {"characters past the 127th dropped", "begin\n" + longLine + "\n#86)C\n",
         Repeated("\x04\x10"
                  "A",
                  15) +
             "abc"},
        {"a line beginning with begin", "beginning\n#86)C\n", "abc"},
    };
    for (const auto& c : cases)
    {
        // "stale" shows that the result replaces what the string held rather than being appended
        // to it.
        std::string bytes = "stale";
        EXPECT_TRUE(Orvane::UuDecode(c.text, bytes)) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    std::string bytes;
    // Without a begin line there is no block, so decoding fails.
    EXPECT_FALSE(Orvane::UuDecode("#86)C\nend\n", bytes));
    EXPECT_FALSE(Orvane::UuDecode("", bytes));
}

TEST_F(UuCodecTest, RefusesTextsWithoutBlocksAndPathsOutsideTheirFolders)
{
    // A Lua string literal, with escaped newlines, that holds a valid block.
    const std::string text = "\"begin 0666 x\\n#86)C\\nend\\n\"";
    const struct
    {
        const char* name;
        std::string path;
    } refused[] = {
        {"no block", ""},
        {"climbing out", "../x"},
        {"absolute elsewhere", root_ + "/x"},
        {"the data folder", "x"},
        {"a missing folder", home_ + "/missing/x"},
    };
    for (const auto& c : refused)
    {
        // The "no block" case writes to home_/x, a path that would otherwise be allowed.
        const std::string path = c.path.empty() ? home_ + "/x" : c.path;
        ASSERT_EQ(
            Lua("ok = uudecode(" + (c.path.empty() ? std::string("'no block here'") : text) + ", '" + path + "')"), "")
            << c.name;
        EXPECT_FALSE(Global("ok").GetBoolean()) << c.name;
        // Nothing may appear at the target or at any of the other candidate places.
        EXPECT_FALSE(Exists(path) || Exists(home_ + "/x") || Exists(root_ + "/x") || Exists("x")) << c.name;
    }
    EXPECT_EQ(CountLogLines("uudecode: '" + home_ + "/missing/x' cannot be written"), 1u);

    Write(root_ + "/outside.bin", "abc");
    // Encoding a file outside the folders, or a missing one, yields an empty string rather than an
    // error.
    EXPECT_EQ(Lua("a = uuencode('" + root_ + "/outside.bin'); b = uuencode('missing.bin')"), "");
    EXPECT_EQ(GlobalText("a"), "");
    EXPECT_EQ(GlobalText("b"), "");
    EXPECT_NE(Lua("uudecode('x')").find("bad argument"), std::string::npos);
    EXPECT_NE(Lua("uuencode(5)").find("bad argument"), std::string::npos);
}
} // namespace
