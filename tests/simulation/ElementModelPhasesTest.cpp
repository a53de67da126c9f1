// Keyword-driven animation of element models: start, loop and end phases frame by frame over
// clips of known durations, worked by hand from the model library's player rules (a clip starts
// at the player's time of the step before; a clip that does not loop is finished once that much
// time passed; a looping one when its time wraps).
#include "model/ModelTestSupport.h"
#include "simulation/models/ModelDefs.inl"
#include "support/TestTraits.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace
{
using PhaseModel = LSD::Model<SimTest::TestTraits>;
using PhaseModelDef = LSD::ModelDef<SimTest::TestTraits>;

// Keywords set by the test, flagged up to date unless it says otherwise.
class PhaseKeywords : public LSD::KeywordSetHolder
{
public:
    void UpdateKeywords() override {}
    const LSD::KeywordSet& GetKeywords() const override { return keywords; }
    bool AreKeywordsUpToDate() const override { return upToDate; }

    LSD::KeywordSet keywords;
    bool upToDate = true;
};

class PhaseListener : public LSD::AnimEventListener
{
public:
    void OnAnimEvent() override { ++events; }
    int events = 0;
};

// A model library definition of clips (name, seconds, looping), each cutting in at once.
MDL::ModelDef* PhaseClips(std::initializer_list<std::tuple<const char*, float, bool>> clips)
{
    auto* definition = new MDL::ModelDef;
    for (const auto& [name, duration, loop] : clips)
    {
        auto* clip = new ZephTest::ProbeClip(duration, 0, loop);
        clip->Key = SYS::Symbol(name);
        definition->Animation[SYS::Symbol(name)] = clip;
    }
    return definition;
}

// An element model over those clips, its definition's sequences compiled from them.
struct PhaseFixture
{
    explicit PhaseFixture(MDL::ModelDef* clips) : definition("Phases")
    {
        auto* mdl = new MDL::Model(clips);
        definition.CompileAlternatives(*mdl);
        model = std::make_unique<PhaseModel>(&definition, mdl);
    }

    void Step(uint32_t milliseconds = 125) { model->AdvanceAnimation(keywords, attributes, listener, milliseconds); }
    std::string Clip() const { return model->GetMDLModel()->GetCurrentClipName().GetString(); }
    float PlayerTime() const { return model->GetMDLModel()->GetAnimationPlayer().Time; }

    PhaseModelDef definition;
    std::unique_ptr<PhaseModel> model;
    PhaseKeywords keywords;
    LSD::AttributeHolder<SimTest::TestTraits> attributes;
    PhaseListener listener;
};

MDL::ModelDef* WalkingClips()
{
    return PhaseClips(
        {{"Walk", 0.5f, true}, {"Walk_Start", 0.25f, false}, {"Walk_End", 0.25f, false}, {"Stand", 1.0f, true}});
}
} // namespace

TEST(ElementModelPhasesTest, StartLoopAndEndFrameByFrame)
{
    PhaseFixture walker(WalkingClips());
    const SYS::Symbol walk("Walk");
    // Steps of 125 ms: walking for eight, then standing.
    const struct
    {
        bool walking;
        const char* clip;
        int phase;
        int events;
    } frames[] = {
        {true, "Walk_Start", 0, 0},                       // the sequence starts at once with its start clip
        {true, "Walk_Start", 0, 0}, {true, "Walk", 1, 1}, // 0.25 s of Walk_Start played: the loop follows
        {true, "Walk", 1, 1},       {true, "Walk", 1, 1},
        {true, "Walk", 1, 2}, // the loop wrapped after 0.5 s
        {true, "Walk", 1, 2},       {true, "Walk", 1, 2},
        {false, "Walk_End", 2, 2}, // other keywords: the end clip first
        {false, "Stand", 1, 3},    // the end clip finished: the listener hears it, Stand starts
        {false, "Stand", 1, 3},
    };
    int frame = 0;
    for (const auto& f : frames)
    {
        ++frame;
        walker.keywords.keywords = f.walking ? LSD::KeywordSet{walk} : LSD::KeywordSet{};
        walker.Step();
        EXPECT_EQ(walker.Clip(), f.clip) << "frame " << frame;
        EXPECT_EQ(walker.model->GetPhase(), f.phase) << "frame " << frame;
        EXPECT_EQ(walker.listener.events, f.events) << "frame " << frame;
        EXPECT_FLOAT_EQ(walker.PlayerTime(), 0.125f * float(frame)) << "frame " << frame;
    }
    EXPECT_EQ(walker.model->GetAnimationClock(), 125u * std::size(frames));
}

TEST(ElementModelPhasesTest, AnEndClipIsNeverCutShort)
{
    PhaseFixture walker(WalkingClips());
    const LSD::KeywordSet walking{SYS::Symbol("Walk")};
    walker.keywords.keywords = walking;
    for (int i = 0; i < 4; ++i)
        walker.Step();
    ASSERT_EQ(walker.Clip(), "Walk");
    walker.keywords.keywords = {};
    walker.Step(100);
    ASSERT_EQ(walker.Clip(), "Walk_End");
    // Walking again while the end clip plays (from 0.5 s, for 0.25 s): it plays on to its end,
    // then the walk starts again.
    walker.keywords.keywords = walking;
    walker.Step(100);
    EXPECT_EQ(walker.Clip(), "Walk_End") << "0.2 s of it played";
    const int heard = walker.listener.events;
    walker.Step(100);
    EXPECT_EQ(walker.Clip(), "Walk_Start") << "0.3 s: the sequence wanted now starts";
    EXPECT_EQ(walker.model->GetPhase(), 0);
    EXPECT_EQ(walker.listener.events, heard + 1);

    // Standing, then running while the end clip plays: running starts once it finished.
    PhaseFixture runner(
        PhaseClips({{"Walk", 0.5f, true}, {"Walk_End", 0.25f, false}, {"Run", 0.5f, true}, {"Stand", 1.0f, true}}));
    runner.keywords.keywords = walking;
    runner.Step(100);
    runner.keywords.keywords = {};
    runner.Step(100);
    ASSERT_EQ(runner.Clip(), "Walk_End");
    runner.keywords.keywords = {SYS::Symbol("Run")};
    runner.Step(100);
    EXPECT_EQ(runner.Clip(), "Walk_End");
    runner.Step(100);
    EXPECT_EQ(runner.Clip(), "Run");
    EXPECT_EQ(runner.listener.events, 1);
}

TEST(ElementModelPhasesTest, OutOfDateKeywordsOrTheSameLoopKeepTheSequence)
{
    PhaseFixture walker(WalkingClips());
    // A blend named Walk under {Walk, Sad}: the same loop name as the automatic Walk.
    auto blend = std::make_shared<MDL::BlendDescriptor>(SYS::Symbol("Walk"));
    blend->Entries = {{SYS::Symbol("Walk"), 1.0f}};
    LSD::AnimSequence<SimTest::TestTraits> sad;
    sad.loop = blend;
    walker.definition.animations.alternatives[{SYS::Symbol("Walk"), SYS::Symbol("Sad")}] = sad;

    walker.keywords.keywords = {SYS::Symbol("Walk")};
    for (int i = 0; i < 3; ++i)
        walker.Step();
    ASSERT_EQ(walker.Clip(), "Walk");
    const float started = walker.model->GetMDLModel()->GetAnimationPlayer().GetRecords().back().StartTime;
    walker.keywords.keywords = {SYS::Symbol("Walk"), SYS::Symbol("Sad")};
    walker.Step();
    EXPECT_EQ(walker.Clip(), "Walk");
    EXPECT_EQ(walker.model->GetMDLModel()->GetAnimationPlayer().GetRecords().back().StartTime, started)
        << "not restarted";
    EXPECT_EQ(walker.model->GetCurrentSequence().start, walker.definition.animations.Find({SYS::Symbol("Walk")}).start)
        << "the sequence kept";

    walker.keywords.keywords = {};
    walker.keywords.upToDate = false;
    walker.Step();
    EXPECT_EQ(walker.Clip(), "Walk") << "keywords out of date keep the sequence";
    EXPECT_EQ(walker.model->GetPhase(), 1);
}

TEST(ElementModelPhasesTest, EveryFinishedStepIsHeard)
{
    // A loop clip that does not loop is finished at every step past its end.
    PhaseFixture once(PhaseClips({{"Wave", 0.25f, false}, {"Stand", 1.0f, true}}));
    once.keywords.keywords = {SYS::Symbol("Wave")};
    const int expected[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
    {
        once.Step();
        EXPECT_EQ(once.listener.events, expected[i]) << "step " << i + 1;
    }
}

TEST(ElementModelPhasesTest, OneClipRunsTheClockAStepBehindAndNoClipNeverMoves)
{
    PhaseFixture single(PhaseClips({{"Idle", 1.0f, true}}));
    single.keywords.keywords = {SYS::Symbol("Walk")};
    const float times[] = {0.0f, 0.125f, 0.25f};
    for (float time : times)
    {
        single.Step();
        EXPECT_FLOAT_EQ(single.PlayerTime(), time) << "posed before the clock moves";
    }
    EXPECT_EQ(single.model->GetAnimationClock(), 375u);

    PhaseFixture none(new MDL::ModelDef);
    for (int i = 0; i < 3; ++i)
        none.Step();
    EXPECT_EQ(none.model->GetAnimationClock(), 0u);
    EXPECT_EQ(none.PlayerTime(), 0.0f);
}

TEST(ElementModelPhasesTest, TheLoopsWeightsFollowTheAttributesBeforeEachApplication)
{
    PhaseFixture walker(PhaseClips({{"Walk", 1.0f, true}, {"Run", 1.0f, true}, {"Stand", 1.0f, true}}));
    ZephTest::XmlText xml(R"(<single model="x"><blendanim name="Gait" dynamic="true"><keyword>Move</keyword>
          <anim name="Walk" attr="WalkWeight"/><anim name="Run" attr="RunWeight"/></blendanim></single>)");
    LSD::ReadBlendDescriptions(xml.Root(), walker.definition.animations);
    walker.keywords.keywords = {SYS::Symbol("Move")};
    walker.attributes.SetAttribute(SYS::Symbol("WalkWeight"), 0.25f);
    walker.attributes.SetAttribute(SYS::Symbol("RunWeight"), 0.75f);
    walker.Step();
    auto& gait = static_cast<MDL::BlendDescriptor&>(*walker.model->GetCurrentSequence().loop);
    EXPECT_EQ(gait.Entries[0].second, 0.25f);
    EXPECT_EQ(gait.Entries[1].second, 0.75f);
    EXPECT_EQ(walker.Clip(), "Gait");
    walker.attributes.SetAttribute(SYS::Symbol("RunWeight"), 0.5f);
    walker.Step();
    EXPECT_EQ(gait.Entries[1].second, 0.5f) << "updated on the next step";
    EXPECT_EQ(walker.model->DescribeAnimation(), gait.ToString());
}
