// Elements' sound sources on OpenAL Soft's null driver: reserved from "3DElementsSource" once per
// name, placed at the element, and handed back to the group when the element goes.
#include "../support/TestTraits.h"
#include "simulation/level/Level.inl"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"
#include "support/LuaStateFixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using SimTest::TestTraits;
using Element = LSD::Element<TestTraits>;

// Fixture starting the sound manager on its default device, with an element definition named
// Radio. Elements made from it draw their emitters from the 3D elements group.
class ElementSoundTest : public ZephTest::LuaStateFixture
{
protected:
    void SetUp() override
    {
        sound_ = &SND::SoundManager::Instance();
        // An empty name opens the default device. The tests stop at once if no device was opened.
        sound_->Init("");
        ASSERT_NE(sound_->GetDevice(), nullptr);
        definition_ = manager_.GetOrCreateObjectDef(SYS::Symbol("Radio"));
    }
    // The singleton is released after each test, so every test starts with empty emitter groups.
    void TearDown() override { SND::SoundManager::Release(); }

    // The group is fetched or created by name, so the tests can set its limit before any element
    // asks for an emitter.
    SND::SoundEmitterGroup& Group() { return *sound_->GetEmitterManager().GetOrCreateGroup("3DElementsSource"); }

    SND::SoundManager* sound_ = nullptr;
    // The registry is built on the Lua state that LuaStateFixture provides.
    LSD::EltDefManager<TestTraits> manager_{*state_};
    LSD::Level<TestTraits> level_;
    LSD::EltDef_ABC<TestTraits>* definition_ = nullptr;
};

TEST_F(ElementSoundTest, ASourceIsReservedOncePerNameAndFollowsTheElement)
{
    Group().SetMaxSounds(4);
    std::unique_ptr<Element> radio(definition_->CreateElement("Radio", level_));
    radio->SetPosition({10, 2, 30});
    SND::SoundEmitter* music = radio->GetSoundSource(SYS::Symbol("Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->free) << "reserved";
    music->SetVolume(0.5f);
    EXPECT_EQ(radio->GetSoundSource(SYS::Symbol("Music")), music);
    // The volume set earlier is still 0.5, so the second request for the same name neither resets
    // nor replaces the emitter.
    EXPECT_EQ(music->GetVolume(), 0.5f) << "the second call takes nothing and changes nothing";
    EXPECT_EQ(Group().GetEmitters().size(), 1u);

    radio->SetPosition({-4, 0, 8});
    ALfloat x = 0, y = 0, z = 0;
    // The position is read back from the OpenAL source itself, so this checks the sound engine and
    // not just the emitter object.
    alGetSource3f(music->GetSource(), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(SPM::V3d(x, y, z), SPM::V3d(-4, 0, 8));

    SND::SoundEmitter* voice = radio->GetSoundSource(SYS::Symbol("Voice"));
    EXPECT_NE(voice, music) << "a reserved emitter is not handed out again";
    // A second name gets its own emitter, starting at full volume.
    EXPECT_EQ(voice->GetVolume(), 1.0f);
}

TEST_F(ElementSoundTest, DestructionHandsTheEmittersBackToTheGroup)
{
    // A limit of 2 means the two names take every emitter, so C can only be served by one that was
    // handed back.
    Group().SetMaxSounds(2);
    std::unique_ptr<Element> radio(definition_->CreateElement("Radio", level_));
    SND::SoundEmitter* first = radio->GetSoundSource(SYS::Symbol("A"));
    SND::SoundEmitter* second = radio->GetSoundSource(SYS::Symbol("B"));
    // A sound name that does not exist is played on A, and after destruction A must not be
    // playing.
    radio->PlaySoundOn("Unknown", SYS::Symbol("A"));
    radio.reset();
    EXPECT_TRUE(first->free);
    EXPECT_TRUE(second->free);
    EXPECT_FALSE(first->IsPlaying()) << "stopped";
    std::unique_ptr<Element> other(definition_->CreateElement("Other", level_));
    // After the radio is destroyed, the next element's request is served by the emitter that was
    // handed back.
    EXPECT_EQ(other->GetSoundSource(SYS::Symbol("C")), first) << "the group hands it out again";
}
} // namespace
