// The sample game's hero and chair as their definitions make them: the hero's clips chosen by
// its keywords at the frames worked from Hero.model (Walk_Start and Walk_End of 0.5 s each, cut
// in at once), its hat on its crown, and the chair's places.
#include "core/SYS/DiskFileSystem.h"
#include "core/XML/Platform.h"
#include "display/ShaderFixture.h"
#include "simulation/animation/HotPoint.h"
#include "simulation/elements/Element.inl"
#include "simulation/models/ModelDefs.inl"
#include "support/KeywordedElement.h"
#include "support/TestTraits.h"
#include "support/XmlText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
using Traits = SimTest::TestTraits;

// The sample data over the recording display, as the models step finds the models.
class SampleHeroTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
        DPY::TextureHandler::Instance().AddDirectory("Models/Textures");
        ASSERT_TRUE(XML::Initialize());
        MDL::ModelManager::Instance().AddIndexer("Models");
        std::ifstream file("Levels/Definitions.xml");
        std::stringstream text;
        text << file.rdbuf();
        definitions_ = std::make_unique<ZephTest::XmlText>(text.str());
        ASSERT_NE(definitions_->Root(), nullptr);
    }
    void TearDown() override
    {
        MDL::ModelManager::Release();
        ShaderDisplayTest::TearDown();
    }

    // The root model definition of the named "def".
    LSD::AbstractModelDef<Traits>* ModelDefinitionOf(const std::string& name)
    {
        for (auto* def = XML::FindChildElement(definitions_->Root(), "def"); def;
             def = XML::FindNextSiblingElement(def, "def"))
        {
            std::string defName;
            if (XML::GetAttribute(def, "name", defName) && defName == name)
                return LSD::ModelDefReader<Traits>("Models").ReadElementModel(def, name);
        }
        return nullptr;
    }

    std::unique_ptr<ZephTest::XmlText> definitions_;
};
} // namespace

TEST_F(SampleHeroTest, TheHeroWalksThreeSecondsThenStandsWithItsHatOnItsCrown)
{
    LSD::AbstractModelDef<Traits>* definition = ModelDefinitionOf("Hero");
    ASSERT_NE(definition, nullptr);
    std::unique_ptr<LSD::AbstractModel<Traits>> hero(definition->CreateModel());
    ASSERT_NE(hero, nullptr);
    auto* holder = dynamic_cast<LSD::ModelWithAddons<Traits>*>(hero.get());
    ASSERT_NE(holder, nullptr) << "the hat is an add-on";
    SimTest::KeywordedElement element;
    // Steps of 125 ms: 3 s walking, then 2 s not.
    std::vector<std::string> clips;
    for (int frame = 1; frame <= 40; ++frame)
    {
        if (frame <= 24)
            element.SetKeywords({"Walk"});
        else
            element.SetKeywords({});
        hero->ApplyKeywords(element);
        hero->AdvanceAnimation(element, element, element, 125);
        clips.push_back(hero->GetCurrentClipName());
    }
    for (int frame = 1; frame <= 40; ++frame)
    {
        // Walk_Start from 0.125 s ends at 0.625 s; Walk follows; Walk_End from 3.0 s (the step
        // before the keywords changed) ends at 3.5 s; Stand follows.
        const char* expected = frame <= 4 ? "Walk_Start" : frame <= 24 ? "Walk" : frame <= 27 ? "Walk_End" : "Stand";
        EXPECT_EQ(clips[size_t(frame - 1)], expected) << "frame " << frame;
    }

    ASSERT_EQ(holder->GetAddons().size(), 1u);
    MDL::Model* hat = holder->GetAddons()[0]->GetModel()->GetMDLModel();
    ASSERT_NE(hat, nullptr);
    SPM::TNode* crown = hero->GetMDLModel()->GetNode(SYS::Symbol("Crown"));
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(hat->GetRootNode().GetWorldMatrix().pos, crown->GetWorldMatrix().pos);

    auto* base = dynamic_cast<LSD::ModelUnion<Traits>*>(holder->GetDelegate());
    ASSERT_NE(base, nullptr);
    auto* normal = dynamic_cast<LSD::Model<Traits>*>(base->GetDelegate());
    ASSERT_NE(normal, nullptr);
    const auto& sequences = normal->GetCurrentSequence();
    EXPECT_EQ(sequences.loop->GetName(), SYS::Symbol("Stand"));
    std::vector<std::string> names;
    hero->GetClipNames(names);
    EXPECT_EQ(names.size(), 5u) << "Stand, Walk, Walk_Start, Walk_End and Run";
}

TEST_F(SampleHeroTest, AgentsSitInFrontOfTheChairOrBehindIt)
{
    LSD::AbstractModelDef<Traits>* definition = ModelDefinitionOf("Chair");
    ASSERT_NE(definition, nullptr);
    std::unique_ptr<LSD::AbstractModel<Traits>> chair(definition->CreateModel());
    ASSERT_NE(chair, nullptr) << "the model named like the definition";
    MDL::Model* mdl = chair->GetMDLModel();
    const auto find = [mdl](const std::string& name) -> std::optional<SPM::Mtx4>
    {
        SPM::TNode* node = mdl->GetNode(SYS::Symbol(name));
        return node ? std::optional<SPM::Mtx4>(node->GetWorldMatrix()) : std::nullopt;
    };
    const auto any = [](const SPM::Mtx4&) { return true; };
    for (const auto& [agent, expected] :
         {std::pair{SPM::V3d(0, 0, 2), "Sit_0"}, std::pair{SPM::V3d(0, 0, -2), "Sit_1"}})
    {
        LSD::HotPoint found;
        ASSERT_TRUE(LSD::FindNearestHotPoint(LSD::HotPointNameFamilies("Sit", "", false), find, any, agent, found));
        EXPECT_EQ(found.name, expected);
    }
}
