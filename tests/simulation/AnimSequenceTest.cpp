// Keyword types, blend descriptions, automatic sequences and shading alternatives.
#include "simulation/animation/AnimSequence.inl"

#include "model/ModelTestSupport.h"
#include "simulation/animation/ModelConstantSetCompiler.h"
#include "support/TestTraits.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using SequenceMap = LSD::AlternativeMap<LSD::AnimSequence<SimTest::TestTraits>>;
using BlendHolder = LSD::AttributeHolder<SimTest::TestTraits>;

// Interns each word as a Symbol in the order given. Where the order of interning breaks ties, as
// in the Find test, this order matters.
LSD::KeywordSet KeywordsOf(std::initializer_list<const char*> words)
{
    LSD::KeywordSet set;
    for (const char* word : words)
        set.insert(SYS::Symbol(word));
    return set;
}

// Joins the words with single spaces in the set's own iteration order. It is used only to label
// failure messages.
std::string KeywordText(const LSD::KeywordSet& keywords)
{
    std::string text;
    for (SYS::Symbol word : keywords)
        text += (text.empty() ? "" : " ") + word.GetString();
    return text;
}

// "-" marks an absent phase, so the expected tables can name a missing start, loop or end as a
// plain string.
std::string LoopName(const LSD::AnimSequence<SimTest::TestTraits>& sequence)
{
    return sequence.loop ? sequence.loop->GetName().GetString() : "-";
}
std::string StartName(const LSD::AnimSequence<SimTest::TestTraits>& sequence)
{
    return sequence.start ? sequence.start->GetName().GetString() : "-";
}
std::string EndName(const LSD::AnimSequence<SimTest::TestTraits>& sequence)
{
    return sequence.end ? sequence.end->GetName().GetString() : "-";
}

// A model whose definition holds clips (or shadings) of those names, interned in the order given.
struct NamedResourcesModel
{
    // Each clip name gets a probe clip and each shading name a null entry; only the names matter
    // to these tests. The Model is built only after both maps are filled.
    explicit NamedResourcesModel(std::initializer_list<const char*> clips,
                                 std::initializer_list<const char*> shadings = {})
    {
        for (const char* clip : clips)
            definition->Animation[SYS::Symbol(clip)] = new ZephTest::ProbeClip(1.0f);
        for (const char* shading : shadings)
            definition->Shading[SYS::Symbol(shading)] = nullptr;
        model = std::make_unique<MDL::Model>(definition);
    }

    MDL::ModelDef* definition = new MDL::ModelDef;
    std::unique_ptr<MDL::Model> model;
};

// Reads one description element into a fresh KeywordsBasedAnim. The returned valid flag tells the
// caller whether Read accepted it.
LSD::KeywordsBasedAnim<SimTest::TestTraits> ReadDescription(const std::string& xml)
{
    ZephTest::XmlText text(xml);
    LSD::KeywordsBasedAnim<SimTest::TestTraits> description;
    EXPECT_NE(text.Root(), nullptr) << xml;
    description.Read(text.Root());
    return description;
}
} // namespace

// Each expected keyword starts at a capital letter and keeps the lowercase letters and digits
// after it. An underscore separates words, a run of capitals such as "TVOn" stays one word, a
// leading lowercase part is dropped, and an empty name gives no keywords.
TEST(KeywordTypesTest, SplitKeywordsTakesCapitalisedWordsWithTheirDigits)
{
    const struct
    {
        const char* name;
        const char* keywords;
    } cases[] = {{"WalkFast2", "Walk Fast2"},
                 {"Walk_Stand", "Walk Stand"},
                 {"TVOn", "TVOn"},
                 {"walk", ""},
                 {"sitDown3", "Down3"},
                 {"", ""}};
    for (const auto& c : cases)
    {
        LSD::KeywordSet found;
        LSD::SplitKeywords(c.name, found);
        LSD::KeywordSet expected;
        std::string words = c.keywords;
        // Splits the expected text on spaces. For "Walk Fast2", the space at 4 gives "Walk", then
        // find returns npos, min turns it into the size 10, and the rest gives "Fast2". An empty
        // text never enters the loop.
        for (size_t start = 0; start < words.size();)
        {
            const size_t space = std::min(words.find(' ', start), words.size());
            expected.insert(SYS::Symbol(words.substr(start, space - start)));
            start = space + 1;
        }
        EXPECT_EQ(found, expected) << c.name;
    }
}

// Find takes the largest stored key set that the query contains. Among equal sizes it takes the
// first in key order, where Symbols compare in intern order. A query that contains no key, or is
// empty, gets defaultValue, even though an empty key set is stored.
TEST(KeywordTypesTest, FindChoosesTheLargestContainedKeySetAndTheFirstAmongEquals)
{
    // Interned A before B.
    const SYS::Symbol a("AltFirst"), b("AltSecond");
    LSD::AlternativeMap<std::string> map;
    map.defaultValue = "default";
    map.alternatives[KeywordsOf({"Walk"})] = "walk";
    map.alternatives[KeywordsOf({"Walk", "Sad"})] = "walk sad";
    map.alternatives[KeywordsOf({"Run"})] = "run";
    // b is stored before a, so the order of insertion cannot explain why {a,b} picks "first".
    map.alternatives[{b}] = "second";
    map.alternatives[{a}] = "first";
    map.alternatives[{}] = "never";
    const struct
    {
        LSD::KeywordSet keywords;
        const char* chosen;
    } cases[] = {{KeywordsOf({"Walk", "Sad"}), "walk sad"},
                 {KeywordsOf({"Walk"}), "walk"},
                 {KeywordsOf({"Sit"}), "default"},
                 {{a, b}, "first"},
                 {{b}, "second"},
                 {{}, "default"}};
    for (const auto& c : cases)
        EXPECT_EQ(map.Find(c.keywords), c.chosen) << KeywordText(c.keywords);
}

// dynamic is absent, so the attr on Run creates no updater. The anim without a name adds no entry,
// which is why Run's 0.75 lands at index 1.
TEST(BlendDescriptionTest, BlendEntriesSkipAnimsWithoutNameAndTakeTheirValues)
{
    const auto description = ReadDescription(R"(<blendanim name="Move" timeToSwitch="250">
          <keyword> Walk </keyword><keyword>Fast</keyword>
          <anim name="Walk" value="0.25"/><anim value="9"/><anim name="Run" value="0.75" attr="Speed"/>
        </blendanim>)");
    ASSERT_TRUE(description.valid);
    EXPECT_EQ(description.keywords, KeywordsOf({"Walk", "Fast"})) << "keywords are trimmed";
    EXPECT_FALSE(description.dynamic);
    EXPECT_FALSE(description.sequence.weightUpdater) << "no updater unless dynamic";
    auto* blend = dynamic_cast<MDL::BlendDescriptor*>(description.sequence.loop.get());
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->GetName(), SYS::Symbol("Move"));
    EXPECT_EQ(blend->TimeToSwitch, 250);
    ASSERT_EQ(blend->Entries.size(), 2u);
    EXPECT_EQ(blend->Entries[0], std::make_pair(SYS::Symbol("Walk"), 0.25f));
    EXPECT_EQ(blend->Entries[1], std::make_pair(SYS::Symbol("Run"), 0.75f)) << "the third child's value";
    EXPECT_FALSE(description.sequence.start || description.sequence.end);

    // A timeToSwitch that is not a number does not make the read fail; the descriptor is still
    // built.
    const auto untimed = ReadDescription(R"(<blendanim name="M" timeToSwitch="soon"><anim name="A"/></blendanim>)");
    EXPECT_EQ(static_cast<MDL::BlendDescriptor&>(*untimed.sequence.loop).TimeToSwitch, -1)
        << "4294967295 when not a number";
}

TEST(BlendDescriptionTest, InvalidOrKeywordlessDescriptionsAreNotStored)
{
    // A description needs a non-empty name to be valid, whatever keywords it has.
    EXPECT_FALSE(ReadDescription(R"(<blendanim><keyword>Walk</keyword></blendanim>)").valid);
    EXPECT_FALSE(ReadDescription(R"(<blendanim name=""><keyword>Walk</keyword></blendanim>)").valid);

    // Only blendanim, pairblendanim and weightedboneblendanim children count here. NoWords has no
    // keyword, the pairblendanim has no name, and other is a different element, so only First and
    // Second qualify.
    ZephTest::XmlText model(R"(<single model="Hero">
          <blendanim name="NoWords"><anim name="A"/></blendanim>
          <pairblendanim><keyword>Nameless</keyword></pairblendanim>
          <blendanim name="First"><keyword>Walk</keyword><anim name="A"/></blendanim>
          <weightedboneblendanim name="Second"><keyword>Walk</keyword><anim name="B"/></weightedboneblendanim>
          <other name="X"><keyword>Run</keyword></other>
        </single>)");
    SequenceMap sequences;
    LSD::ReadBlendDescriptions(model.Root(), sequences);
    // First and Second share the key set {Walk}, so they fill a single alternative.
    ASSERT_EQ(sequences.alternatives.size(), 1u);
    EXPECT_EQ(LoopName(sequences.Find(KeywordsOf({"Walk"}))), "Second") << "a later equal key set replaces";
}

TEST(BlendDescriptionTest, PairPerBoneAndWeightedBoneForms)
{
    const auto pair = ReadDescription(R"(<pairblendanim name="P" dynamic="true"><keyword>K</keyword>
          <anim1 name="Walk" attr="W1" value="0.5"/><anim2 name="Run" value="2"/>
          <anim1 name="Jog" value="0.25"/><anim1 value="7"/></pairblendanim>)");
    auto& p = static_cast<MDL::PairBlendDescriptor&>(*pair.sequence.loop);
    EXPECT_EQ(p.FirstClip, SYS::Symbol("Jog")) << "the later anim1 overrides";
    EXPECT_EQ(p.FirstWeight, 0.25f);
    EXPECT_EQ(p.SecondClip, SYS::Symbol("Run"));
    EXPECT_EQ(p.SecondWeight, 2.0f);

    // Only the first two anims are used as clips. A repeated bone name keeps its last value, and a
    // bone without a value (Leg) or without a name is left out of BoneWeights.
    const auto perBone = ReadDescription(R"(<perboneblendanim name="B" stretch="true" dynamic="true">
          <anim name="Walk"/><anim name="Wave"/><anim name="Ignored"/>
          <bone name="Arm" value="0.5"/><bone name="Arm" value="0.75"/><bone name="Leg"/><bone value="1"/>
        </perboneblendanim>)");
    auto& b = static_cast<MDL::PerBoneBlendDescriptor&>(*perBone.sequence.loop);
    EXPECT_EQ(b.FirstClip, SYS::Symbol("Walk"));
    EXPECT_EQ(b.SecondClip, SYS::Symbol("Wave")) << "the third anim is ignored";
    EXPECT_TRUE(b.Stretch);
    EXPECT_EQ(b.BoneWeights, (std::map<SYS::Symbol, float>{{SYS::Symbol("Arm"), 0.75f}}));
    EXPECT_FALSE(perBone.sequence.weightUpdater) << "never an updater, whatever dynamic says";

    // The defaults per layer are loop true, weight 0, start offset 0 and default bone weight 1.
    // The nameless first anim adds nothing, including its bone. An unknown attribute such as loop2
    // is ignored.
    const auto layered = ReadDescription(R"(<weightedboneblendanim name="L">
          <anim><bone name="Lost" value="1"/></anim>
          <anim name="Walk"/>
          <anim name="Wave" loop="false" value="0.5" startTimeOffset="0.25" defaultBoneWeight="0"
                loop2="x"><bone name="Arm" value="0.5"/></anim>
        </weightedboneblendanim>)");
    auto& w = static_cast<MDL::WBBTDescriptor&>(*layered.sequence.loop);
    ASSERT_EQ(w.Entries.size(), 2u) << "an anim without name adds no layer";
    EXPECT_EQ(w.Entries[0].Clip, SYS::Symbol("Walk"));
    EXPECT_TRUE(w.Entries[0].Loop);
    EXPECT_EQ(w.Entries[0].Weight, 0.0f);
    EXPECT_EQ(w.Entries[0].StartTimeOffset, 0.0f);
    EXPECT_EQ(w.Entries[0].DefaultBoneWeight, 1.0f);
    EXPECT_TRUE(w.Entries[0].BoneWeights.empty());
    EXPECT_FALSE(w.Entries[1].Loop);
    EXPECT_EQ(w.Entries[1].Weight, 0.5f);
    EXPECT_EQ(w.Entries[1].StartTimeOffset, 0.25f);
    EXPECT_EQ(w.Entries[1].DefaultBoneWeight, 0.0f);
    EXPECT_EQ(w.Entries[1].BoneWeights, (std::map<SYS::Symbol, float>{{SYS::Symbol("Arm"), 0.5f}}));
}

TEST(BlendDescriptionTest, UpdatersPairAttributesWithEntriesByPosition)
{
    // Walk carries no attr, so the attributes read are RunSpeed, then Dash, and they drive entries
    // 0 and 1.
    const auto blend = ReadDescription(R"(<blendanim name="Gait" dynamic="true"><keyword>Walk</keyword>
          <anim name="Walk" value="0.5"/><anim name="Run" attr="RunSpeed" value="0.5"/><anim name="Sprint" attr="Dash"/>
        </blendanim>)");
    ASSERT_TRUE(blend.sequence.weightUpdater);
    auto& entries = static_cast<MDL::BlendDescriptor&>(*blend.sequence.loop).Entries;
    BlendHolder holder;
    // No attribute at all: the first weight becomes 1, the others keep theirs.
    blend.sequence.weightUpdater(holder, *blend.sequence.loop);
    EXPECT_EQ(entries[0].second, 1.0f);
    EXPECT_EQ(entries[1].second, 0.5f);
    EXPECT_EQ(entries[2].second, 0.0f);
    // The i-th attribute read drives the i-th entry, not the entry that carried it.
    holder.SetAttribute(SYS::Symbol("RunSpeed"), 3.0f);
    holder.SetAttribute(SYS::Symbol("Dash"), 0.0f);
    blend.sequence.weightUpdater(holder, *blend.sequence.loop);
    // RunSpeed 3 goes to entry 0 and Dash 0 goes to entry 1, while Sprint, at index 2, gets 0.
    EXPECT_EQ(entries[0].second, 3.0f);
    EXPECT_EQ(entries[1].second, 0.0f);
    EXPECT_EQ(entries[2].second, 0.0f) << "no third attribute";
    // A sum not above 0: the first weight becomes 1 again.
    holder.SetAttribute(SYS::Symbol("RunSpeed"), -1.0f);
    holder.SetAttribute(SYS::Symbol("Dash"), 1.0f);
    blend.sequence.weightUpdater(holder, *blend.sequence.loop);
    // -1 from RunSpeed plus 1 from Dash sums to 0, so entry 0 falls back to 1 and entry 1 ends at
    // 0.
    EXPECT_EQ(entries[0].second, 1.0f);
    EXPECT_EQ(entries[1].second, 0.0f);

    // Read through the definition's chain, as keywords do.
    const auto layers = ReadDescription(R"(<weightedboneblendanim name="L" dynamic="true">
          <anim name="A" attr="Wa"/><anim name="B" attr="Wb"/><anim name="C" attr="Wc"/>
        </weightedboneblendanim>)");
    // element has no map of its own, so it reads definition's values. Wb is missing there and
    // reads 0.
    BlendHolder definition, element;
    element.SetParent(&definition);
    definition.SetAttribute(SYS::Symbol("Wa"), 0.25f);
    definition.SetAttribute(SYS::Symbol("Wc"), 2.0f);
    layers.sequence.weightUpdater(element, *layers.sequence.loop);
    auto& layerEntries = static_cast<MDL::WBBTDescriptor&>(*layers.sequence.loop).Entries;
    EXPECT_EQ(layerEntries[0].Weight, 0.25f);
    EXPECT_EQ(layerEntries[1].Weight, 0.0f);
    EXPECT_EQ(layerEntries[2].Weight, 2.0f);

    const auto pair = ReadDescription(R"(<pairblendanim name="P" dynamic="true">
          <anim1 name="A" attr="Wa" value="5"/><anim2 name="B" value="5"/></pairblendanim>)");
    // The pair reads through the same chain: Wa gives anim1 0.25, which replaces its value of 5.
    pair.sequence.weightUpdater(element, *pair.sequence.loop);
    auto& p = static_cast<MDL::PairBlendDescriptor&>(*pair.sequence.loop);
    EXPECT_EQ(p.FirstWeight, 0.25f);
    EXPECT_EQ(p.SecondWeight, 0.0f) << "no attribute name: 0";
}

TEST(AutomaticSequenceTest, ClipNamesGiveStartLoopEndAndTheStandDefault)
{
    // A _Start or _End suffix becomes the start or end phase of the sequence whose loop has the
    // base name. Run_Start and Run_End have no Run clip, so they make no sequence.
    NamedResourcesModel hero(
        {"Walk", "Walk_Start", "Walk_End", "WalkSad", "Stand", "Sit", "Sit_Stand", "Run_Start", "Run_End"});
    SequenceMap sequences;
    LSD::BuildDefaultAnimSequences(*hero.model, sequences);
    const struct
    {
        LSD::KeywordSet key;
        const char *start, *loop, *end;
    } expected[] = {{KeywordsOf({"Walk"}), "Walk_Start", "Walk", "Walk_End"},
                    {KeywordsOf({"Walk", "Sad"}), "-", "WalkSad", "-"},
                    {KeywordsOf({"Stand"}), "-", "Stand", "-"},
                    {KeywordsOf({"Sit"}), "-", "Sit_Stand", "-"}};
    ASSERT_EQ(sequences.alternatives.size(), std::size(expected)) << "Run_Start and Run_End make nothing";
    for (const auto& e : expected)
    {
        ASSERT_EQ(sequences.alternatives.count(e.key), 1u) << KeywordText(e.key);
        const auto& sequence = sequences.alternatives.at(e.key);
        EXPECT_EQ(StartName(sequence), e.start) << KeywordText(e.key);
        EXPECT_EQ(LoopName(sequence), e.loop) << KeywordText(e.key) << ": the later symbol wins";
        EXPECT_EQ(EndName(sequence), e.end) << KeywordText(e.key);
        EXPECT_FALSE(sequence.weightUpdater);
    }
    EXPECT_EQ(LoopName(sequences.defaultValue), "Stand");

    // A model whose only clip is Stand_Stand still gets that clip as its default loop.
    NamedResourcesModel doubled({"Stand_Stand"});
    SequenceMap standStand;
    LSD::BuildDefaultAnimSequences(*doubled.model, standStand);
    EXPECT_EQ(LoopName(standStand.defaultValue), "Stand_Stand");
}

TEST(AutomaticSequenceTest, AnAutomaticSequenceReplacesABlendOfEqualKeywords)
{
    ZephTest::XmlText model(R"(<single model="Hero">
          <blendanim name="Mix"><keyword>Walk</keyword><anim name="Walk"/></blendanim></single>)");
    SequenceMap sequences;
    LSD::ReadBlendDescriptions(model.Root(), sequences);
    EXPECT_EQ(LoopName(sequences.Find(KeywordsOf({"Walk"}))), "Mix");
    NamedResourcesModel hero({"Walk"});
    // Building the automatic sequences after reading the blends lets the clip named Walk replace
    // the blend Mix under the same key {Walk}.
    LSD::BuildDefaultAnimSequences(*hero.model, sequences);
    EXPECT_EQ(LoopName(sequences.Find(KeywordsOf({"Walk"}))), "Walk");
}

TEST(AnimSequenceTest, ToStringAndSameLoop)
{
    LSD::AnimSequence<SimTest::TestTraits> empty, loopOnly, other, renamed;
    EXPECT_EQ(empty.ToString(1), "Empty anim sequence");
    auto blend = std::make_shared<MDL::BlendDescriptor>(SYS::Symbol("Gait"));
    blend->Entries = {{SYS::Symbol("Walk"), 1.0f}};
    loopOnly.loop = blend;
    // A sequence with only a loop prints the loop for every phase number, including ones beyond 2.
    for (int phase : {0, 1, 2, 7})
        EXPECT_EQ(loopOnly.ToString(phase), blend->ToString()) << "phase " << phase;
    other.SetLoop(SYS::Symbol("Gait"));
    other.SetStart(SYS::Symbol("Gait_Start"));
    // Once a start phase is set, phase 0 prints the start descriptor instead of the loop.
    EXPECT_EQ(other.ToString(0), MDL::DefaultDescriptor(SYS::Symbol("Gait_Start")).ToString());
    renamed.SetLoop(SYS::Symbol("Run"));
    EXPECT_TRUE(empty.HasSameLoop(LSD::AnimSequence<SimTest::TestTraits>()));
    // A blend named Gait and a default descriptor set from Gait count as the same loop. Two
    // sequences without loops also count as the same.
    EXPECT_TRUE(loopOnly.HasSameLoop(other)) << "loops compare by name";
    EXPECT_FALSE(loopOnly.HasSameLoop(renamed));
    EXPECT_FALSE(loopOnly.HasSameLoop(empty));
    other.SetStart(SYS::Symbol());
    EXPECT_FALSE(other.start) << "the empty name clears a phase";
}

TEST(ShadingAlternativesTest, ShadingsAreKeyedByTheirWords)
{
    // Shadings are keyed by the keywords of their names. "normal" splits into no keywords, so it
    // keys the empty set.
    NamedResourcesModel model({}, {"Normal", "Dirty", "DirtyWet", "normal"});
    LSD::AlternativeMap<SYS::Symbol> shadings;
    LSD::ModelConstantSetCompiler(*model.model).Compile(shadings);
    // {Dirty, Wet} is the largest stored set inside the query, so DirtyWet wins over Dirty.
    EXPECT_EQ(shadings.Find(KeywordsOf({"Dirty", "Wet", "Sad"})), SYS::Symbol("DirtyWet"));
    EXPECT_EQ(shadings.Find(KeywordsOf({"Dirty"})), SYS::Symbol("Dirty"));
    EXPECT_EQ(shadings.Find(KeywordsOf({"Normal"})), SYS::Symbol("Normal"));
    EXPECT_EQ(shadings.Find(KeywordsOf({"Wet"})), SYS::Symbol()) << "the default stays the empty symbol";
    EXPECT_EQ(shadings.alternatives.count({}), 1u) << "normal keys the empty set, never chosen";
}
