/*
 * Tests the emitter groups of the sound manager on the loopback device that SoundTest opens. Each
 * test gets a group by name through the emitter manager, sets its limit, and starts emitters on a
 * one-second mono "tone" whose description gives it a buffer gain of 0.8. StartAt sets the global
 * game clock before it asks the group for an emitter, so each emitter records the start time the
 * test chose, and the stealing tests depend on that. TearDown puts the game clock and the
 * suspension count back to zero before the base class releases the manager, because both are
 * globals that later tests share.
 */
#include "sound/SoundEmitterGroup.h"

#include "SoundTestSupport.h"
#include "core/SYS/Clock.h"
#include "core/SYS/GlobalSignals.h"
#include "math/SPM/V3d.h"
#include "sound/SoundEmitter.h"

#include <cmath>

namespace
{
class SoundEmitterGroupTest : public ZephTest::SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // One channel, 22050 Hz and 22050 frames make one second of samples at level 0.25, written
        // as a WAV file in the test folder.
        WriteFile("Sfx/tone.wav", SoundGen::EncodeWav(ZephTest::ConstantSamples(1, 22050, 22050, 0.25f)));
        DescribeSound("tone", "Sfx/tone.wav", "<property name=\"gain\">0.8</property>");
    }

    void TearDown() override
    {
        SYS::GameClock.gameTime = 0;
        SYS::SuspensionCount = 0;
        SoundTest::TearDown();
    }

    // The group is found or made by name, so a second call with the same name returns the same
    // group with the new limit. These tests use a limit of 0 as "grow as needed".
    SND::SoundEmitterGroup* Group(const std::string& name, uint32_t maxSounds)
    {
        SND::SoundEmitterGroup* group = manager_->GetEmitterManager().GetOrCreateGroup(name);
        group->SetMaxSounds(maxSounds);
        return group;
    }

    // An emitter of the group playing "tone", started at that game time.
    SND::SoundEmitter* StartAt(SND::SoundEmitterGroup* group, int32_t time, bool steal = false)
    {
        SYS::GameClock.gameTime = time;
        // The group returns null when every emitter is busy and it may not steal, so only a
        // non-null emitter is played.
        SND::SoundEmitter* emitter = group->GetEmitter(steal);
        if (emitter)
            emitter->PlaySound("tone");
        return emitter;
    }

    static float SourceFloat(const SND::SoundEmitter* emitter, ALenum parameter)
    {
        // The value stays -1 if the OpenAL query writes nothing, and -1 matches no gain or rolloff
        // that these tests expect.
        ALfloat value = -1.0f;
        alGetSourcef(emitter->GetSource(), parameter, &value);
        return value;
    }

    static SPM::V3d SourcePosition(const SND::SoundEmitter* emitter)
    {
        SPM::V3d position;
        // Reads the position from the OpenAL source itself, not from the emitter's own state.
        alGetSource3f(emitter->GetSource(), AL_POSITION, &position.x, &position.y, &position.z);
        return position;
    }
};

TEST_F(SoundEmitterGroupTest, ASingleEmitterGroupIsStolenOnlyWhenAskedTo)
{
    SND::SoundEmitterGroup* group = Group("single", 1);
    SND::SoundEmitter* only = StartAt(group, 10);
    ASSERT_NE(only, nullptr);
    ASSERT_TRUE(only->IsPlaying());
    // With its only emitter playing, the group returns nothing unless stealing is allowed. With
    // stealing allowed it returns that same playing emitter.
    EXPECT_EQ(group->GetEmitter(false), nullptr);
    EXPECT_EQ(group->GetEmitter(true), only);
    // Stopped, it is free again.
    only->Stop();
    EXPECT_EQ(group->GetEmitter(false), only);
}

TEST_F(SoundEmitterGroupTest, AnUnlimitedGroupGrowsWhileEveryEmitterIsBusy)
{
    SND::SoundEmitterGroup* group = Group("unlimited", 0);
    // Start times 0 to 4. With no limit, every request finds all the emitters busy and adds one,
    // so the group ends with five.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(StartAt(group, i), nullptr);
    EXPECT_EQ(group->GetEmitters().size(), 5u);
    group->GetEmitters()[2]->Stop();
    // A free emitter is reused before the group grows: once index 2 stops, it is the one returned,
    // and the size stays at 5.
    EXPECT_EQ(group->GetEmitter(false), group->GetEmitters()[2]);
    EXPECT_EQ(group->GetEmitters().size(), 5u);
}

TEST_F(SoundEmitterGroupTest, StealingTakesTheEarliestStartedEvenWhenReservedOrPaused)
{
    SND::SoundEmitterGroup* group = Group("three", 3);
    SND::SoundEmitter* at100 = StartAt(group, 100);
    SND::SoundEmitter* at50 = StartAt(group, 50);
    SND::SoundEmitter* at75 = StartAt(group, 75);
    // The emitters were created in the order 100, 50, 75, and the steal picks the one started at
    // 50. The choice follows start time, not creation order.
    EXPECT_EQ(group->GetEmitter(true), at50);

    // Paused is busy: not handed out as free, still a candidate.
    at50->Pause();
    EXPECT_EQ(group->GetEmitter(false), nullptr);
    EXPECT_EQ(group->GetEmitter(true), at50);

    // Reserved is never free, though stopped.
    at50->Reserve();
    at50->Stop();
    EXPECT_EQ(group->GetEmitter(false), nullptr);
    EXPECT_EQ(group->GetEmitter(true), at50);
    // at75 is stopped and not reserved, so it is free. at50 is reserved, and at100 is still
    // playing.
    at75->Stop();
    EXPECT_EQ(group->GetEmitter(false), at75);
    (void)at100;
}

TEST_F(SoundEmitterGroupTest, TrimmingKeepsTheFirstCreatedEmitters)
{
    SND::SoundEmitterGroup* group = Group("five", 0);
    std::vector<SND::SoundEmitter*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(StartAt(group, i));
    // A limit of 0 removes nothing. A limit of 2 keeps made[0] and made[1], the first two created,
    // and drops the other three.
    group->SetMaxSounds(0);
    EXPECT_EQ(group->GetEmitters().size(), 5u);
    group->SetMaxSounds(2);
    EXPECT_EQ(group->GetEmitters(), std::vector<SND::SoundEmitter*>({made[0], made[1]}));
}

TEST_F(SoundEmitterGroupTest, GainIsOwnVolumeTimesGroupVolumeTimesBufferGain)
{
    SND::SoundEmitterGroup* group = Group("gain", 1);
    SND::SoundEmitter* emitter = StartAt(group, 0);
    // Group and emitter volumes are both 1, so the source gain is the buffer's 0.8 alone.
    EXPECT_NEAR(SourceFloat(emitter, AL_GAIN), 0.8f, 1e-6f);
    // The group's volume is also set as each emitter's own.
    group->SetVolume(0.5f);
    // A group volume of 0.5 also sets the emitter's own volume to 0.5, so the gain is 0.5 × 0.5 ×
    // 0.8 = 0.2.
    EXPECT_NEAR(SourceFloat(emitter, AL_GAIN), 0.25f * 0.8f, 1e-6f);
    emitter->SetVolume(1.0f);
    // Own volume 1 × group volume 0.5 × buffer gain 0.8 = 0.4.
    EXPECT_NEAR(SourceFloat(emitter, AL_GAIN), 0.5f * 0.8f, 1e-6f);
    emitter->SetBuffer(nullptr);
    // Without a buffer the buffer factor drops out, leaving 1 × 0.5 = 0.5.
    EXPECT_NEAR(SourceFloat(emitter, AL_GAIN), 0.5f, 1e-6f);
}

TEST_F(SoundEmitterGroupTest, AttenuationDistanceSetsTheRolloffForOneFiftiethAtThatDistance)
{
    // Each case sets the rolloff to 3 first, so an expected 3 means SetAttenuationDistance left it
    // alone. Under OpenAL's inverse distance model, the gain at d is ref/(ref + rolloff·(d −
    // ref)). A fiftieth at d needs rolloff = 49·ref/(d − ref): for example 49·2/98 = 1 for the
    // second case. warnings is the number of log lines the calls add.
    const struct
    {
        const char* what;
        float reference;
        float distance;
        float rolloff;
        size_t warnings;
    } cases[] = {
        {"reference 1, distance 50", 1.0f, 50.0f, 1.0f, 0},       {"reference 2, distance 100", 2.0f, 100.0f, 1.0f, 0},
        {"reference 0.02 is left alone", 0.02f, 50.0f, 3.0f, 0},  {"no distance", 1.0f, 0.0f, 3.0f, 0},
        {"distance equal to the reference", 5.0f, 5.0f, 3.0f, 1}, {"distance below the reference", 5.0f, 4.0f, 3.0f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clearing the log per case makes the warning count belong to this case only.
        log_->lines.clear();
        // Each case gets its own group, named after the case, so no setting carries over from an
        // earlier case.
        SND::SoundEmitterGroup* group = Group(c.what, 1);
        SND::SoundEmitter* emitter = StartAt(group, 0);
        group->SetRolloff(3.0f);
        group->SetReferenceDistance(c.reference);
        group->SetAttenuationDistance(c.distance);
        EXPECT_NEAR(group->GetRolloff(), c.rolloff, 1e-5f);
        // The rolloff also has to reach the source of the emitter that is already playing.
        EXPECT_NEAR(SourceFloat(emitter, AL_ROLLOFF_FACTOR), c.rolloff, 1e-5f);
        EXPECT_EQ(log_->lines.size(), c.warnings);
    }
}

TEST_F(SoundEmitterGroupTest, SwitchesStopAndSilenceTheirOwnCategory)
{
    SND::SoundEmitterGroup* music = Group("music", 1);
    music->SetCategory("music");
    SND::SoundEmitterGroup* sounds = Group("sounds", 1);
    SND::SoundEmitter* song = StartAt(music, 0);
    SND::SoundEmitter* click = StartAt(sounds, 0);

    // Stopping the music stops every group.
    manager_->GetEmitterManager().StopMusics();
    EXPECT_TRUE(song->IsStopped());
    EXPECT_TRUE(click->IsStopped());

    click->Play();
    // With musicOn false, Play on the music group's emitter leaves it silent while the other group
    // plays. Only the group with the "music" category reports itself disabled.
    manager_->musicOn = false;
    song->Play();
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_FALSE(music->IsEnabled());
    EXPECT_TRUE(sounds->IsEnabled());
}

TEST_F(SoundEmitterGroupTest, TheListenerCarriesTwoDimensionalGroupsOnly)
{
    SND::SoundEmitterGroup* flat = Group("flat", 1);
    SND::SoundEmitterGroup* spatial = Group("spatial", 1);
    spatial->Set2D(false);
    SND::SoundEmitter* a = StartAt(flat, 0);
    SND::SoundEmitter* b = StartAt(spatial, 0);
    // The listener moves to (1, 2, 3). The 2D group's source follows it to y 2, while the 3D
    // source stays at y 0.
    manager_->SetListenerPosition(SPM::V3d(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(SourcePosition(a).y, 2.0f);
    EXPECT_FLOAT_EQ(SourcePosition(b).y, 0.0f);
    // A position with any non-finite coordinate is refused as a whole: neither the 2D source nor
    // the OpenAL listener moves off x 1, although x 5 was asked for.
    for (const float bad : {NAN, INFINITY, -INFINITY})
    {
        manager_->SetListenerPosition(SPM::V3d(5.0f, bad, 5.0f));
        EXPECT_FLOAT_EQ(SourcePosition(a).x, 1.0f);
        ALfloat listener[3];
        alGetListenerfv(AL_POSITION, listener);
        EXPECT_FLOAT_EQ(listener[0], 1.0f);
    }
    // A new emitter starts at the listener, 2d or not.
    spatial->SetMaxSounds(2);
    EXPECT_FLOAT_EQ(SourcePosition(StartAt(spatial, 1)).z, 3.0f);
}

TEST_F(SoundEmitterGroupTest, DeactivationPausesWhatPlaysAndResumesOnlyThat)
{
    SND::SoundEmitterGroup* group = Group("g", 0);
    SND::SoundEmitter* playing = StartAt(group, 0);
    SND::SoundEmitter* stopped = StartAt(group, 0);
    stopped->Stop();
    // The global suspension count is set along with each activation call. Deactivation pauses only
    // the emitter that was playing, so reactivation resumes that emitter and leaves the stopped
    // one stopped.
    SYS::SuspensionCount = 1;
    manager_->OnActivation(false);
    EXPECT_TRUE(playing->IsPaused());
    EXPECT_TRUE(stopped->IsStopped());
    SYS::SuspensionCount = 0;
    manager_->OnActivation(true);
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_TRUE(stopped->IsStopped());
}

TEST_F(SoundEmitterGroupTest, PlayingOnAGroupBindsTheFallbackForUnknownNames)
{
    // No group of this name was made beforehand, so the FindGroup below shows that
    // PlaySoundOnGroup created it.
    manager_->PlaySoundOnGroup("tone", "Generic2DSource");
    SND::SoundEmitterGroup* group = manager_->GetEmitterManager().FindGroup("Generic2DSource");
    ASSERT_NE(group, nullptr);
    SND::SoundEmitter* emitter = group->GetEmitters().at(0);
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_EQ(emitter->GetSoundName(), "tone");
    // An unknown name binds the manager's fallback buffer to the same emitter, which ends up free
    // instead of playing.
    manager_->PlaySoundOnGroup("unknown", "Generic2DSource");
    EXPECT_EQ(emitter->GetBuffer(), manager_->GetFallbackBuffer());
    EXPECT_TRUE(emitter->IsFree());
}
} // namespace
