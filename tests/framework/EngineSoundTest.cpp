// The engine's music and 2D sounds over the sound manager, on a loopback
// device so that nothing moves until the test says so.
#include "GameFrameworkFixture.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/XML/Platform.h"
#include "sound/NullOutput.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <AL/alext.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using GafTest::EvalLua;
using GafTest::RunLua;

// The device name is ignored. A loopback device produces no output and mixes only when asked to,
// so playback does not advance by itself.
ALCdevice* OpenLoopback(const char*)
{
    return SND::NullOutput::OpenLoopbackDevice();
}

class EngineSoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SYS::InitializeFileSystem();
        ASSERT_TRUE(XML::Initialize());
        sound_ = &SND::SoundManager::Instance();
        // The attributes go as key/value pairs: stereo, float samples, 22050 Hz.
        sound_->SetDeviceOpener(OpenLoopback, {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                               ALC_FLOAT_SOFT, ALC_FREQUENCY, 22050});
        // The non-null device checked next shows that the opener above was used.
        sound_->Init("");
        ASSERT_NE(sound_->GetDevice(), nullptr);
        initializer_.GamePath("Sounds") = ZEPH_DATA "/Sounds";
        initializer_.GamePath("Music") = ZEPH_DATA "/Music";
        lua_ = initializer_.LuaState();
    }

    void TearDown() override
    {
        // The engine goes first, then the SoundManager singleton, then the disk file system
        // created in SetUp.
        engine_.reset();
        SND::SoundManager::Release();
        SYS_DiskFileSystem::Release();
    }

    // The engine, built as the game builds it: switches, sound files, "SND".
    GafTest::RecordingEngine& Engine()
    {
        // Each call builds a fresh engine and replaces any earlier one. Tests change Settings
        // before calling it.
        engine_ = std::make_unique<GafTest::RecordingEngine>(initializer_, &menus_, journal_);
        engine_->SetUp();
        return *engine_;
    }

    SND::SoundEmitter* MusicEmitter()
    {
        // Music plays on the first emitter of the "BackMusicSource" group. This returns null when
        // the group is missing or empty, and it looks the group up again on each call, so after a
        // reload it finds the new group.
        SND::SoundEmitterGroup* group = sound_->GetEmitterManager().FindGroup("BackMusicSource");
        return group && !group->GetEmitters().empty() ? group->GetEmitters()[0] : nullptr;
    }

    GafTest::TestInitializer initializer_;
    GafTest::Journal journal_;
    GafTest::RecordingMenus menus_{journal_};
    std::unique_ptr<GafTest::RecordingEngine> engine_;
    SND::SoundManager* sound_ = nullptr;
    LuaPlus::LuaState* lua_ = nullptr;
};

TEST_F(EngineSoundTest, TheEngineLoadsTheSoundFilesAndRegistersSnd)
{
    Engine();
    EXPECT_NE(sound_->GetDescription("theme"), nullptr);
    EXPECT_NE(sound_->GetDescription("click"), nullptr);
    SND::SoundEmitterGroup* music = sound_->GetEmitterManager().FindGroup("BackMusicSource");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsMusic());
    EXPECT_EQ(EvalLua(lua_, "SND:IsMusicEnable()"), "true");
    // There is no music source until something has played.
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetMusicSource()"), "nil");
}

TEST_F(EngineSoundTest, MusicPlaysStopsAndReplaysWhatIsBound)
{
    Engine();
    ASSERT_EQ(RunLua(lua_, "GameEngine:PlayMusic('theme')"), "");
    SND::SoundEmitter* emitter = MusicEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_EQ(emitter->GetSoundName(), "theme");
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetMusicSource():IsPlaying()"), "true");

    ASSERT_EQ(RunLua(lua_, "GameEngine:StopMusic()"), "");
    EXPECT_TRUE(emitter->IsStopped());
    // An empty name plays again what is bound.
    ASSERT_EQ(RunLua(lua_, "GameEngine:PlayMusic('')"), "");
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_EQ(emitter->GetSoundName(), "theme");
    // An unknown name binds the silent fallback buffer.
    ASSERT_EQ(RunLua(lua_, "GameEngine:PlayMusic('nothing')"), "");
    // The sound manager's fallback buffer is what an unknown name binds.
    EXPECT_EQ(emitter->GetBuffer(), sound_->GetFallbackBuffer());
    // A non-string name raises a Lua error. RunLua returns that error's text.
    EXPECT_NE(RunLua(lua_, "GameEngine:PlayMusic(1)").find("bad argument"), std::string::npos);
}

TEST_F(EngineSoundTest, ReloadingTheSoundsPlaysTheSameMusicOnANewEmitter)
{
    Engine();
    ASSERT_EQ(RunLua(lua_, "music = GameEngine:GetMusicSource() GameEngine:PlayMusic('theme')"), "");
    // "old" is taken before ReloadSounds, so that calling it afterwards shows the handle died with
    // its group.
    ASSERT_EQ(RunLua(lua_, "old = GameEngine:GetMusicSource() GameEngine:ReloadSounds()"), "");
    SND::SoundEmitter* emitter = MusicEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_EQ(emitter->GetSoundName(), "theme");
    EXPECT_EQ(EvalLua(lua_, "GameEngine:GetMusicSource():GetSound():GetName()"), "theme");
    // The old emitter went with its group.
    EXPECT_NE(RunLua(lua_, "old:Play()").find("bad argument"), std::string::npos);
}

TEST_F(EngineSoundTest, SwitchesFromTheCommandLineSilenceTheirGroups)
{
    // Only music is switched off. The manager's musicOn follows this setting, while soundOn stays
    // true and 2D sounds still play on "Generic2DSource".
    initializer_.Settings().musicOn = false;
    Engine();
    EXPECT_FALSE(sound_->musicOn);
    EXPECT_TRUE(sound_->soundOn);
    ASSERT_EQ(RunLua(lua_, "GameEngine:PlayMusic('theme') GameEngine:PlaySound('click')"), "");
    EXPECT_FALSE(MusicEmitter()->IsPlaying());
    SND::SoundEmitterGroup* sounds = sound_->GetEmitterManager().FindGroup("Generic2DSource");
    ASSERT_NE(sounds, nullptr);
    ASSERT_FALSE(sounds->GetEmitters().empty());
    EXPECT_TRUE(sounds->GetEmitters()[0]->IsPlaying());
    EXPECT_EQ(sounds->GetEmitters()[0]->GetSoundName(), "click");
}
} // namespace
