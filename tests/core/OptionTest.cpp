/*
 * Tests the option store in two layers: SYS_FileOptionHandle turns typed values into text under
 * string keys and back, and SYS_Option adds section selection and typed getters with defaults over
 * a handle opened from a file. The first two tests use a handle purely in memory, writing typed
 * values and reading them back as text, then setting text and reading it back typed. The file
 * tests use FileTest's folder helpers to check opening, logged errors and section lookups. They
 * also check that a flush replaces the whole file, keeps permissions and symbolic links, refuses
 * non-regular files, and never lets a concurrent reader see a partly written file.
 */
#include "core/SYS/Option.h"

#include "FileTestSupport.h"
#include "core/SYS/Thread.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace
{
using ZephTest::FileTest;

TEST(OptionHandleTest, WritesValuesInTheirTextForms)
{
    // Nothing here calls Flush, so every check below works on the values held in memory.
    SYS_FileOptionHandle handle("unused");
    const float half = 0.5f, three = 3.f, big = 1e10f;
    const int16_t shorts[] = {1, -2, 3};
    const uint8_t bytes[] = {1, 2};
    const uint8_t raw[] = {0xAB, 0x01};
    const uint32_t words[] = {4294967295u};
    const float floats[] = {1.5f, 2.f};
    const int8_t minus = -5;
    // Each case writes the source with its type and count, then reads key k back as text. The
    // cases show the text forms: floats end in "f" and whole floats in ".f", array entries are
    // each followed by a space, uint8 arrays are padded to width 2, 4294967295u prints as -1, and
    // byte strings print two upper-case hex digits per byte.
    const struct
    {
        uint32_t type;
        const void* source;
        uint32_t count;
        const char* text;
    } cases[] = {
        {SYS::kOptionFloat, &half, 1, "0.5f"},          {SYS::kOptionFloat, &three, 1, "3.f"},
        {SYS::kOptionFloat, &big, 1, "1e+10.f"},        {SYS::kOptionInt8, &minus, 1, "-5"},
        {SYS::kOptionInt16Array, shorts, 3, "1 -2 3 "}, {SYS::kOptionUInt8Array, bytes, 2, " 1  2 "},
        {SYS::kOptionUInt32Array, words, 1, "-1 "},     {SYS::kOptionFloatArray, floats, 2, "1.5f 2.f "},
        {SYS::kOptionByteString, raw, 2, "AB 01 "},     {SYS::kOptionString, "a b", 0, "a b"},
    };
    SYS::OptionSections expected;
    for (const auto& c : cases)
    {
        // Each Write replaces the previous value of k, and a string source takes a count of 0.
        ASSERT_TRUE(handle.Write("k", c.type, c.source, c.count));
        char text[64] = {};
        ASSERT_TRUE(handle.Read("k", SYS::kOptionString, text, sizeof text));
        EXPECT_STREQ(text, c.text);
    }
    // Write fails for type code 16, but the key written earlier is kept and the store stays dirty.
    EXPECT_FALSE(handle.Write("k", 16, &half, 1));
    EXPECT_TRUE(handle.HasKey("k"));
    EXPECT_TRUE(handle.IsDirty());
}

TEST(OptionHandleTest, ReadsValuesFromText)
{
    SYS_FileOptionHandle handle("unused");
    // Stores the raw text as k, so each Read below parses exactly that text.
    const auto set = [&handle](const char* text) { handle.Write("k", SYS::kOptionString, text, 0); };
    int32_t integer = -7;
    for (const char* text : {"true", "True", "TRUE"})
    {
        set(text);
        ASSERT_TRUE(handle.Read("k", SYS::kOptionInt32, &integer, 1)) << text;
        EXPECT_EQ(integer, 1);
    }
    set("false");
    ASSERT_TRUE(handle.Read("k", SYS::kOptionInt32, &integer, 1));
    EXPECT_EQ(integer, 0);
    set("-12");
    ASSERT_TRUE(handle.Read("k", SYS::kOptionInt32, &integer, 1));
    EXPECT_EQ(integer, -12);
    // These texts are all rejected as Int32: a float suffix, a leading or trailing blank, empty
    // text, a value beyond int32 range and a non-digit. Resetting to -7 shows that a failed Read
    // leaves the output untouched.
    for (const char* text : {"3.f", " 12", "12 ", "", "99999999999", "x"})
    {
        set(text);
        integer = -7;
        EXPECT_FALSE(handle.Read("k", SYS::kOptionInt32, &integer, 1)) << text;
        EXPECT_EQ(integer, -7);
    }

    set("300");
    uint8_t byte = 0;
    ASSERT_TRUE(handle.Read("k", SYS::kOptionUInt8, &byte, 1));
    // "300" does not fail for a uint8; it wraps, and 300 - 256 gives 44.
    EXPECT_EQ(byte, 44);

    float value = 9.f;
    set("1e+10.f");
    ASSERT_TRUE(handle.Read("k", SYS::kOptionFloat, &value, 1));
    // The text that Write produced for 1e10f parses back to exactly the same float.
    EXPECT_EQ(value, 1e10f);
    set("none");
    value = 9.f;
    // "none" is read as success and leaves the output at its old value.
    EXPECT_TRUE(handle.Read("k", SYS::kOptionFloat, &value, 1));
    EXPECT_EQ(value, 9.f);

    int32_t four[4] = {9, 9, 9, 9};
    set("1 2 3");
    {
        ZephTest::LogCapture log(SYS::Error);
        // Without a trailing blank, "1 2 3" counts as too few values for 4. The read fails, logs
        // exactly one error naming the value, key and count, and four stays at 9.
        EXPECT_FALSE(handle.Read("k", SYS::kOptionInt32Array, four, 4));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("value '1 2 3' of key 'k' holds fewer than 4 values"), std::string::npos);
    }
    EXPECT_EQ(four[0], 9);
    set("1 2 3 ");
    ASSERT_TRUE(handle.Read("k", SYS::kOptionInt32Array, four, 4));
    // The sum is 1 + 2·10 + 3·100 = 321, so the fourth element, which held 9, must now be 0.
    EXPECT_EQ(four[0] + four[1] * 10 + four[2] * 100 + four[3] * 1000, 321);
    set("");
    // With a count of 0, empty text fails, but "5" succeeds without writing anything: four[0]
    // still holds the 1 from the read above.
    EXPECT_FALSE(handle.Read("k", SYS::kOptionInt32Array, four, 0));
    set("5");
    EXPECT_TRUE(handle.Read("k", SYS::kOptionInt32Array, four, 0));
    EXPECT_EQ(four[0], 1);

    uint8_t raw[3] = {};
    set("AB 1f zz");
    // Hex pairs are read without regard to case, and the unparsable "zz" leaves its byte at 0.
    ASSERT_TRUE(handle.Read("k", SYS::kOptionByteString, raw, 3));
    EXPECT_EQ(raw[0], 0xAB);
    EXPECT_EQ(raw[1], 0x1F);
    EXPECT_EQ(raw[2], 0);

    char small[4];
    set("abcdef");
    // A string read is cut to the buffer: 4 bytes hold "abc" plus the terminator.
    ASSERT_TRUE(handle.Read("k", SYS::kOptionString, small, sizeof small));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(handle.Read("absent", SYS::kOptionString, small, sizeof small));
}

// Supplies Path, WriteFile, ReadFile, CountLines and folder_ from FileTest for the file tests
// below.
class OptionFileTest : public FileTest
{
};

TEST_F(OptionFileTest, TypedReadsThroughSysOption)
{
    // "long" holds 600 characters so that GetCString has to cut it; "Bad" has a single value for
    // the map reader to skip.
    WriteFile("game.cfg", "[Main]\nflag = 1\nno = 0\nyes = YES\nint = 3.f\ncount = 7\nspeed = 2.5f\n"
                          "color = 10 20 30 40\nshort = 1 2 3\npos = 1 2 3\nname = \"a b\"\n"
                          "long = " +
                              std::string(600, 'x') +
                              "\n[Icons]\nOpen = 1 2\nSave = 3 4\nBad = 5\n"
                              "[Colour2]\nk = v\n");
    SYS_Option option;
    ASSERT_TRUE(option.Open(Path("game.cfg")));
    EXPECT_FALSE(option.SetSection("Missing"));
    EXPECT_EQ(option.GetHandle()->GetSectionCount(), 4u);
    ASSERT_TRUE(option.SetSection("Main"));
    EXPECT_FALSE(option.SetSection("Absent"));
    // A failed SetSection keeps the section that was selected before.
    EXPECT_EQ(option.GetSectionName(), "Main");

    EXPECT_TRUE(option.GetBool("flag", false));
    EXPECT_FALSE(option.GetBool("no", true));
    // "YES" gives false rather than the default true.
    EXPECT_FALSE(option.GetBool("yes", true));
    EXPECT_TRUE(option.GetBool("missing", true));
    EXPECT_EQ(option.GetInt("count", 1), 7);
    // "3.f" is not an integer, so the default 5 comes back and exactly one error line is logged.
    EXPECT_EQ(option.GetInt("int", 5), 5);
    EXPECT_EQ(CountLines("[Error (0)] SYS_Option: value '3.f' of key 'int' is not an integer"), 1u);
    EXPECT_EQ(option.GetByte("count"), 7);
    EXPECT_EQ(option.GetFloat("speed", 0.f), 2.5f);
    EXPECT_STREQ(option.GetCString("name", "d"), "a b");
    EXPECT_STREQ(option.GetCString("missing", "d"), "d");
    // Longer text is cut to kTextCapacity - 1 characters, leaving room for the terminator.
    EXPECT_EQ(std::strlen(option.GetCString("long", "")), SYS_Option::kTextCapacity - 1);

    uint8_t rgba[4] = {};
    ASSERT_TRUE(option.GetColor("color", rgba));
    EXPECT_EQ(rgba[3], 40);
    uint8_t unchanged[4] = {1, 1, 1, 1};
    // "short" has only three values where a colour needs four, so GetColor fails and the buffer
    // stays 1s.
    EXPECT_FALSE(option.GetColor("short", unchanged));
    EXPECT_EQ(unchanged[0], 1);
    float vector[3] = {};
    ASSERT_TRUE(option.GetVector("pos", vector, 3));
    EXPECT_EQ(vector[2], 3.f);

    // Selects the section named by the prefix followed by the index, here "Colour2".
    ASSERT_TRUE(option.SetIndexedSection("Colour", 2));
    EXPECT_EQ(option.GetString("k", ""), "v");

    struct V2
    {
        float x, y;
    };
    ASSERT_TRUE(option.SetSection("Icons"));
    std::map<std::string, V2> icons;
    // Parses each key of the current section as a V2. "Bad" has only one value and is left out,
    // which leaves 2 entries.
    SYS_OptionToStdMapReader<V2>(option, icons).Read();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons["Save"].y, 4.f);
}

TEST_F(OptionFileTest, OpeningMissingAndUnreadableFiles)
{
    SYS_Option option;
    EXPECT_FALSE(option.Open(Path("missing.cfg")));
    // After a failed Open, getters return their defaults and setters fail.
    EXPECT_EQ(option.GetInt("k", 3), 3);
    EXPECT_FALSE(option.SetString("k", "v"));

    // The handler still returns an empty handle for a missing file, and the unique_ptr takes
    // ownership of it.
    const std::unique_ptr<SYS_OptionHandle> empty(SYS_FileOptionHandler::instance.Open(Path("missing.cfg"), 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetKeyCount(), 0u);

    // The valueless "c =" makes the whole read fail, and the log names 2, the last value read
    // before it.
    WriteFile("bad.cfg", "a = 1\nb = 2\nc =\nd = 4\n");
    EXPECT_FALSE(option.Open(Path("bad.cfg")));
    EXPECT_EQ(CountLines("SYS_Option: File " + Path("bad.cfg") + " could not be read (last value read 2\n"), 1u);
}

TEST_F(OptionFileTest, AStoreThatWasOnlyReadIsNeverRewritten)
{
    // The blank line, uneven spacing and trailing comment would all be lost if the file were ever
    // rewritten.
    const std::string text = "b=2\n\na =   1 // kept as written\n";
    WriteFile("read.cfg", text);
    {
        SYS_Option option;
        ASSERT_TRUE(option.Open(Path("read.cfg")));
        EXPECT_EQ(option.GetInt("a", 0), 1);
        option.GetHandle()->SelectSection("New", true);
        option.GetHandle()->RemoveKey("b");
    }
    // Selecting a new section and removing b still left the file byte for byte as written.
    EXPECT_EQ(ReadFile("read.cfg"), text);
}

TEST_F(OptionFileTest, WritesReplaceTheFileOnlyWhenComplete)
{
    WriteFile("zeph.cfg", "Version = 1\n");
    SYS_Option option;
    // kOptionCreate starts from an empty store, and the file on disk changes only at Flush.
    ASSERT_TRUE(option.Open(Path("zeph.cfg"), SYS::kOptionCreate));
    // Opening for writing leaves the old content in place until the flush.
    EXPECT_EQ(ReadFile("zeph.cfg"), "Version = 1\n");
    ASSERT_TRUE(option.SetSection("General"));
    EXPECT_TRUE(option.SetString("Title", "My Game"));
    EXPECT_FALSE(option.SetString("", "x"));
    EXPECT_TRUE(option.SetFloat("Scale", 3.f));
    EXPECT_TRUE(option.SetBool("Sound", true));
    ASSERT_TRUE(option.GetHandle()->Flush());
    // Keys come out sorted rather than in insertion order, lines end in CRLF, and the section ends
    // with a blank line. The float is written as "3.f", the bool as "true", and the string with a
    // blank is quoted.
    EXPECT_EQ(ReadFile("zeph.cfg"), "[General]\r\nScale = 3.f\r\nSound = true\r\nTitle = \"My Game\"\r\n\r\n");
    // The folder holds only zeph.cfg, so no temporary file is left after the flush.
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(folder_), {}), 1) << "no temporary left";

    // A new store left empty still replaces what the file held.
    ASSERT_TRUE(option.Open(Path("zeph.cfg"), SYS::kOptionCreate));
    EXPECT_NE(ReadFile("zeph.cfg"), "");
    ASSERT_TRUE(option.GetHandle()->Flush());
    // Flushing an empty new store writes an empty file.
    EXPECT_EQ(ReadFile("zeph.cfg"), "");
}

TEST_F(OptionFileTest, AFailedFlushStaysDirtyAndCanBeRetried)
{
    // The "later" directory does not exist yet, so the first Flush fails; the store stays dirty
    // and the retry succeeds once the directory exists.
    const std::string path = Path("later/out.cfg");
    SYS_FileOptionHandle handle(path);
    ASSERT_TRUE(handle.Write("k", SYS::kOptionString, "v", 0));
    EXPECT_FALSE(handle.Flush());
    EXPECT_TRUE(handle.IsDirty());
    boost::filesystem::create_directory(Path("later"));
    EXPECT_TRUE(handle.Flush());
    EXPECT_FALSE(handle.IsDirty());
    EXPECT_EQ(ReadFile("later/out.cfg"), "k = v\r\n\r\n");
}

TEST_F(OptionFileTest, RewritesKeepPermissionBitsAndSymbolicLinks)
{
    WriteFile("private.cfg", "a = 1\r\n");
    // Owner read and write only, so the check at the end shows the rewrite kept these bits.
    ASSERT_EQ(::chmod(Path("private.cfg").c_str(), 0600), 0);
    boost::filesystem::create_directory(Path("real"));
    WriteFile("real/target.cfg", "a = 1\r\n");
    // The rewrite must reach the target file through the link and leave link.cfg a link.
    boost::filesystem::create_symlink(Path("real/target.cfg"), Path("link.cfg"));
    for (const char* name : {"private.cfg", "link.cfg"})
    {
        SYS_FileOptionHandle handle(Path(name));
        ASSERT_TRUE(handle.Write("a", SYS::kOptionString, "2", 0));
        ASSERT_TRUE(handle.Flush()) << name;
    }
    EXPECT_EQ(boost::filesystem::status(Path("private.cfg")).permissions(),
              boost::filesystem::owner_read | boost::filesystem::owner_write);
    EXPECT_EQ(ReadFile("private.cfg"), "a = 2\r\n\r\n");
    EXPECT_TRUE(boost::filesystem::is_symlink(boost::filesystem::symlink_status(Path("link.cfg"))));
    EXPECT_EQ(ReadFile("real/target.cfg"), "a = 2\r\n\r\n");
}

TEST_F(OptionFileTest, OnlyRegularFilesOpenAsOptionFiles)
{
    // A FIFO and a directory must both be refused, whether opened plainly or with kOptionCreate.
    ASSERT_EQ(::mkfifo(Path("fifo.cfg").c_str(), 0600), 0);
    boost::filesystem::create_directory(Path("folder.cfg"));
    for (const char* name : {"fifo.cfg", "folder.cfg"})
    {
        SYS_Option option;
        EXPECT_FALSE(option.Open(Path(name))) << name;
        EXPECT_FALSE(option.Open(Path(name), SYS::kOptionCreate)) << name;
        EXPECT_EQ(CountLines("SYS_Option: File " + Path(name) + " could not be read"), 1u) << name;
    }
}

// A worker registered with the collector, as the engine's own threads are.
class Worker : public SYS_Thread
{
public:
    explicit Worker(std::function<void()> body) : body_(std::move(body)) {}
    // Joining in the destructor means leaving a Worker's scope waits for its thread to finish.
    ~Worker() override { Join(); }
    void Run() override { body_(); }

private:
    std::function<void()> body_;
};

TEST_F(OptionFileTest, ConcurrentSavesLeaveOneWholeVersionForEveryRead)
{
    // Past the 128 KiB at which cut files were seen.
    constexpr size_t kPayload = 256 * 1024;
    const auto isWholeVersion = [](const std::string& text)
    {
        // A whole version is "k = " (4 bytes), then kPayload copies of one character, then
        // "\r\n\r\n" (4 bytes), which is kPayload + 8 bytes in all.
        return text.size() == kPayload + 8 && text.compare(0, 4, "k = ") == 0 &&
               text.compare(kPayload + 4, 4, "\r\n\r\n") == 0 && text.find_first_not_of(text[4], 4) == kPayload + 4;
    };
    const std::string path = Path("zeph.cfg");
    WriteFile("zeph.cfg", "k = " + std::string(kPayload, '0') + "\r\n\r\n");
    // Each writer decrements this when it is done, and the reader loops until both have finished.
    std::atomic<int> writing{2};
    const auto save = [&](char first)
    {
        for (int i = 0; i < 20; ++i)
        {
            SYS_FileOptionHandle handle(path);
            // The payload character cycles through 'a'..'j' and 'A'..'J', so the two writers never
            // write the same text.
            handle.Write("k", SYS::kOptionString, std::string(kPayload, static_cast<char>(first + i % 10)).c_str(), 0);
            EXPECT_TRUE(handle.Flush());
        }
        --writing;
    };
    int reads = 0;
    std::vector<size_t> tornSizes;
    {
        // The Workers are destroyed in reverse order at the closing brace and each one joins, so
        // every thread has ended before the checks; tornSizes is only touched by the reader until
        // then.
        Worker first([&] { save('a'); });
        Worker second([&] { save('A'); });
        Worker reader(
            [&]
            {
                while (writing > 0)
                {
                    const std::string text = ReadFile("zeph.cfg");
                    ++reads;
                    if (!isWholeVersion(text))
                        tornSizes.push_back(text.size());
                }
            });
        first.Start();
        second.Start();
        reader.Start();
    }
    EXPECT_GT(reads, 0);
    // The streamed message is built only when the check fails, so front() is called only on a
    // non-empty vector.
    EXPECT_TRUE(tornSizes.empty()) << tornSizes.size() << " reads saw a part, the first of " << tornSizes.front()
                                   << " bytes";
    EXPECT_TRUE(isWholeVersion(ReadFile("zeph.cfg")));
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(folder_), {}), 1) << "no temporary left";
}
} // namespace
