/*
 * Writes WAVE files built in memory and checks how SND::WavStream opens, seeks and reads them.
 * Riff and Format assemble the chunk bytes, and Counting fills the samples with a pattern that
 * lets a 4-byte read be matched to its offset. Each test writes a file, opens a stream on it and
 * ends with Close(nullptr).
 */
#include "sound/WavStream.h"

#include "SoundTestSupport.h"
#include "core/SYS/File.h"

#include <cmath>
#include <cstring>

namespace
{
using WavStreamTest = ZephTest::SoundTest;

// A RIFF file of the given "fmt " body and data bytes.
std::string Riff(const std::string& format, const std::string& data)
{
    const auto u32 = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    const std::string body =
        "WAVEfmt " + u32(uint32_t(format.size())) + format + "data" + u32(uint32_t(data.size())) + data;
    // The RIFF size counts everything after its own 8-byte header: with a 16-byte format and
    // 176400 data bytes that is 4 + 8 + 16 + 8 + 176400 = 176436.
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::string bytes(16, '\0');
    // For 2 channels of 16 bits the block is 2 * 16 / 8 = 4 bytes and the byte rate 44100 * 4 =
    // 176400.
    const uint16_t block = uint16_t(channels * bits / 8);
    const uint32_t byteRate = rate * block;
    std::memcpy(&bytes[0], &tag, 2);
    std::memcpy(&bytes[2], &channels, 2);
    std::memcpy(&bytes[4], &rate, 4);
    std::memcpy(&bytes[8], &byteRate, 4);
    std::memcpy(&bytes[12], &block, 2);
    std::memcpy(&bytes[14], &bits, 2);
    return bytes;
}

// One second of 16-bit stereo at 44100 Hz: 176400 bytes a second, blocks of 4.
// Each byte is its offset's low byte, so a read shows where it started.
std::string Counting(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char(i * 7);
    return data;
}

TEST_F(WavStreamTest, SeekSkipsWholeFramesOfTheByteRate)
{
    const std::string data = Counting(176400);
    WriteFile("second.wav", Riff(Format(1, 2, 44100, 16), data));
    const struct
    {
        float seconds;
        uint32_t skipped;
        const char* what;
    } cases[] = {
        {0.5f, 88200, "half a second"},
        {0.50001f, 88200, "88201.76 bytes rounded to 88202, lowered to a frame"},
        {0.0000102f, 0, "1.8 bytes rounded to 2, lowered to 0"},
        {0.000021f, 4, "3.7 bytes rounded to 4, a whole frame"},
        {-1.0f, 0, "before the start"},
        {2.0f, 176400, "past the end"},
        {NAN, 0, "not a number"},
    };
    SND::WavStream stream;
    stream.Open(Path("second.wav"));
    ASSERT_FALSE(stream.IsEmpty());
    EXPECT_EQ(stream.GetNumChannels(), 2);
    EXPECT_FLOAT_EQ(stream.GetLength(), 1.0f);
    // One stream serves every case, so each Seek is expected to place the position from the start
    // of the samples, whatever the previous case's read left behind.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        stream.Seek(c.seconds);
        EXPECT_EQ(stream.GetRemaining(), 176400 - c.skipped);
        EXPECT_EQ(stream.IsAtEnd(), c.skipped == 176400);
        char first[4] = {};
        // Nothing is left to read after seeking past the end, so the first-frame check runs only
        // for the other cases.
        if (c.skipped < 176400)
        {
            ASSERT_EQ(stream.Read(first, 4), 4u);
            EXPECT_EQ(std::memcmp(first, data.data() + c.skipped, 4), 0);
        }
    }
    stream.Close(nullptr);
}

TEST_F(WavStreamTest, ReadsAreWholeFramesToTheEnd)
{
    // Six 16-bit channels: 12-byte frames, which 131072 does not divide.
    WriteFile("six.wav", Riff(Format(1, 6, 8000, 16), Counting(12 * 20000)));
    SND::WavStream stream;
    stream.Open(Path("six.wav"));
    std::vector<char> buffer(SND::StreamParameters::kFillSize);
    uint32_t total = 0;
    while (!stream.IsAtEnd())
    {
        const uint32_t read = stream.Read(buffer.data(), uint32_t(buffer.size()));
        // The loop ends only through IsAtEnd, so this assertion stops it if a read returns nothing
        // before the end is reported.
        ASSERT_GT(read, 0u);
        EXPECT_EQ(read % 12, 0u);
        total += read;
    }
    // 12 * 20000 = 240000 bytes: keeping reads to whole frames must drop nothing, and a read after
    // the end yields 0.
    EXPECT_EQ(total, 12u * 20000);
    EXPECT_EQ(stream.Read(buffer.data(), uint32_t(buffer.size())), 0u);
    stream.Close(nullptr);
}

TEST_F(WavStreamTest, FilesItCannotPlayOpenAsEmptyStreams)
{
    std::string shortFormat = Format(1, 1, 8000, 16).substr(0, 14);
    // Format tag 2 at 4 bits, followed by four more bytes, makes a 20-byte format that is not
    // plain PCM.
    std::string adpcm = Format(2, 1, 8000, 4) + std::string("\x02\x00\xf4\x01", 4);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a \"fmt \" chunk of 14 bytes", Riff(shortFormat, Counting(800))},
        {"a non-PCM format with extra bytes", Riff(adpcm, Counting(800))},
        {"no RIFF at all", "not a wave file"},
        {"an empty file", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile("bad.wav", c.bytes);
        SND::WavStream stream;
        stream.Open(Path("bad.wav"));
        // An unplayable file is expected to open as a stream of one channel, no length and nothing
        // to read.
        EXPECT_TRUE(stream.IsEmpty());
        EXPECT_TRUE(stream.IsAtEnd());
        EXPECT_EQ(stream.GetNumChannels(), 1);
        EXPECT_EQ(stream.GetLength(), 0.0f);
        char buffer[16];
        EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);
        stream.Close(nullptr);
    }
    SND::WavStream missing;
    missing.Open(Path("no such file.wav"));
    EXPECT_TRUE(missing.IsEmpty());
}
} // namespace
