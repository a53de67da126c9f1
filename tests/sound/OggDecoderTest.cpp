/*
 * Checks SND::DecodeOggFile on Vorbis files that SoundGen writes into the fixture's folder. A tone
 * on one Vorbis channel must come out on the matching OpenAL channel, measured as the root mean
 * square of each decoded channel. Layouts with 3 or 5 channels are refused with one log line,
 * while text and missing files fail without any log. A cut stream keeps only the whole frames
 * before the cut. For both the Ogg and the WAV decoder, a byte limit refuses an oversized sound
 * before any sample buffer is allocated.
 */
#include "SoundTestSupport.h"
#include "sound/SoundDecoders.h"

#include <cmath>
#include <cstring>

namespace
{
class OggDecoderTest : public ZephTest::SoundTest
{
protected:
    bool UsesLoopback() const override { return false; }

    // A tone on one channel only (Vorbis order), silence on the others.
    std::string WriteTone(int channels, int loudChannel, size_t frames)
    {
        // Starts from all-zero interleaved frames at 22050 Hz; the loop then writes only the loud
        // channel, e.g. channels 6, loudChannel 1, frame 2 goes to index 2*6+1 = 13.
        SoundGen::Samples samples = ZephTest::ConstantSamples(channels, 22050, frames, 0.0f);
        for (size_t i = 0; i < frames; ++i)
            samples.frames[i * size_t(channels) + size_t(loudChannel)] = 0.5f * float(std::sin(0.2 * double(i)));
        // The name depends only on the channel count, so two calls with the same count write over
        // the same file.
        const std::string name = "tone" + std::to_string(channels) + ".ogg";
        WriteFile(name, SoundGen::EncodeOgg(samples, 0.5f));
        return Path(name);
    }

    // Root mean square of each OpenAL channel.
    static std::vector<double> ChannelLevels(const SND::PcmData& pcm, int channels)
    {
        std::vector<double> sums(size_t(channels), 0.0);
        // Two bytes per 16-bit sample; e.g. 5000 frames of 6 channels give 60000 bytes and 30000
        // samples.
        const size_t count = pcm.samples.size() / 2;
        for (size_t i = 0; i < count; ++i)
        {
            int16_t sample;
            // memcpy reads the sample from raw bytes without an unaligned or type-punned load; the
            // bytes are taken in host order.
            std::memcpy(&sample, pcm.samples.data() + 2 * i, 2);
            // Interleaved data puts sample i on channel i % channels.
            sums[i % size_t(channels)] += double(sample) * sample;
        }
        for (double& sum : sums)
            sum = std::sqrt(sum / double(count / size_t(channels)));
        return sums;
    }
};

TEST_F(OggDecoderTest, DecodesEveryFrameInOpenAlChannelOrder)
{
    const size_t frames = 5000;
    const struct
    {
        int channels;
        int vorbisChannel;
        ALenum format;
        // The OpenAL index where the tone must come out; it differs from the Vorbis index only in
        // the 6-, 7- and 8-channel rows.
        int openAlChannel;
    } cases[] = {
        {1, 0, AL_FORMAT_MONO16, 0},
        {2, 1, AL_FORMAT_STEREO16, 1},
        {4, 3, AL_FORMAT_QUAD16, 3},
        // Vorbis centre (1) is OpenAL's third channel, Vorbis LFE (last) its fourth.
        {6, 1, AL_FORMAT_51CHN16, 2},
        {6, 5, AL_FORMAT_51CHN16, 3},
        {7, 6, AL_FORMAT_61CHN16, 3},
        {8, 3, AL_FORMAT_71CHN16, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, tone on Vorbis channel " +
                     std::to_string(c.vorbisChannel));
        SND::PcmData pcm;
        ASSERT_TRUE(SND::DecodeOggFile(WriteTone(c.channels, c.vorbisChannel, frames), pcm));
        EXPECT_EQ(pcm.format, c.format);
        EXPECT_EQ(pcm.frequency, 22050);
        // Bytes = frames × channels × 2, e.g. 5000 × 6 × 2 = 60000, so every encoded frame comes
        // back, with no padding and no loss.
        ASSERT_EQ(pcm.samples.size(), frames * size_t(c.channels) * 2);
        const std::vector<double> levels = ChannelLevels(pcm, c.channels);
        // The wide gap between the loud bound (5000) and the quiet bound (500) allows for codec
        // noise on the silent channels.
        for (int channel = 0; channel < c.channels; ++channel)
            if (channel == c.openAlChannel)
                EXPECT_GT(levels[size_t(channel)], 5000.0) << "channel " << channel;
            else
                EXPECT_LT(levels[size_t(channel)], 500.0) << "channel " << channel;
    }
}

TEST_F(OggDecoderTest, RefusesLayoutsOpenAlCannotPlayWithAReportAndForeignFilesSilently)
{
    // Channel counts that have no OpenAL format among the cases above.
    for (const int channels : {3, 5})
    {
        const std::string path = WriteTone(channels, 0, 1000);
        SND::PcmData pcm;
        // Cleared on each pass so that the count covers only this decode.
        log_->lines.clear();
        EXPECT_FALSE(SND::DecodeOggFile(path, pcm)) << channels;
        EXPECT_EQ(CountLines("SND Error loading file " + path + "."), 1u) << channels;
    }
    WriteFile("text.ogg", "not a vorbis stream at all");
    log_->lines.clear();
    SND::PcmData pcm;
    EXPECT_FALSE(SND::DecodeOggFile(Path("text.ogg"), pcm));
    // A missing file also fails quietly, and the check on the next line covers both failures.
    EXPECT_FALSE(SND::DecodeOggFile(Path("missing.ogg"), pcm));
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(OggDecoderTest, ATruncatedStreamGivesTheFramesBeforeTheCut)
{
    // Long enough that the cut falls among the audio pages, past the headers.
    std::ifstream stream(WriteTone(2, 0, 200000), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Keeps the first two thirds of the bytes.
    WriteFile("cut.ogg", whole.substr(0, whole.size() * 2 / 3));
    SND::PcmData pcm;
    ASSERT_TRUE(SND::DecodeOggFile(Path("cut.ogg"), pcm));
    // Two channels × two bytes: the size must be a whole number of frames.
    EXPECT_EQ(pcm.samples.size() % 4, 0u);
    EXPECT_GT(pcm.samples.size(), 0u);
    // Fewer than the 200000 frames that were encoded.
    EXPECT_LT(pcm.samples.size(), 200000u * 4);
}
// A whole-file sound past the limit is refused from the stream's own length,
// before any sample is decoded; WAV data likewise from its chunk size.
TEST_F(OggDecoderTest, SoundsThatDecodePastTheLimitAreRefusedBeforeDecoding)
{
    // 20000 frames × 8 channels × 2 bytes = 320000 bytes of samples.
    constexpr size_t kFrames = 20000, kChannels = 8, kBytes = kFrames * kChannels * 2;
    WriteFile("bomb.ogg", SoundGen::EncodeOgg(ZephTest::ConstantSamples(kChannels, 22050, kFrames, 0.0f), 0.0f));
    WriteFile("bomb.wav", SoundGen::EncodeWav(ZephTest::ConstantSamples(kChannels, 22050, kFrames, 0.0f)));
    const struct
    {
        const char* file;
        // Both decoders fit this signature, with the byte limit as the third parameter.
        bool (*decode)(const std::string&, SND::PcmData&, size_t);
    } rows[] = {{"bomb.ogg", SND::DecodeOggFile}, {"bomb.wav", SND::DecodeWaveFile}};
    for (const auto& row : rows)
    {
        SND::PcmData pcm;
        log_->lines.clear();
        // A limit one byte short must refuse the sound, and the zero capacity on the next line
        // shows that no sample storage was allocated.
        EXPECT_FALSE(row.decode(Path(row.file), pcm, kBytes - 1)) << row.file;
        EXPECT_EQ(pcm.samples.capacity(), 0u) << row.file << ": nothing decoded";
        ASSERT_EQ(log_->lines.size(), 1u) << row.file;
        // The report gives the needed size (320000) and the limit (319999).
        EXPECT_NE(log_->lines[0].find("SND Error loading file " + Path(row.file) + ": " + std::to_string(kBytes) +
                                      " bytes of samples or more, over the " + std::to_string(kBytes - 1) +
                                      " of a whole-file sound; stream it instead."),
                  std::string::npos)
            << log_->lines[0];
        // A limit of exactly the decoded size is accepted, so the limit is inclusive.
        ASSERT_TRUE(row.decode(Path(row.file), pcm, kBytes)) << row.file;
        EXPECT_EQ(pcm.samples.size(), kBytes) << row.file;
    }
}
} // namespace
