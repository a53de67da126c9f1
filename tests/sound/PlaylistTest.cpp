// Playlists and random sounds on the loopback device: items of different
// levels, so that the output tells which one plays.
#include "sound/Playlist.h"

#include "SoundTestSupport.h"
#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Random.h"

#include <algorithm>
#include <numeric>

namespace
{
using ZephTest::ConstantSamples;
using ZephTest::kLoopbackRate;

// Each test works on three mono WAV items written in SetUp and rendered on the StreamTest
// fixture's loopback device.
class PlaylistTest : public ZephTest::StreamTest
{
protected:
    void SetUp() override
    {
        StreamTest::SetUp();
        // Three items of 0.3 s at levels 0.1, 0.2 and 0.3.
        for (int i = 1; i <= 3; ++i)
            WriteFile("item" + std::to_string(i) + ".wav",
                      SoundGen::EncodeWav(ConstantSamples(1, kLoopbackRate, kLoopbackRate * 3 / 10, 0.1f * float(i))));
    }

    void DescribeList(const std::string& name, const std::string& order, bool loop, bool stream = false,
                      const std::string& files = "<file>item1.wav</file><file>item2.wav</file><file>item3.wav</file>",
                      const std::string& gain = "1")
    {
        // Builds one playlist sound with play_order, loop, stream and gain properties plus the
        // given file elements; calling it again with a name already used describes that list anew.
        WriteFile(name + ".xml", "<RCC><qresource><sound name='" + name +
                                     "' type='playlist'>"
                                     "<property name='play_order'>" +
                                     order +
                                     "</property>"
                                     "<property name='loop'>" +
                                     (loop ? "true" : "false") +
                                     "</property>"
                                     "<property name='stream'>" +
                                     (stream ? "true" : "false") +
                                     "</property>"
                                     "<property name='gain'>" +
                                     gain + "</property>" + files + "</sound></qresource></RCC>");
        manager_->LoadSoundFile(Path(name + ".xml"));
    }

    // Plays the list for that long and gives the item names in the order they
    // played ("" for the fallback buffer).
    std::vector<std::string> PlayedItems(SND::SoundEmitter* emitter, float seconds)
    {
        std::vector<std::string> played;
        // Every caller passes an emitter bound to a playlist.
        const auto* playlist = dynamic_cast<const SND::Playlist*>(emitter->GetBuffer());
        const SND::SoundBuffer_ABC* last = nullptr;
        // Works in 100 ms chunks, e.g. 2.0 s gives 20 chunks; the item is read before each render.
        for (int chunk = 0; chunk < int(seconds * 10.0f); ++chunk)
        {
            const SND::SoundBuffer_ABC* item = playlist->GetCurrentItem(*emitter);
            // An item lasting several chunks is named only once; a null item is not recorded but
            // still becomes last, so the same item after a gap is named again.
            if (item && item != last)
                played.push_back(item->GetName());
            last = item;
            Render(0.1f);
        }
        return played;
    }

    float MeanOfNext100Ms()
    {
        // The false argument is passed to Render; the mean leaves out the first 256 output
        // samples.
        const std::vector<float> out = Render(0.1f, false);
        return std::accumulate(out.begin() + 256, out.end(), 0.0f) / float(out.size() - 256);
    }
};

TEST_F(PlaylistTest, ASequencePlaysEachItemOnceThenFallsSilent)
{
    for (const bool stream : {false, true})
    {
        SCOPED_TRACE(stream ? "streamed items" : "whole items");
        DescribeList("list", "sequence", false, stream);
        SND::SoundEmitter* emitter = NewEmitter();
        emitter->PlaySound("list");
        // Items are named list&&index in file order; 0.9 s of items fit within the 2 s window.
        EXPECT_EQ(PlayedItems(emitter, 2.0f), std::vector<std::string>({"list&&0", "list&&1", "list&&2"}));
        // Once the last item ends on a non-looping list, the emitter stops and is free.
        EXPECT_FALSE(emitter->IsPlaying());
        EXPECT_TRUE(emitter->IsFree());
        EXPECT_EQ(CountLines("SND Error"), 0u);
        // Stop then Play starts again from the first item.
        emitter->Stop();
        emitter->Play();
        EXPECT_EQ(PlayedItems(emitter, 0.2f), std::vector<std::string>({"list&&0"}));
        // Unbinds the list before the next pass describes "list" again.
        emitter->SetBuffer(nullptr);
        // Streams closed by the streaming thread leave their buffers to the main thread's frame.
        SYS::FrameSignal();
    }
}

TEST_F(PlaylistTest, TheItemsPlayTheirOwnSamplesAtThePlaylistsGain)
{
    // A gain of 0.5 halves each item's level: 0.1, 0.2 and 0.3 become 0.05, 0.1 and 0.15.
    DescribeList("list", "sequence", false, false, "<file>item1.wav</file><file>item2.wav</file><file>item3.wav</file>",
                 "0.5");
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("list");
    // Each item starts on a pass, and a pass follows every 100 ms: items take 300 ms each, in step.
    const float levels[] = {0.05f, 0.1f, 0.15f};
    for (int item = 0; item < 3; ++item)
    {
        SCOPED_TRACE(item);
        EXPECT_NEAR(MeanOfNext100Ms(), levels[item], 0.002f);
        // Together with the 100 ms measured above, this makes 300 ms, one whole item per turn.
        Render(0.2f);
    }
}

TEST_F(PlaylistTest, ALoopingSequenceStartsAgainAndAShuffledOneReshufflesEveryRound)
{
    DescribeList("looped", "sequence", true);
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("looped");
    // 1.5 s is 15 chunks, enough for five 0.3 s items, so the list wraps back to item 0 after item
    // 2.
    EXPECT_EQ(PlayedItems(emitter, 1.5f),
              std::vector<std::string>({"looped&&0", "looped&&1", "looped&&2", "looped&&0", "looped&&1"}));
    EXPECT_TRUE(emitter->IsPlaying());

    // Shuffled: every round of three is an order of the three items; over a few
    // seeds, not every first round is the file's order.
    const std::vector<std::string> sorted = {"shuffled&&0", "shuffled&&1", "shuffled&&2"};
    bool reordered = false;
    for (uint32_t seed = 1; seed <= 5; ++seed)
    {
        SCOPED_TRACE(seed);
        // The seed is set before the list is described and played, so each seed gives its own
        // shuffle.
        SYS::SeedRandom(seed);
        DescribeList("shuffled", "shuffle", true);
        manager_->Remove("shuffled");
        SND::SoundEmitter* shuffled = NewEmitter();
        shuffled->PlaySound("shuffled");
        // Items of 0.3 s: one item every three passes (the same item may close a round and open the next).
        const auto* playlist = dynamic_cast<const SND::Playlist*>(shuffled->GetBuffer());
        std::vector<std::string> played;
        // Six samples taken 0.3 s apart cover two rounds of three items.
        for (int item = 0; item < 6; ++item)
        {
            played.push_back(playlist->GetCurrentItem(*shuffled)->GetName());
            Render(0.3f);
        }
        for (size_t round = 0; round < 2; ++round)
        {
            // The first round is elements 0–2 and the second is 3–5.
            std::vector<std::string> items(played.begin() + long(round * 3), played.begin() + long(round * 3 + 3));
            // Compared before sorting, so this notes any round whose order differs from the
            // file's.
            reordered |= items != sorted;
            std::sort(items.begin(), items.end());
            EXPECT_EQ(items, sorted);
        }
        shuffled->SetBuffer(nullptr);
    }
    // At least one round over the five seeds must differ from the file's order.
    EXPECT_TRUE(reordered);
}

TEST_F(PlaylistTest, ARandomSoundPlaysOneItemOrKeepsDrawingWhenLooping)
{
    DescribeList("once", "random", false);
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("once");
    // Over one second, a non-looping random list yields a single item and then stops.
    const std::vector<std::string> once = PlayedItems(emitter, 1.0f);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].substr(0, 6), "once&&");
    EXPECT_FALSE(emitter->IsPlaying());

    DescribeList("drawn", "random", true);
    SND::SoundEmitter* drawing = NewEmitter();
    drawing->PlaySound("drawn");
    // Ten draws, each one of the three items (the same one may come twice in a row).
    size_t draws = 0;
    const auto* playlist = dynamic_cast<const SND::Playlist*>(drawing->GetBuffer());
    for (int chunk = 0; chunk < 30; ++chunk)
    {
        const SND::SoundBuffer_ABC* item = playlist->GetCurrentItem(*drawing);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetName().substr(0, 7), "drawn&&");
        Render(0.1f);
        // Counts every third chunk (2, 5, ..., 29), one for each 0.3 s item, which gives 10 over
        // 30 chunks.
        draws += chunk % 3 == 2;
    }
    EXPECT_EQ(draws, 10u);
    EXPECT_TRUE(drawing->IsPlaying());
}

TEST_F(PlaylistTest, AnEmptyListPlaysNothingAndAMissingItemIsSkippedAsSilence)
{
    // An empty files string gives a list with no items.
    DescribeList("empty", "sequence", true, false, "");
    SND::SoundEmitter* emitter = NewEmitter();
    emitter->PlaySound("empty");
    ASSERT_NE(emitter->GetBuffer(), nullptr);
    EXPECT_TRUE(emitter->GetBuffer()->IsEmpty());
    EXPECT_TRUE(emitter->IsFree());
    Render(0.3f);
    EXPECT_FALSE(emitter->IsPlaying());

    // A missing file gives an empty item; a name that builds nothing, the fallback buffer.
    DescribeList("gap", "sequence", false, false,
                 "<file>item1.wav</file><file>missing.wav</file><file>item2.mp3</file><file>item3.wav</file>");
    SND::SoundEmitter* gap = NewEmitter();
    gap->PlaySound("gap");
    // missing.wav still becomes an empty item gap&&1 and is named; item2.mp3 builds nothing, so
    // the fallback buffer plays under the name ""; gap&&3 follows.
    EXPECT_EQ(PlayedItems(gap, 1.5f), std::vector<std::string>({"gap&&0", "gap&&1", "", "gap&&3"}));
    // One load error comes from missing.wav, and one "Unable to load sound" comes from gap&&2.
    EXPECT_EQ(CountLines("SND Error loading file"), 1u);
    EXPECT_EQ(CountLines(" gap&&2: Unable to load sound"), 1u);
    EXPECT_FALSE(gap->IsPlaying());
}

TEST_F(PlaylistTest, TwoEmittersKeepTheirOwnPlaceInOneList)
{
    DescribeList("list", "sequence", false);
    SND::SoundEmitter* first = NewEmitter();
    SND::SoundEmitter* second = NewEmitter();
    first->PlaySound("list");
    // 0.4 s puts the first emitter on its second 0.3 s item before the second emitter starts.
    Render(0.4f);
    second->PlaySound("list");
    const auto* playlist = dynamic_cast<const SND::Playlist*>(first->GetBuffer());
    // Both emitters hold the same Playlist object, so each emitter's position is kept apart from
    // the buffer.
    ASSERT_EQ(playlist, second->GetBuffer());
    EXPECT_EQ(playlist->GetCurrentItem(*first)->GetName(), "list&&1");
    EXPECT_EQ(playlist->GetCurrentItem(*second)->GetName(), "list&&0");
    // One emitter unbound; the other goes on to its end.
    first->SetBuffer(nullptr);
    EXPECT_EQ(PlayedItems(second, 1.0f), std::vector<std::string>({"list&&0", "list&&1", "list&&2"}));
}

TEST_F(PlaylistTest, NextAndPreviousStepThroughTheListAndWrapOnlyWhenLooping)
{
    DescribeList("back", "sequence", false);
    DescribeList("round", "sequence", true);
    const struct
    {
        const char* name;
        const char* beforeFirst;
        const char* afterLast;
    } cases[] = {{"back", "", ""}, {"round", "round&&2", "round&&0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SND::SoundEmitter* emitter = NewEmitter();
        emitter->SetSound(c.name);
        auto* list = dynamic_cast<SND::Playlist*>(emitter->GetBuffer());
        ASSERT_NE(list, nullptr);
        const auto current = [&]
        {
            const SND::SoundBuffer_ABC* item = list->GetCurrentItem(*emitter);
            // A null item shows as "", which is what beforeFirst and afterLast expect for the
            // plain list.
            return item ? item->GetName() : std::string();
        };
        list->Next(*emitter);
        EXPECT_EQ(current(), std::string(c.name) + "&&1");
        list->Previous(*emitter);
        EXPECT_EQ(current(), std::string(c.name) + "&&0");
        list->Previous(*emitter);
        EXPECT_EQ(current(), c.beforeFirst);
        // After the stop, three steps must end past the last item: no item on the plain list, and
        // item 0 again on the looping one.
        emitter->Stop();
        list->Next(*emitter);
        list->Next(*emitter);
        list->Next(*emitter);
        EXPECT_EQ(current(), c.afterLast);
    }
}
} // namespace
