/*
 * Checks how LoadSoundFile reads RCC/qresource description files. Sound elements become
 * descriptions under their name, or under their file's stem, rooted at the description file's
 * folder. Playlists add one description per item named name&&index. Source elements configure
 * emitter groups in document order, using defaults for text that does not parse. Broken files are
 * reported once and missing files are skipped silently, and a file name that cannot be held drops
 * only its own sound or item. Load wraps each fragment in the RCC and qresource elements before
 * writing and loading it.
 */
#include "SoundTestSupport.h"
#include "sound/Playlist.h"
#include "sound/PlaylistProperties.h"
#include "sound/SoundEmitterGroup.h"
#include "support/HostileXml.h"

#include <cfloat>

namespace
{
class SoundDescriptionFileTest : public ZephTest::SoundTest
{
protected:
    void Load(const std::string& name, const std::string& qresource)
    {
        // The file is written under the fixture's folder, and any subfolder in the name becomes
        // the root of the sounds it describes.
        WriteFile(name, "<RCC><qresource>" + qresource + "</qresource></RCC>");
        manager_->LoadSoundFile(Path(name));
    }

    SND::SoundEmitterGroup* Group(const std::string& name) { return manager_->GetEmitterManager().FindGroup(name); }
};

TEST_F(SoundDescriptionFileTest, AnUnnamedSoundIsNamedAfterItsFileAndRootedAtItsDescription)
{
    // The backslash path must come back as "Sfx/click.wav", the name as the stem "click", and the
    // root as the Sounds folder.
    Load("Sounds/Sounds.xml", "<sound><file>Sfx\\click.wav</file>"
                              "<property name='loop'>true</property><property name='gain'>0.5</property>"
                              "<property name='stream'>yes</property></sound>");
    const SND::SoundBufferProperties* click = manager_->GetDescription("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->GetRoot(), Path("Sounds"));
    EXPECT_EQ(click->GetFile(), "Sfx/click.wav");
    EXPECT_TRUE(click->loop);
    EXPECT_FLOAT_EQ(click->gain, 0.5f);
    EXPECT_FALSE(click->stream) << "booleans accept exactly true and false";
}

TEST_F(SoundDescriptionFileTest, PlaylistItemsAreDescribedByIndexAndReplacedOnRereading)
{
    const std::string playlist = "<sound name='Ambient' type='playlist'><property name='gain'>0.3</property>"
                                 "<property name='play_order'></property>"
                                 "<file>a.ogg</file><file>b.ogg</file><file>c.wav</file></sound>";
    Load("Music/Musics.xml", playlist);
    const auto* ambient = dynamic_cast<SND::PlaylistProperties*>(manager_->GetDescription("Ambient"));
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->GetItemCount(), 3u);
    EXPECT_EQ(ambient->GetPlayOrder(), "sequence");
    const SND::SoundBufferProperties* first = manager_->GetDescription("Ambient&&0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFile(), "a.ogg");
    // Each item takes the playlist's gain of 0.3.
    EXPECT_FLOAT_EQ(first->gain, 0.3f);
    EXPECT_EQ(manager_->GetDescription("Ambient&&2")->GetFile(), "c.wav");

    // Reading the same file again replaces each description with a new object, so the pointers
    // held from before no longer match.
    Load("Music/Musics.xml", playlist);
    EXPECT_NE(manager_->GetDescription("Ambient"), ambient);
    EXPECT_NE(manager_->GetDescription("Ambient&&0"), first);

    // The playlist buffer carries the description's name, items and gain.
    const auto* buffer = dynamic_cast<SND::Playlist*>(manager_->Get("Ambient"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetName(), "Ambient");
    EXPECT_EQ(buffer->GetItemNames(), std::vector<std::string>({"Ambient&&0", "Ambient&&1", "Ambient&&2"}));
    EXPECT_FLOAT_EQ(buffer->gain, 0.3f);

    // An unnamed playlist is registered under "", with items "&&0" and "&&1".
    Load("Unnamed.xml", "<sound type='playlist'><file>a.ogg</file><file>b.ogg</file></sound>");
    EXPECT_NE(manager_->GetDescription("&&1"), nullptr);
    EXPECT_NE(dynamic_cast<SND::PlaylistProperties*>(manager_->GetDescription("")), nullptr);
}

TEST_F(SoundDescriptionFileTest, GroupPropertiesApplyInDocumentOrderWithDefaultsForBadText)
{
    Load("Sounds.xml", "<source name='g'>"
                       "<property name='max_sounds'>many</property>"
                       "<property name='2d'>maybe</property>"
                       "<property name='attenuation_distance'>50</property>"
                       "<property name='min_distance'>2</property>"
                       "<property name='max_distance'>far</property>"
                       "<property name='category'>music</property>"
                       "</source>"
                       "<source><property name='max_sounds'>4</property></source>");
    SND::SoundEmitterGroup* group = Group("g");
    ASSERT_NE(group, nullptr);
    // "many" does not parse, so max_sounds falls back to 1; likewise "maybe" leaves 2D on and
    // "far" leaves the maximum distance at FLT_MAX.
    EXPECT_EQ(group->GetMaxSounds(), 1u);
    EXPECT_TRUE(group->Is2D());
    // Computed from the reference distance of 1 that held when it was read.
    EXPECT_FLOAT_EQ(group->GetRolloff(), 1.0f);
    EXPECT_FLOAT_EQ(group->GetReferenceDistance(), 2.0f);
    EXPECT_EQ(group->GetMaxDistance(), FLT_MAX);
    EXPECT_TRUE(group->IsMusic());
    // A source without a name configures the group named "".
    ASSERT_NE(Group(""), nullptr);
    EXPECT_EQ(Group("")->GetMaxSounds(), 4u);

    // A second file configures the same group again, last.
    Load("Musics.xml", "<source name='g'><property name='max_sounds'>0</property>"
                       "<property name='rolloff'>0.5</property></source>");
    EXPECT_EQ(Group("g"), group);
    EXPECT_EQ(group->GetMaxSounds(), 0u);
    EXPECT_FLOAT_EQ(group->GetRolloff(), 0.5f);
    EXPECT_FLOAT_EQ(group->GetReferenceDistance(), 2.0f);
}

TEST_F(SoundDescriptionFileTest, BadFilesAreSkippedMissingOnesSilently)
{
    // A missing file is skipped without writing any log line.
    manager_->LoadSoundFile(Path("missing.xml"));
    EXPECT_TRUE(log_->lines.empty());

    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"an unclosed element", "<RCC><qresource><sound name='x'><file>x.wav</file></qresource>"},
        // The parser throws on this declaration instead of counting an error.
        {"a broken declaration", "<?xml version=\"1.0'\" encoding=\"UTF-8\"?><RCC/>"},
        {"no document", ""},
        // Refused as quickly on the parse that looks for the complaint.
        {"an entity bomb", ZephTest::EntityBomb()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log_->lines.clear();
        WriteFile("broken.xml", c.text);
        manager_->LoadSoundFile(Path("broken.xml"));
        // Each broken case gives exactly one line with the file's path and an error message.
        EXPECT_EQ(CountLines("The file does not exist or is corrupt : " + Path("broken.xml") + "\nError message : "),
                  1u);
    }
    // The sound in the unclosed file is not registered.
    EXPECT_EQ(manager_->GetDescription("x"), nullptr);
}

TEST_F(SoundDescriptionFileTest, AFileNameTheSystemCannotHoldSkipsOnlyItsSound)
{
    // A file name with a leading space drops "bad" but keeps "good", and the playlist's first item
    // is dropped so that y.wav takes index 0; there are two "Invalid file name" lines in all.
    Load("Sounds.xml", "<sound name='bad'><file>Sfx/ space.wav</file></sound>"
                       "<sound name='good'><file>Sfx/good.wav</file></sound>"
                       "<sound name='list' type='playlist'><file> x.wav</file><file>y.wav</file></sound>");
    EXPECT_EQ(manager_->GetDescription("bad"), nullptr);
    EXPECT_NE(manager_->GetDescription("good"), nullptr);
    EXPECT_EQ(manager_->GetDescription("list&&0")->GetFile(), "y.wav");
    EXPECT_EQ(CountLines("SND Invalid file name"), 2u);
}

TEST_F(SoundDescriptionFileTest, TheSampleGameDescribesItsSoundsAndGroups)
{
    manager_->LoadSoundFile(ZEPH_DATA "/Sounds/Sounds.xml");
    manager_->LoadSoundFile(ZEPH_DATA "/Music/Musics.xml");
    for (const char* name : {"click", "hover", "pickup", "thud", "theme"})
    {
        SCOPED_TRACE(name);
        SND::SoundBuffer_ABC* buffer = manager_->Get(name);
        ASSERT_NE(buffer, nullptr);
        EXPECT_FALSE(buffer->IsEmpty());
        EXPECT_GT(buffer->GetLength(), 0.0f);
    }
    for (const char* name : {"gui::Source", "Generic2DSource", "3DElementsSource", "BackMusicSource"})
        EXPECT_NE(Group(name), nullptr) << name;
    EXPECT_TRUE(Group("BackMusicSource")->IsMusic());
    EXPECT_FALSE(Group("3DElementsSource")->Is2D());
    // The sample data loads without any log line.
    EXPECT_TRUE(log_->lines.empty());
}
} // namespace
