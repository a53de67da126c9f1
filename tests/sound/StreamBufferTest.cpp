// Streamed buffers on the loopback device: time moves only when the test
// renders, and a streaming pass follows every 100 ms.
#include "sound/StreamBuffer.h"

#include "SoundTestSupport.h"
#include "sound/SoundBufferProperties.h"
#include "sound/WavStream.h"

#include <algorithm>
#include <cmath>

namespace
{
using ZephTest::ConstantSamples;
using ZephTest::kLoopbackRate;

// Samples rising from 0.2 to 0.8 over the file, so that every sample says where it came from.
SoundGen::Samples Ramp(size_t frames)
{
    // Frame i of n gets 0.2 + 0.6·i/n, so frame 0 is 0.2 and the last frame is just under 0.8. An
    // output index modulo n then names the frame that should be heard.
    SoundGen::Samples samples;
    samples.rate = kLoopbackRate;
    for (size_t i = 0; i < frames; ++i)
        samples.frames.push_back(0.2f + 0.6f * float(i) / float(frames));
    return samples;
}

class StreamBufferTest : public ZephTest::StreamTest
{
protected:
    // Mono 16-bit at the device's rate: 44100 bytes a second, about 2.97 s a buffer.
    void WriteConstant(const std::string& name, float seconds, float level = 0.5f)
    {
        // The frame count is truncated from seconds × rate, so 15 s gives 330750 frames.
        WriteFile(name, SoundGen::EncodeWav(ConstantSamples(1, kLoopbackRate, size_t(seconds * kLoopbackRate), level)));
    }

    // AL_BUFFERS_QUEUED counts every buffer still queued on the source, processed or not.
    ALint Queued(const SND::SoundEmitter* emitter) const
    {
        ALint queued = 0;
        alGetSourcei(emitter->GetSource(), AL_BUFFERS_QUEUED, &queued);
        return queued;
    }
};

TEST_F(StreamBufferTest, AStreamedDescriptionProbesItsFileAndQueuesFourBuffersPerEmitter)
{
    WriteConstant("long.wav", 15.0f);
    // The Ogg file is stereo at 44100 Hz and 3 s long, unlike the mono WAV at the device rate.
    WriteFile("long.ogg", SoundGen::EncodeOgg(ConstantSamples(2, 44100, 44100 * 3, 0.25f), 0.3f));
    DescribeStream("wav", "long.wav");
    DescribeStream("ogg", "long.ogg");
    const struct
    {
        const char* name;
        float length;
        int channels;
    } cases[] = {{"wav", 15.0f, 1}, {"ogg", 3.0f, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SND::SoundBuffer_ABC* buffer = manager_->Get(c.name);
        ASSERT_NE(dynamic_cast<SND::StreamBufferBase*>(buffer), nullptr);
        EXPECT_FALSE(buffer->IsEmpty());
        EXPECT_NEAR(buffer->GetLength(), c.length, 0.001f);
        EXPECT_EQ(buffer->GetNumChannels(), c.channels);
        SND::SoundEmitter* emitter = NewEmitter();
        emitter->SetBuffer(buffer);
        // Binding the buffer alone queues four buffers on the source, without any Play.
        EXPECT_EQ(Queued(emitter), 4);
        // Unbound, the source holds nothing.
        emitter->SetBuffer(nullptr);
        EXPECT_EQ(Queued(emitter), 0);
    }
}

TEST_F(StreamBufferTest, ALoopingStreamWrapsWithoutAGapAndItsPlayTimeStartsAgain)
{
    // Half a second: every buffer holds the whole file, so each wrap is a buffer boundary.
    const size_t frames = kLoopbackRate / 2;
    WriteFile("ramp.wav", SoundGen::EncodeWav(Ramp(frames)));
    DescribeStream("ramp", "ramp.wav", true);
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("ramp");
    // 12 s: each of the four buffers is refilled several times.
    const std::vector<float> out = Render(12.0f);
    ASSERT_TRUE(emitter->IsPlaying());
    size_t wrong = 0;
    for (size_t i = 0; i < out.size(); ++i)
        wrong += std::fabs(out[i] - (0.2f + 0.6f * float(i % frames) / float(frames))) > 0.001f;
    EXPECT_EQ(wrong, 0u) << "every sample continues the ramp, wraps included";
    EXPECT_EQ(CountLines("SND Streaming hole"), 0u);

    // 12.2 s played: 0.2 s into the file again.
    Render(0.2f);
    EXPECT_NEAR(emitter->GetPlayTime(), 0.2f, 0.001f);
}

TEST_F(StreamBufferTest, ALoopingOggStreamPlaysOnWithoutSilence)
{
    // 0.7 s of mono at the device rate, 15435 frames, looped.
    WriteFile("tone.ogg", SoundGen::EncodeOgg(ConstantSamples(1, kLoopbackRate, kLoopbackRate * 7 / 10, 0.5f), 0.3f));
    DescribeStream("tone", "tone.ogg", true);
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("tone");
    const std::vector<float> out = Render(5.0f);
    // After the fade in of the encoder's first samples, never near silence.
    EXPECT_GT(*std::min_element(out.begin() + 1000, out.end()), 0.3f);
    // Seven whole loops take 4.9 s, so after 5 s the play time is 5 − 4.9 = 0.1.
    EXPECT_NEAR(emitter->GetPlayTime(), 5.0f - 7 * 0.7f, 0.001f);
}

TEST_F(StreamBufferTest, ANonLoopingStreamPlaysToItsEndAndStopsWithoutAHole)
{
    WriteConstant("five.wav", 5.0f);
    WriteFile("five.ogg", SoundGen::EncodeOgg(ConstantSamples(2, 44100, 44100 * 5, 0.5f), 0.3f));
    DescribeStream("wav", "five.wav");
    DescribeStream("ogg", "five.ogg");
    for (const char* name : {"wav", "ogg"})
    {
        SCOPED_TRACE(name);
        log_->lines.clear();
        SND::SoundEmitter* emitter = NewEmitter();
        emitter->PlaySound(name);
        // 6 s are rendered so that the 5 s stream ends inside the render, with room to check the
        // silence after it.
        const std::vector<float> out = Render(6.0f);
        EXPECT_FALSE(emitter->IsPlaying());
        EXPECT_TRUE(emitter->IsFree());
        EXPECT_EQ(CountLines("SND Streaming hole"), 0u);
        // Sound from just after the start to just before the end, silence after it.
        EXPECT_GT(*std::min_element(out.begin() + kLoopbackRate / 10, out.begin() + kLoopbackRate * 49 / 10), 0.1f);
        EXPECT_EQ(*std::max_element(out.begin() + kLoopbackRate * 51 / 10, out.end()), 0.0f);
    }
}

TEST_F(StreamBufferTest, EmittersDecodeIndependentlyAndThePlayTimeCountsUnqueuedBuffers)
{
    WriteConstant("long.wav", 15.0f);
    DescribeStream("long", "long.wav");
    SND::SoundEmitter* first = NewEmitter();
    SND::SoundEmitter* second = NewEmitter();
    first->PlaySound("long");
    Render(2.0f);
    // The second emitter starts 2 s later on the same description. Each keeps its own decode
    // position and play time.
    second->PlaySound("long");
    Render(8.0f);
    // Ten seconds: three buffers of 131072 bytes (2.972 s each) unqueued, and the rest in the fourth.
    EXPECT_NEAR(first->GetPlayTime(), 10.0f, 0.001f);
    EXPECT_NEAR(second->GetPlayTime(), 8.0f, 0.001f);
}

TEST_F(StreamBufferTest, SetPlayTimeRequeuesFromThereAndKeepsThePlayingState)
{
    // 40 s of 8-bit mono at 8000 Hz.
    SoundGen::Samples samples = ConstantSamples(1, 8000, 8000 * 40, 0.5f);
    samples.bits = 8;
    WriteFile("forty.wav", SoundGen::EncodeWav(samples));
    DescribeStream("forty", "forty.wav");
    // Each pass uses a fresh emitter. In the paused pass the play time stays at 30 through a
    // render and moves only after Play, to 30.5.
    for (const bool playing : {true, false})
    {
        SCOPED_TRACE(playing ? "playing" : "paused");
        SND::SoundEmitter* emitter = NewEmitter();
        emitter->PlaySound("forty");
        Render(1.0f);
        if (!playing)
            emitter->Pause();
        // Jumping to 30 s must not change whether the emitter is playing or paused.
        emitter->SetPlayTime(30.0f);
        EXPECT_EQ(emitter->IsPlaying(), playing);
        EXPECT_NEAR(emitter->GetPlayTime(), 30.0f, 0.001f);
        Render(1.0f);
        EXPECT_NEAR(emitter->GetPlayTime(), playing ? 31.0f : 30.0f, 0.001f);
        if (playing)
            continue;
        emitter->Play();
        Render(0.5f);
        EXPECT_NEAR(emitter->GetPlayTime(), 30.5f, 0.001f);
    }
}

TEST_F(StreamBufferTest, StopThenPlayStartsFromTheBeginning)
{
    WriteConstant("long.wav", 15.0f);
    DescribeStream("long", "long.wav");
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("long");
    auto* buffer = dynamic_cast<SND::ManagedBuffer*>(emitter->GetBuffer());
    SND::StreamManager& streams = manager_->GetStreamManager();
    // Play registers the buffer and emitter pair with the stream manager. Stop and Pause
    // unregister it, and Play registers it again.
    EXPECT_TRUE(streams.IsRegistered(buffer, emitter));
    Render(4.0f);
    emitter->Stop();
    EXPECT_FALSE(streams.IsRegistered(buffer, emitter));
    EXPECT_FALSE(emitter->IsPlaying());
    // After Stop the play time is 0 and four buffers are queued again from the start of the file.
    EXPECT_EQ(emitter->GetPlayTime(), 0.0f);
    EXPECT_EQ(Queued(emitter), 4);
    // Stopped, the pair is no longer updated.
    Render(0.5f);
    EXPECT_EQ(emitter->GetPlayTime(), 0.0f);
    emitter->Play();
    EXPECT_TRUE(streams.IsRegistered(buffer, emitter));
    Render(0.5f);
    EXPECT_NEAR(emitter->GetPlayTime(), 0.5f, 0.001f);
    emitter->Pause();
    EXPECT_FALSE(streams.IsRegistered(buffer, emitter));
}

TEST_F(StreamBufferTest, AStarvedSourceIsReportedAndRestartedWhereItsDataGoesOn)
{
    WriteConstant("long.wav", 15.0f);
    DescribeStream("long", "long.wav");
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("long");
    // Four buffers hold 11.89 s; without passes the source runs dry.
    Render(13.0f, false);
    ASSERT_FALSE(emitter->IsPlaying()) << emitter->GetPlayTime() << " " << Queued(emitter);
    // A single pass reports the hole once and gets the source playing again.
    manager_->GetStreamManager().RunPass();
    EXPECT_EQ(CountLines("SND Streaming hole"), 1u);
    EXPECT_TRUE(emitter->IsPlaying());
    // 4 × 131072 bytes / 44100 bytes per second ≈ 11.889 s. The source restarts where the four
    // queued buffers' data ended, not at the 13 s that were rendered.
    EXPECT_NEAR(emitter->GetPlayTime(), 4.0f * 131072.0f / 44100.0f, 0.001f);
}

// A WAV stream whose data OpenAL refuses.
class RefusedWavStream : public SND::WavStream
{
protected:
    Layout GetLayout() const override { return {0, 1, 2}; }
};

TEST_F(StreamBufferTest, AFillThatOpenAlRefusesIsReportedAndNotQueued)
{
    WriteConstant("long.wav", 15.0f);
    DescribeStream("refused", "long.wav");
    SND::SoundBufferProperties* description = manager_->GetDescription("refused");
    ASSERT_NE(description, nullptr);
    // The buffer is built directly from the description instead of through Get, so the refusing
    // stream type is used.
    auto* buffer = new SND::StreamBuffer<RefusedWavStream>(description);
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->SetBuffer(buffer);
    EXPECT_EQ(Queued(emitter), 0);
    // All four fills are tried, and each logs its failure. None is queued, so no "queuing" line
    // appears.
    EXPECT_EQ(CountLines("filling wav stream buffer"), 4u);
    EXPECT_EQ(CountLines("queuing"), 0u);
    emitter->SetBuffer(nullptr);
}

TEST_F(StreamBufferTest, FilesThatCannotBeStreamedGiveEmptyBuffersWhoseEmittersAreFree)
{
    // A WAV header with no usable chunks and an Ogg marker with nothing valid behind it. A third
    // description names a file that does not exist.
    WriteFile("broken.wav", "RIFF....WAVEjunk");
    WriteFile("broken.ogg", "OggS but not really");
    DescribeStream("broken-wav", "broken.wav");
    DescribeStream("broken-ogg", "broken.ogg");
    DescribeStream("missing", "missing.ogg");
    for (const char* name : {"broken-wav", "broken-ogg", "missing"})
    {
        SCOPED_TRACE(name);
        SND::SoundBuffer_ABC* buffer = manager_->Get(name);
        ASSERT_NE(buffer, nullptr);
        // Each unstreamable source gives an empty buffer with length 0 and one channel, not null.
        EXPECT_TRUE(buffer->IsEmpty());
        EXPECT_EQ(buffer->GetLength(), 0.0f);
        EXPECT_EQ(buffer->GetNumChannels(), 1);
        SND::SoundEmitter* emitter = NewEmitter();
        emitter->PlaySound(name);
        Render(0.2f);
        EXPECT_FALSE(emitter->IsPlaying());
        EXPECT_TRUE(emitter->IsFree());
        EXPECT_EQ(Queued(emitter), 0);
    }
    // None of the three failures may be logged as an error.
    EXPECT_EQ(CountLines("SND Error"), 0u);
}
} // namespace
