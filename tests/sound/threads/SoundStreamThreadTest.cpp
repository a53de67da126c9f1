// The real streaming thread refilling on OpenAL's null device while the main
// thread works the same emitters; scripts/test runs it under ThreadSanitizer too.
#include "../SoundTestSupport.h"
#include "core/SYS/GlobalSignals.h"
#include "sound/Playlist.h"
#include "support/Stress.h"

#include <chrono>
#include <gc/gc.h>
#include <thread>

namespace
{
using ZephTest::ConstantSamples;

class SoundStreamThreadTest : public ZephTest::SoundTest
{
protected:
    // Opting out of loopback means Init must open a real OpenAL device, which the assertion after
    // it checks.
    bool UsesLoopback() const override { return false; }

    void SetUp() override
    {
        SoundTest::SetUp();
        // Short streams at a low rate, so that buffers run out and wrap often.
        SoundGen::Samples wav = ConstantSamples(1, 8000, 8000 * 2, 0.3f);
        // With 8-bit samples in the WAV and an OGG beside it, the thread streams through both
        // decoders.
        wav.bits = 8;
        WriteFile("two.wav", SoundGen::EncodeWav(wav));
        WriteFile("one.ogg", SoundGen::EncodeOgg(ConstantSamples(2, 8000, 8000, 0.3f), 0.1f));
        // Every sound streams; the OGG and both playlists loop, the playlists shuffling or drawing
        // at random among the two files, and group g allows four sounds, enough for the four
        // emitters the test uses.
        WriteFile("sounds.xml", "<RCC><qresource>"
                                "<sound name='wav'><file>two.wav</file><property name='stream'>true</property></sound>"
                                "<sound name='ogg'><file>one.ogg</file><property name='stream'>true</property>"
                                "<property name='loop'>true</property></sound>"
                                "<sound name='list' type='playlist'><property name='play_order'>shuffle</property>"
                                "<property name='loop'>true</property><property name='stream'>true</property>"
                                "<file>one.ogg</file><file>two.wav</file><file>one.ogg</file></sound>"
                                "<sound name='drawn' type='playlist'><property name='play_order'>random</property>"
                                "<property name='loop'>true</property><property name='stream'>true</property>"
                                "<file>two.wav</file><file>one.ogg</file></sound>"
                                "<source name='g'><property name='max_sounds'>4</property></source>"
                                "</qresource></RCC>");
        manager_->Init("");
        ASSERT_NE(manager_->GetDevice(), nullptr) << "OpenAL opened no device";
        manager_->LoadSoundFile(Path("sounds.xml"));
        // Clearing the log leaves only errors raised during the loop for the final count.
        log_->lines.clear();
    }

    // Reserves emitters from group g until one exists at the index; after a reset the group is
    // fetched or made again.
    SND::SoundEmitter* Emitter(int index)
    {
        SND::SoundEmitterGroup* group = manager_->GetEmitterManager().GetOrCreateGroup("g");
        while (group->GetEmitters().size() <= size_t(index))
            group->GetEmitter(false)->Reserve();
        return group->GetEmitters()[size_t(index)];
    }
};

TEST_F(SoundStreamThreadTest, TheThreadRefillsWhileTheMainThreadPlaysStopsSeeksAndRebinds)
{
    ASSERT_TRUE(manager_->GetStreamManager().IsRunning());
    const char* const sounds[] = {"wav", "ogg", "list", "drawn"};
    const ZephTest::StressLoop loop(400);
    // Emitter and action come from step % 4 and step % 9; as 4 and 9 share no factor, each of the
    // four emitters meets every action within 36 steps.
    for (int step = 0; loop.Continues(step); ++step)
    {
        SND::SoundEmitter* emitter = Emitter(step % 4);
        switch (step % 9)
        {
        case 0:
            // (step / 9) % 4 moves on to the next sound each time this case comes round.
            emitter->PlaySound(sounds[(step / 9) % 4]);
            break;
        case 1:
            emitter->Pause();
            break;
        case 2:
        case 6:
            emitter->Play();
            break;
        case 3:
            emitter->SetPlayTime(0.5f);
            break;
        case 4:
            emitter->Stop();
            break;
        case 5:
            EXPECT_GE(emitter->GetPlayTime(), 0.0f);
            break;
        case 7:
            // Odd steps clear the buffer and even ones set a named sound: step 7 gives nullptr,
            // step 16 the buffer of wav.
            emitter->SetBuffer(step % 2 ? nullptr : manager_->Get(sounds[step % 4]));
            break;
        default:
            SYS::FrameSignal();
            break;
        }
        if (step % 100 == 99)
        {
            // A reload destroys every emitter and buffer while the thread runs.
            manager_->Reset();
            manager_->LoadSoundFile(Path("sounds.xml"));
            // What the threads hold must survive a collection.
            GC_gcollect();
        }
        // The pause between actions gives the streaming thread time to refill the sources.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A stop is prompt: the thread's sleep is a wait that the stop ends.
    const auto asked = std::chrono::steady_clock::now();
    manager_->GetStreamManager().Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_FALSE(manager_->GetStreamManager().IsRunning());
    // One more frame after the stop, which must also log no error.
    SYS::FrameSignal();
    EXPECT_EQ(CountLines("SND Error"), 0u);
}
} // namespace
