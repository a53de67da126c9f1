/*
 * Checks the sound manager's buffers built from descriptions written into the fixture's folder
 * with WriteFile and DescribeSound. A loaded WAV reports its length, channels and gain, and its
 * cached name is found in any case. Names that build nothing return null and log each time they
 * are asked for, while an empty file name gives the fallback buffer. A file that fails to parse
 * leaves an empty buffer. Reloading unbinds every emitter, play time stays within the buffer,
 * descriptions survive Reset and CreateSoundBuffer will not replace them, and roots or paths that
 * leave their folder are refused.
 */
#include "SoundTestSupport.h"
#include "sound/RawAudioBuffer.h"
#include "sound/SoundBufferProperties.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"

namespace
{
using SoundBufferTest = ZephTest::SoundTest;

std::string ToneWav(int channels, int rate, size_t frames)
{
    // Every sample is at the constant level 0.25.
    return SoundGen::EncodeWav(ZephTest::ConstantSamples(channels, rate, frames, 0.25f));
}

TEST_F(SoundBufferTest, AWholeBufferKnowsItsLengthAndChannels)
{
    // 176400 bytes of 16-bit stereo at 44100 Hz.
    WriteFile("Sfx/second.wav", ToneWav(2, 44100, 44100));
    DescribeSound("second", "Sfx/second.wav", "<property name=\"gain\">0.5</property>");
    SND::SoundBuffer_ABC* buffer = manager_->Get("second");
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->IsLoaded());
    EXPECT_FALSE(buffer->IsEmpty());
    // 44100 frames × 2 channels × 2 bytes = 176400 bytes, which is 1.0 s at 44100 Hz.
    EXPECT_FLOAT_EQ(buffer->GetLength(), 1.0f);
    EXPECT_EQ(buffer->GetNumChannels(), 2);
    EXPECT_EQ(buffer->GetName(), "second");
    EXPECT_FLOAT_EQ(buffer->gain, 0.5f);
    // The cache ignores case once the name is loaded.
    EXPECT_EQ(manager_->Get("SECOND"), buffer);
}

TEST_F(SoundBufferTest, NamesThatBuildNothingReportOrFallBackToSilence)
{
    WriteFile("Sfx/loud.wav", ToneWav(1, 22050, 100));
    WriteFile("Sfx/loud.WAV", ToneWav(1, 22050, 100));
    DescribeSound("capitals", "Sfx/loud.WAV");
    DescribeSound("escaping", "../../loud.wav");
    // An empty file name gives the fallback buffer, without any log line.
    DescribeSound("silence", "");
    const struct
    {
        const char* name;
        bool fallback;
    } cases[] = {
        {"nothing", false},
        {"capitals", false},
        {"escaping", false},
        {"silence", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        log_->lines.clear();
        SND::SoundBuffer_ABC* buffer = manager_->Get(c.name);
        if (c.fallback)
        {
            EXPECT_EQ(buffer, manager_->GetFallbackBuffer());
            EXPECT_TRUE(log_->lines.empty());
            continue;
        }
        EXPECT_EQ(buffer, nullptr);
        // Each of these names yields null and one "Unable to load sound" line.
        EXPECT_EQ(CountLines(std::string(" ") + c.name + ": Unable to load sound"), 1u);
        // Tried again, and reported again, on every request.
        manager_->Get(c.name);
        EXPECT_EQ(CountLines(std::string(" ") + c.name + ": Unable to load sound"), 2u);
    }
    // Loading switched off: nothing new loads, silently.
    manager_->SetPreloading(false);
    log_->lines.clear();
    // With preloading off and loadingOn false, an unknown name returns null and writes nothing.
    manager_->loadingOn = false;
    EXPECT_EQ(manager_->Get("nothing"), nullptr);
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(SoundBufferTest, AFileThatDoesNotLoadLeavesAnEmptyBufferThatPlaysNothing)
{
    // Text with a RIFF/WAVE header but no valid chunks.
    WriteFile("Sfx/broken.wav", "RIFF....WAVEjunk");
    DescribeSound("broken", "Sfx/broken.wav");
    SND::SoundBuffer_ABC* buffer = manager_->Get("broken");
    ASSERT_NE(buffer, nullptr);
    // The buffer still exists but is empty: length 0 and one channel.
    EXPECT_TRUE(buffer->IsEmpty());
    EXPECT_FLOAT_EQ(buffer->GetLength(), 0.0f);
    EXPECT_EQ(buffer->GetNumChannels(), 1);
    EXPECT_EQ(CountLines("SND Error loading file"), 1u);
}

TEST_F(SoundBufferTest, ReloadingABufferUnbindsItFromEveryEmitterFirst)
{
    WriteFile("Sfx/a.wav", ToneWav(1, 22050, 1000));
    DescribeSound("a", "Sfx/a.wav");
    auto* buffer = dynamic_cast<SND::SimpleBuffer_ABC*>(manager_->Get("a"));
    ASSERT_NE(buffer, nullptr);
    SND::SoundEmitterGroup* group = manager_->GetEmitterManager().GetOrCreateGroup("g");
    group->SetMaxSounds(2);
    SND::SoundEmitter* first = group->GetEmitter(false);
    first->SetBuffer(buffer);
    first->Play();
    SND::SoundEmitter* second = group->GetEmitter(false);
    ASSERT_NE(first, second);
    second->SetBuffer(buffer);
    second->Play();
    ASSERT_TRUE(first->IsPlaying());

    // Reloads while two emitters are playing it; afterwards each must have no buffer, its OpenAL
    // source must be bound to buffer 0, and no "can't" line may be logged.
    buffer->Load();
    for (SND::SoundEmitter* emitter : {first, second})
    {
        EXPECT_EQ(emitter->GetBuffer(), nullptr);
        // Starts at -1 so that a query that writes nothing is not mistaken for 0.
        ALint bound = -1;
        alGetSourcei(emitter->GetSource(), AL_BUFFER, &bound);
        EXPECT_EQ(bound, 0);
    }
    EXPECT_FALSE(buffer->IsEmpty());
    EXPECT_EQ(CountLines("can't"), 0u);
}

TEST_F(SoundBufferTest, PlayTimeIsBoundedByTheBuffer)
{
    // 22050 frames at 22050 Hz is a 1 s buffer.
    WriteFile("Sfx/a.wav", ToneWav(1, 22050, 22050));
    DescribeSound("a", "Sfx/a.wav");
    SND::SoundEmitter* emitter = manager_->GetEmitterManager().GetOrCreateGroup("g")->GetEmitter(false);
    emitter->SetSound("a");
    // The loopback device does not move on until rendered.
    emitter->Play();
    emitter->SetPlayTime(0.5f);
    EXPECT_NEAR(emitter->GetPlayTime(), 0.5f, 0.001f);
    // 3 s is past the 1 s buffer: the request is reported and the play time stays at 0.5.
    emitter->SetPlayTime(3.0f);
    EXPECT_EQ(CountLines("Requested play time out of bound"), 1u);
    EXPECT_NEAR(emitter->GetPlayTime(), 0.5f, 0.001f);
    // A buffer that did not load has no play time.
    emitter->SetSound("unknown");
    emitter->SetPlayTime(0.5f);
    EXPECT_FLOAT_EQ(emitter->GetPlayTime(), 0.0f);
}

TEST_F(SoundBufferTest, DescriptionsSurviveAResetAndCreateSoundBufferNeverReplacesOne)
{
    WriteFile("Sfx/a.wav", ToneWav(1, 22050, 100));
    DescribeSound("a", "Sfx/a.wav");
    // With its description file removed, "a" can only come back after Reset from a description
    // kept in memory.
    boost::filesystem::remove(Path("desc-a.xml"));
    manager_->Reset();
    EXPECT_NE(manager_->Get("a"), nullptr);

    // "a" is already described, so this returns null and the loop and stream flags stay false even
    // though true is passed.
    EXPECT_EQ(manager_->CreateSoundBuffer("a", "", "Sfx/other.wav", true, true), nullptr);
    EXPECT_FALSE(manager_->GetDescription("a")->loop);
    EXPECT_FALSE(manager_->GetDescription("a")->stream);

    // With preloading, a looping buffer made by name loops at once.
    manager_->SetPreloading(true);
    // Adding the test folder as a search root lets root "Sfx" with file "a.wav" resolve.
    manager_->searchRoots.push_back(folder_.generic_string());
    ASSERT_NE(manager_->CreateSoundBuffer("b", "Sfx", "a.wav", true, false), nullptr);
    SND::SoundBuffer_ABC* preloaded = manager_->Get("b");
    ASSERT_NE(preloaded, nullptr);
    EXPECT_TRUE(preloaded->loop);

    manager_->ReleaseSoundBuffer("b");
    // Releasing the buffer also removes its description.
    EXPECT_EQ(manager_->GetDescription("b"), nullptr);
}

TEST_F(SoundBufferTest, ScriptRootsAndPathsStayInsideTheirFolder)
{
    // Relative roots and paths are accepted, including "Sfx/../a.wav", which stays inside Sounds;
    // absolute paths, drive paths and ".." that climbs out (with either separator) are refused.
    const struct
    {
        const char* root;
        const char* path;
        bool accepted;
    } cases[] = {
        {"Sounds", "Sfx/a.wav", true},      {"", "a.wav", true},
        {"Sounds", "Sfx/../a.wav", true},   {"/etc", "a.wav", false},
        {"Sounds", "/tmp/a.wav", false},    {"../..", "a.wav", false},
        {"Sounds", "../../a.wav", false},   {"C:/Sounds", "a.wav", false},
        {"Sounds", "..\\..\\a.wav", false},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.root) + " + " + c.path);
        // A fresh name for each case, so an earlier description cannot block a later creation.
        const std::string name = "s" + std::to_string(index++);
        log_->lines.clear();
        const bool created = manager_->CreateSoundBuffer(name, c.root, c.path, false, false) != nullptr;
        EXPECT_EQ(created, c.accepted);
        EXPECT_EQ(CountLines(" " + name + ": Unable to load sound"), c.accepted ? 0u : 1u);
    }
}
} // namespace
