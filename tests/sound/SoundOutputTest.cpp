/*
 * Measures what reaches the output as sample values. SoundOutputTest renders the mono float
 * loopback device that SoundTest opens and compares mean levels. SoundDeviceTest switches the
 * loopback off, so Init opens a device through OpenAL or through an opener the test installs. "dc"
 * is a constant 0.25 at the loopback rate, and "quiet" is the same file with a buffer gain of 0.8.
 * The device tests check Init's log lines, the fallback buffer it makes, and that a device that
 * fails to open leaves emitters silent.
 */
#include "SoundTestSupport.h"
#include "sound/NullOutput.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace
{
// The sample level the loopback device settles on after a play.
class SoundOutputTest : public ZephTest::SoundTest
{
protected:
    static constexpr float kLevel = 0.25f;

    void SetUp() override
    {
        SoundTest::SetUp();
        WriteFile("Sfx/dc.wav",
                  SoundGen::EncodeWav(ZephTest::ConstantSamples(1, ZephTest::kLoopbackRate, 22050, kLevel)));
        DescribeSound("dc", "Sfx/dc.wav");
        DescribeSound("quiet", "Sfx/dc.wav", "<property name=\"gain\">0.8</property>");
    }

    // Mean of the samples after the mixer has settled.
    float SettledLevel()
    {
        // The first 2048 samples, about 93 ms at 22050 Hz, are thrown away. Only the next 1024 are
        // averaged.
        ZephTest::RenderLoopback(manager_->GetDevice(), 2048);
        const std::vector<float> samples = ZephTest::RenderLoopback(manager_->GetDevice(), 1024);
        return std::accumulate(samples.begin(), samples.end(), 0.0f) / float(samples.size());
    }
};

TEST_F(SoundOutputTest, SamplesScaleWithTheGainRule)
{
    SND::SoundEmitterGroup* group = manager_->GetEmitterManager().GetOrCreateGroup("out");
    SND::SoundEmitter* emitter = group->GetEmitter(false);
    emitter->PlaySound("dc");
    // The level at full gain becomes the divisor, so each case below compares a ratio.
    const float full = SettledLevel();
    // The mono loopback mix passes a source at the listener at unit gain.
    EXPECT_NEAR(full, kLevel, 0.01f);

    // An emitterVolume of -1 leaves the emitter's own volume alone. The cases run in order on one
    // emitter, so each group volume resets the emitter's volume. Traced: 0.5 → 0.25; own 1 → 0.5;
    // group 1, × 0.8 → 0.8; group 0.5 → 0.5 × 0.5 × 0.8 = 0.2; listener gain 0.5 → 0.5.
    const struct
    {
        const char* what;
        const char* sound;
        float groupVolume;
        float emitterVolume;
        float listenerGain;
        float expected;
    } cases[] = {
        {"group volume 0.5 also sets the emitter's", "dc", 0.5f, -1.0f, 1.0f, 0.25f},
        {"emitter volume 1 in a group at 0.5", "dc", 0.5f, 1.0f, 1.0f, 0.5f},
        {"buffer gain 0.8", "quiet", 1.0f, -1.0f, 1.0f, 0.8f},
        {"buffer gain 0.8 in a group at 0.5", "quiet", 0.5f, -1.0f, 1.0f, 0.2f},
        {"listener gain 0.5 on top", "dc", 1.0f, -1.0f, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        group->SetVolume(c.groupVolume);
        if (c.emitterVolume >= 0.0f)
            emitter->SetVolume(c.emitterVolume);
        // The listener gain is set in every case, so only the last case differs from 1.
        alListenerf(AL_GAIN, c.listenerGain);
        emitter->PlaySound(c.sound);
        EXPECT_NEAR(SettledLevel() / full, c.expected, 0.01f);
    }
}

TEST_F(SoundOutputTest, StopAndTheFallbackBufferGiveSilence)
{
    SND::SoundEmitter* emitter = manager_->GetEmitterManager().GetOrCreateGroup("out")->GetEmitter(false);
    emitter->PlaySound("dc");
    ASSERT_GT(SettledLevel(), 0.1f);
    emitter->Stop();
    // Once stopped, the output must be exactly zero, not merely quiet.
    EXPECT_EQ(SettledLevel(), 0.0f);

    emitter->PlaySound("dc");
    ASSERT_GT(SettledLevel(), 0.1f);
    // An unknown name swaps in the fallback buffer, which gives exact silence.
    emitter->PlaySound("no such sound");
    EXPECT_EQ(emitter->GetBuffer(), manager_->GetFallbackBuffer());
    EXPECT_EQ(SettledLevel(), 0.0f);
}

// The real device layer: OpenAL Soft's null back end under ALSOFT_DRIVERS=null.
class SoundDeviceTest : public ZephTest::SoundTest
{
protected:
    // Returning false skips the loopback setup in SoundTest::SetUp, so the manager has no device
    // until the test calls Init.
    bool UsesLoopback() const override { return false; }
};

TEST_F(SoundDeviceTest, InitOpensTheDefaultDeviceOnceAndReportsIt)
{
    manager_->Init("");
    ASSERT_NE(manager_->GetDevice(), nullptr) << "OpenAL opened no device";
    // OpenAL Soft 1.19 names its null device after itself.
    const std::string name = alcGetString(manager_->GetDevice(), ALC_DEVICE_SPECIFIER);
    EXPECT_FALSE(name.empty());
    // The opened device's name is logged exactly once, and no initialisation error is logged.
    EXPECT_EQ(CountLines("Current sound device: " + name), 1u);
    EXPECT_EQ(CountLines("Unknown error in OpenAL initialisation"), 0u);
    SND::SoundBuffer_ABC* fallback = manager_->GetFallbackBuffer();
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->IsLoaded());
    EXPECT_TRUE(fallback->IsEmpty());

    // A second Init while a device is open logs nothing and keeps the same fallback buffer.
    log_->lines.clear();
    manager_->Init("");
    EXPECT_TRUE(log_->lines.empty());
    EXPECT_EQ(manager_->GetFallbackBuffer(), fallback);
}

TEST_F(SoundDeviceTest, ADeviceThatCannotOpenLeavesSilenceAndIsTriedAgain)
{
    // An unknown device name gives no device and one "Can't create" line, yet a fallback buffer
    // still exists and is empty.
    manager_->Init("No Such Sound Device");
    EXPECT_EQ(manager_->GetDevice(), nullptr);
    EXPECT_EQ(CountLines("Can't create OpenAL context"), 1u);
    SND::SoundBuffer_ABC* first = manager_->GetFallbackBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEmpty());

    // Emitters exist but never play.
    SND::SoundEmitter* emitter = manager_->GetEmitterManager().GetOrCreateGroup("g")->GetEmitter(false);
    ASSERT_NE(emitter, nullptr);
    emitter->PlaySound("anything");
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_TRUE(emitter->IsFree());

    // A later Init with the default name opens a device and makes a new fallback buffer.
    manager_->Init("");
    EXPECT_NE(manager_->GetDevice(), nullptr);
    EXPECT_NE(manager_->GetFallbackBuffer(), first);
}
TEST_F(SoundDeviceTest, AnEmptyDeviceNameAsksForTheDefaultDevice)
{
    std::vector<std::string> asked;
    // The opener records each name it is given and always fails. The empty name passed to Init
    // reaches it as null, which is recorded as "(default)".
    manager_->SetDeviceOpener(
        [&](const char* name)
        {
            asked.push_back(name ? name : "(default)");
            return static_cast<ALCdevice*>(nullptr);
        },
        {});
    manager_->Init("Speakers");
    manager_->Init("");
    EXPECT_EQ(asked, std::vector<std::string>({"Speakers", "(default)"}));
}

TEST_F(SoundDeviceTest, ADefaultDeviceThatCannotOpenGivesASilentOutputSaidInOneLine)
{
    // The opener writes a line of its own to stderr, then fails. The test captures stderr and
    // expects only the manager's one-line notice, so the opener's line must not get through.
    manager_->SetDeviceOpener(
        [](const char*)
        {
            std::fputs("ALSA lib pcm.c: Unknown PCM default\n", stderr);
            return static_cast<ALCdevice*>(nullptr);
        },
        {});
    testing::internal::CaptureStderr();
    manager_->Init("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The default sound device cannot be opened: sound plays to a silent output.\n")
        << "the libraries' own lines are not shown";
    // A device exists even so: the null output, whose Render the test drives directly below.
    ASSERT_NE(manager_->GetDevice(), nullptr);
    SND::NullOutput* output = manager_->GetNullOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(CountLines("silent output"), 1u);
    EXPECT_EQ(CountLines("Can't create OpenAL context"), 0u);

    // Time passes on the silent output as on a device: a quarter-second sound ends once
    // that much has been mixed.
    WriteFile("Sfx/short.wav", SoundGen::EncodeWav(ZephTest::ConstantSamples(1, 8000, 2000, 0.5f)));
    DescribeSound("short", "Sfx/short.wav");
    SND::SoundEmitter* emitter = manager_->GetEmitterManager().GetOrCreateGroup("g")->GetEmitter(false);
    emitter->PlaySound("short");
    output->Render(0.2);
    EXPECT_TRUE(emitter->IsPlaying());
    output->Render(0.1);
    EXPECT_FALSE(emitter->IsPlaying());
}
} // namespace
