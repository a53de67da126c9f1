/*
 * Drives the manager's SND table, registered into a fresh Lua state for each test, and checks that
 * script calls reach the same manager, groups and emitters the C++ side sees. Run returns a
 * chunk's error text, which is empty on success. Eval stores tostring of an expression in the
 * global "result" and reads it back, so every value is compared as text and a Lua error comes back
 * prefixed with "error: ". TearDown destroys the Lua state before the base class releases the
 * manager.
 */
#include "SoundTestSupport.h"
#include "platform/lua/LuaObject.h"
#include "sound/SoundBufferProperties.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "support/LuaStateFixture.h"

namespace
{
class SoundLuaTest : public ZephTest::SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        lua_ = LuaPlus::LuaState::Create();
        manager_->RegisterLuaTable(lua_);
        // Two channels and 22050 frames at 22050 Hz, so scripts should see 2 channels and a length
        // of 1.
        WriteFile("Sfx/tone.wav", SoundGen::EncodeWav(ZephTest::ConstantSamples(2, 22050, 22050, 0.25f)));
        DescribeSound("tone", "Sfx/tone.wav");
    }

    void TearDown() override
    {
        LuaPlus::LuaState::Destroy(lua_);
        SoundTest::TearDown();
    }

    std::string Run(const std::string& code) { return ZephTest::RunLua(lua_, code); }

    // The value of a Lua expression as text.
    std::string Eval(const std::string& expression)
    {
        // tostring turns nil, booleans and numbers into comparable text, such as "nil", "false" or
        // "0.5".
        const std::string error = Run("result = tostring(" + expression + ")");
        if (!error.empty())
            return "error: " + error;
        return lua_->GetGlobal("result").GetString();
    }

    LuaPlus::LuaState* lua_ = nullptr;
};

TEST_F(SoundLuaTest, EveryFunctionRefusesArgumentsOfTheWrongType)
{
    // Each call passes exactly one argument of the wrong type. The emitter methods are reached
    // through a real emitter table from group "lua", so only the argument can be at fault.
    const char* calls[] = {
        "SND:EnableMusic(1)",
        "SND:EnableSound('no')",
        "SND:EnableSoundLoading(nil)",
        "SND:EnableSoundPreload(0)",
        "SND:SetVolume('loud')",
        "SND:SetMusicVolume(true)",
        "SND:SetSoundVolume({})",
        "SND:CreateSoundBuffer('name')",
        "SND:ReleaseSoundBuffer(3)",
        "SND:GetEmitter({})",
        "local e = SND:GetEmitter('lua') e:SetSound(1)",
        "local e = SND:GetEmitter('lua') e:PlaySound(true)",
        "local e = SND:GetEmitter('lua') e:SetVolume('x')",
        "local e = SND:GetEmitter('lua') e:SetPitch(nil)",
        "local e = SND:GetEmitter('lua') e:SetPlayTime('1')",
    };
    for (const char* call : calls)
    {
        const std::string error = Run(call);
        EXPECT_NE(error, "") << call;
        // Either wording of a Lua argument error is accepted.
        EXPECT_TRUE(error.find("bad argument") != std::string::npos ||
                    error.find("string expected") != std::string::npos)
            << call << ": " << error;
    }
}

TEST_F(SoundLuaTest, SwitchesAndVolumesReadBackAndReachTheGroups)
{
    // Only the group with the "music" category should take the music volume. Generic2DSource is
    // expected to take the sound volume.
    SND::SoundEmitterGroup* music = manager_->GetEmitterManager().GetOrCreateGroup("BackMusicSource");
    music->SetCategory("music");
    SND::SoundEmitterGroup* sounds = manager_->GetEmitterManager().GetOrCreateGroup("Generic2DSource");
    // The master volume is set last and still leaves the two group volumes at 0.25 and 0.5.
    ASSERT_EQ(Run("SND:SetMusicVolume(0.25) SND:SetSoundVolume(0.5) SND:SetVolume(0.75)"), "");
    EXPECT_EQ(Eval("SND:GetMusicVolume()"), "0.25");
    EXPECT_EQ(Eval("SND:GetSoundVolume()"), "0.5");
    EXPECT_EQ(Eval("SND:GetVolume()"), "0.75");
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(sounds->GetVolume(), 0.5f);

    ASSERT_EQ(Run("SND:EnableMusic(false) SND:EnableSound(false)"), "");
    EXPECT_EQ(Eval("SND:IsMusicEnable()"), "false");
    EXPECT_EQ(Eval("SND:IsSoundEnable()"), "false");
    EXPECT_FALSE(manager_->musicOn);

    ASSERT_EQ(Run("SND:EnableSoundLoading(false)"), "");
    // With loading switched off, Get returns null even for the described "tone".
    EXPECT_EQ(manager_->Get("tone"), nullptr);
}

TEST_F(SoundLuaTest, EmitterTablesPlayByNameAndHandOutTheirSound)
{
    ASSERT_EQ(Run("e = SND:GetEmitter('Generic2DSource') e:PlaySound('tone')"), "");
    EXPECT_EQ(Eval("e:IsPlaying()"), "true");
    EXPECT_EQ(Eval("e:GetSound():GetName()"), "tone");
    EXPECT_EQ(Eval("e:GetSound():GetNumChannels()"), "2");
    EXPECT_EQ(Eval("e:GetSound():GetLength()"), "1");
    ASSERT_EQ(Run("e:Pause()"), "");
    EXPECT_EQ(Eval("e:IsPaused()"), "true");
    ASSERT_EQ(Run("e:Stop()"), "");
    EXPECT_EQ(Eval("e:IsStopped()"), "true");
    // The group of one emitter holds it while it plays: no stealing from scripts.
    ASSERT_EQ(Run("e:Play() e:Reserve()"), "");
    EXPECT_EQ(Eval("SND:GetEmitter('Generic2DSource')"), "nil");
    // An unknown name leaves the emitter a sound whose name is empty instead of raising an error.
    ASSERT_EQ(Run("e:SetSound('nothing here')"), "");
    EXPECT_EQ(Eval("e:GetSound():GetName()"), "");
    // The play time has to read back exactly as set, right after Play.
    ASSERT_EQ(Run("e:SetSound('tone') e:Play() e:SetPlayTime(0.5)"), "");
    EXPECT_EQ(Eval("e:GetPlayTime()"), "0.5");
}

TEST_F(SoundLuaTest, CreateSoundBufferReadsItsTableFieldsByType)
{
    // The relative root "Sfx" is resolved under this search root, which points the description at
    // the test folder's Sfx/tone.wav.
    manager_->searchRoots.push_back(folder_.generic_string());
    ASSERT_EQ(Run("SND:CreateSoundBuffer{ name = 'made', root = 'Sfx', path = 'tone.wav', loop = true }"), "");
    const SND::SoundBufferProperties* made = manager_->GetDescription("made");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->loop);
    EXPECT_FALSE(made->stream);
    EXPECT_NE(manager_->Get("made"), nullptr);

    // Fields of the wrong type are ignored: a number for root and a boolean for path leave the
    // file empty, and the string "yes" does not set loop.
    ASSERT_EQ(Run("SND:CreateSoundBuffer{ name = 'typed', root = 1, path = true, loop = 'yes' }"), "");
    EXPECT_EQ(manager_->GetDescription("typed")->GetFile(), "");
    EXPECT_FALSE(manager_->GetDescription("typed")->loop);
    // Without a name no description is made, so the existing "tone" keeps its file.
    ASSERT_EQ(Run("SND:CreateSoundBuffer{ path = 'tone.wav' }"), "");
    EXPECT_EQ(manager_->GetDescription("tone")->GetFile(), "Sfx/tone.wav") << "an unnamed call changes nothing";

    ASSERT_EQ(Run("SND:ReleaseSoundBuffer('made')"), "");
    EXPECT_EQ(manager_->GetDescription("made"), nullptr);
}

TEST_F(SoundLuaTest, ATableOfADestroyedEmitterRaisesAnError)
{
    ASSERT_EQ(Run("e = SND:GetEmitter('Generic2DSource')"), "");
    // Reset destroys the emitter while Lua still holds its table. Every method called on that
    // table must then fail with "bad argument".
    manager_->Reset();
    for (const char* call : {"e:Play()", "e:IsPlaying()", "e:SetSound('tone')"})
        EXPECT_NE(Run(call).find("bad argument"), std::string::npos) << call;
}
} // namespace
