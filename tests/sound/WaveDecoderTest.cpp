/*
 * Builds WAVE files chunk by chunk, with sizes, order and format fields set by each case, and
 * checks SND::DecodeWaveFile against them. For files that should load, the decoded format, rate
 * and sample bytes must match what was written, and the plain mono and stereo files must also
 * match ALUT's own loader byte for byte. Files that should not load must leave the samples empty
 * and log exactly one load error. A second test feeds broken or foreign headers and a missing
 * path.
 */
#include "SoundTestSupport.h"
#include "sound/SoundDecoders.h"

#include <AL/alut.h>
#include <cstring>

namespace
{
// Writes the low byte first, so Put(out, 0x1234, 2) appends 0x34 then 0x12.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

std::string Chunk(const std::string& id, const std::string& body, uint32_t statedSize)
{
    std::string out = id;
    Put(out, statedSize, 4);
    out += body;
    // RIFF keeps chunks on even offsets: an odd body gets a zero pad byte that the stated size
    // does not count, so the 3-byte LIST chunk takes 8 + 3 + 1 = 12 bytes.
    if (body.size() & 1)
        out += '\0';
    return out;
}

// A WAVE file built chunk by chunk, so that each case can lie where it wants.
struct WaveCase
{
    const char* what;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 22050;
    uint32_t frames = 10;
    int fmtSize = 16;            // bytes of "fmt " written (and stated)
    int64_t dataStatedSize = -1; // -1: the true size
    bool oddChunkBefore = false; // a 3-byte "LIST" chunk with its pad byte
    bool dataFirst = false;
    uint16_t tag = 1;
    // Expectations.
    bool loads = true;
    ALenum format = AL_FORMAT_MONO16;
    uint32_t expectedBytes = 0; // when loads; 0: every sample

    std::string Samples() const
    {
        std::string samples;
        // Ten frames of 16-bit mono give 10 * 1 * 2 = 20 bytes, the monoBytes of the test.
        const uint32_t count = frames * channels * (bits / 8);
        for (uint32_t i = 0; i < count; ++i)
            samples += char(i * 7 + 3);
        return samples;
    }

    std::string Bytes() const
    {
        std::string fmt;
        Put(fmt, tag, 2);
        Put(fmt, channels, 2);
        Put(fmt, rate, 4);
        Put(fmt, rate * channels * bits / 8, 4);
        Put(fmt, channels * bits / 8, 2);
        Put(fmt, bits, 2);
        // A size below 16 cuts off trailing fields (14 loses the bits per sample), and one above
        // pads with zeros.
        fmt.resize(size_t(fmtSize), '\0');
        const std::string samples = Samples();
        // Only the stated size can differ from the truth; the samples written are always the full
        // count.
        const uint32_t dataSize = dataStatedSize < 0 ? uint32_t(samples.size()) : uint32_t(dataStatedSize);
        std::string body = "WAVE";
        const std::string fmtChunk = Chunk("fmt ", fmt, uint32_t(fmt.size()));
        const std::string dataChunk = Chunk("data", samples, dataSize);
        if (oddChunkBefore)
            body += Chunk("LIST", "abc", 3);
        body += dataFirst ? dataChunk + fmtChunk : fmtChunk + dataChunk;
        std::string out = "RIFF";
        // The RIFF size comes from the real body, so a false data size does not also make the
        // outer size wrong.
        Put(out, uint32_t(body.size()), 4);
        return out + body;
    }
};

// ALUT's loader needs a current context.
using WaveDecoderTest = ZephTest::SoundTest;

TEST_F(WaveDecoderTest, ReadsPcmLayoutsAsAlutDoesAndRefusesWhatItCannotPlay)
{
    const uint32_t monoBytes = 10 * 2;
    std::vector<WaveCase> cases;
    // Each case starts from the WaveCase defaults, 16-bit mono at 22050 Hz with ten frames, and
    // changes only the fields it names.
    auto add = [&](WaveCase c) { cases.push_back(c); };
    {
        WaveCase c{"8-bit mono"};
        c.bits = 8, c.format = AL_FORMAT_MONO8;
        add(c);
    }
    {
        WaveCase c{"16-bit stereo"};
        c.channels = 2, c.format = AL_FORMAT_STEREO16;
        add(c);
    }
    {
        WaveCase c{"8-bit stereo at 44100 Hz"};
        c.channels = 2, c.bits = 8, c.rate = 44100, c.format = AL_FORMAT_STEREO8;
        add(c);
    }
    {
        WaveCase c{"16-bit 5.1"};
        c.channels = 6, c.format = AL_FORMAT_51CHN16;
        add(c);
    }
    {
        WaveCase c{"an odd chunk with its pad byte before the samples"};
        c.oddChunkBefore = true;
        add(c);
    }
    {
        WaveCase c{"a longer fmt chunk (extension bytes)"};
        c.fmtSize = 18;
        add(c);
    }
    {
        WaveCase c{"a data size beyond the file is cut to the file"};
        c.dataStatedSize = 1000, c.expectedBytes = monoBytes;
        add(c);
    }
    {
        WaveCase c{"a data size of half frames is cut to whole frames"};
        // Stereo 16-bit frames are 4 bytes; a stated 14 is three and a half frames, so 12 bytes
        // are expected although 40 were written.
        c.channels = 2, c.dataStatedSize = 4 * 3 + 2, c.format = AL_FORMAT_STEREO16, c.expectedBytes = 12;
        add(c);
    }
    {
        WaveCase c{"a short fmt chunk"};
        c.fmtSize = 14, c.loads = false;
        add(c);
    }
    {
        WaveCase c{"three channels have no OpenAL layout"};
        c.channels = 3, c.loads = false;
        add(c);
    }
    {
        WaveCase c{"24-bit samples"};
        c.bits = 24, c.loads = false;
        add(c);
    }
    {
        WaveCase c{"a compressed format tag"};
        c.tag = 2, c.loads = false;
        add(c);
    }
    {
        WaveCase c{"nine channels"};
        c.channels = 9, c.loads = false;
        add(c);
    }
    {
        WaveCase c{"a rate of 0"};
        c.rate = 0, c.loads = false;
        add(c);
    }
    {
        WaveCase c{"samples before their format"};
        c.dataFirst = true, c.loads = false;
        add(c);
    }

    // ALUT is started without a context of its own and shut down after the last case.
    ASSERT_TRUE(alutInitWithoutContext(nullptr, nullptr));
    for (const WaveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = Path("case.wav");
        WriteFile("case.wav", c.Bytes());
        // Clearing the log makes the error count below belong to this case alone.
        log_->lines.clear();
        SND::PcmData pcm;
        ASSERT_EQ(SND::DecodeWaveFile(file, pcm), c.loads);
        if (!c.loads)
        {
            EXPECT_EQ(CountLines("SND Error loading file " + file + "."), 1u);
            EXPECT_TRUE(pcm.samples.empty());
            continue;
        }
        EXPECT_EQ(pcm.format, c.format);
        EXPECT_EQ(pcm.frequency, ALsizei(c.rate));
        const std::string samples = c.Samples();
        const uint32_t expectedBytes = c.expectedBytes ? c.expectedBytes : uint32_t(samples.size());
        ASSERT_EQ(pcm.samples.size(), expectedBytes);
        EXPECT_EQ(std::memcmp(pcm.samples.data(), samples.data(), expectedBytes), 0);
        // Files with a stated data size are exactly the ones the decoder cuts, so they and the
        // multichannel files skip the ALUT comparison.
        if (c.dataStatedSize >= 0 || c.channels > 2)
            continue;
        // The honest mono and stereo files against ALUT's own loader, which knows no others.
        ALenum format = 0;
        ALsizei size = 0;
        ALfloat frequency = 0.0f;
        void* data = alutLoadMemoryFromFile(file.c_str(), &format, &size, &frequency);
        ASSERT_NE(data, nullptr) << alutGetErrorString(alutGetError());
        EXPECT_EQ(format, pcm.format);
        EXPECT_EQ(ALsizei(frequency), pcm.frequency);
        ASSERT_EQ(size_t(size), pcm.samples.size());
        EXPECT_EQ(std::memcmp(data, pcm.samples.data(), pcm.samples.size()), 0);
        // ALUT hands over the decoded buffer, which the caller frees.
        free(data);
    }
    alutExit();
}

TEST_F(WaveDecoderTest, RefusesMissingAndForeignFilesWithAReport)
{
    const struct
    {
        const char* what;
        const char* bytes;
        // Sizes are given separately because the bytes hold zeros that would end a C string.
        size_t size;
    } cases[] = {
        {"an empty file", "", 0},
        {"not RIFF", "RIFX\x04\0\0\0WAVE", 12},
        {"RIFF but not WAVE", "RIFF\x04\0\0\0AVI ", 12},
        {"a header cut short", "RIFF\x04\0", 6},
        {"a fmt chunk larger than its parent", "RIFF\x14\0\0\0WAVEfmt \xff\xff\0\0\x01\0\x01\0", 24},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile("foreign.wav", std::string(c.bytes, c.size));
        log_->lines.clear();
        SND::PcmData pcm;
        EXPECT_FALSE(SND::DecodeWaveFile(Path("foreign.wav"), pcm));
        // Every refusal here must log exactly one load error, whatever the reason.
        EXPECT_EQ(CountLines("SND Error loading file"), 1u);
    }
    SND::PcmData pcm;
    // A missing file must also fail; only the return value is checked.
    EXPECT_FALSE(SND::DecodeWaveFile(Path("missing.wav"), pcm));
}
} // namespace
