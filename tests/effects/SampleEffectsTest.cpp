/*
 * Loads the sample game's shipped effects from the data folder, with the working directory
 * switched there for each test and restored afterwards. SetUp creates the null display, driver and
 * texture handler, then the effect definitions with effects, maps and effect-model folders
 * relative to the data folder. One test loads every effect file by name and expects components, no
 * report, a playable effect and the texture handler's folders left empty; the other plays "Spark"
 * and checks its model and the glow's texture offset.
 */
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Paths.h"
#include "display/NullDisplayFixture.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectHandler.h"
#include "effects/ModelElt.h"
#include "model/Model.h"
#include "model/ModelManager.h"
#include "model/ShaderConstantsModifier.h"
#include "support/LogCapture.h"

#include <filesystem>

namespace
{
// The sample game's effects, read from data/ as the game reads them: relative folders
// of the data folder, textures through the display's texture handler.
class SampleEffectsTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        // Saved first so TearDown can restore it before the display fixture tears down; the
        // relative folders below resolve against ZEPH_DATA.
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
        CreateDisplay();
        // The driver and texture handler are created before the effect definitions, which load
        // their textures through the display's texture handler.
        DPY::Driver::Instance();
        DPY::TextureHandler::Instance();
        VFX::Initialize();
        VFX::EffectDefinitionHandler& definitions = *VFX::EffectDefinitionHandler::InstancePointer();
        definitions.Init(0);
        definitions.AddEffectsDirectory("Effects");
        definitions.AddMapsDirectory("Effects/Src/Texture");
        definitions.AddModelsDirectory("Models/Effects");
        VFX_EffectHandler::Initialize(8);
    }

    void TearDown() override
    {
        // The effect handler goes first, then the model manager and definitions, each released
        // until no instance is left.
        VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
        while (MDL::ModelManager::InstancePointer())
            MDL::ModelManager::Release();
        while (VFX::EffectDefinitionHandler::InstancePointer())
            SYS::Singleton<VFX::EffectDefinitionHandler>::Release();
        std::filesystem::current_path(saved_);
        NullDisplayTest::TearDown();
    }

    std::filesystem::path saved_;
};

TEST_F(SampleEffectsTest, EveryEffectFileLoadsWithItsTexturesAndWithoutAReport)
{
    std::vector<std::string> files;
    // Lists ".vfa" files under "Effects/Src", folders included; requiring at least five keeps an
    // empty or wrong folder from passing with no loop run.
    SYS::ListFiles(files, "Effects/Src", ".*\\.vfa", true);
    ASSERT_GE(files.size(), 5u);
    for (const std::string& file : files)
    {
        // A new capture per file ties any report to the file that caused it, and fatal errors are
        // caught as well.
        ZephTest::LogCapture log(SYS::FatalError | SYS::Error | SYS::Warning);
        // Effects are named by the file's stem, so "Effects/Src/Spark.vfa" is asked for as
        // "Spark".
        const std::string name = std::filesystem::path(file).stem().string();
        VFX_EffectDefinition* definition = VFX::EffectDefinitionHandler::InstancePointer()->GetDefinition(name);
        ASSERT_NE(definition, nullptr) << name;
        EXPECT_FALSE(definition->GetComponents().empty()) << name;
        EXPECT_TRUE(log.lines.empty()) << name << ": " << (log.lines.empty() ? "" : log.lines.front());
        EXPECT_NE(definition->Play(nullptr), nullptr) << name;
    }
    // The map folder is used only while effects load, so no folder is left with the texture
    // handler afterwards.
    EXPECT_EQ(DPY::TextureHandler::InstancePointer()->Directories().size(), 0u) << "the map folder was only lent";
}

TEST_F(SampleEffectsTest, TheSparkShowsTheSampleEffectModelWithItsGlowSteppingOnAsItPlays)
{
    // The model's own textures and the model index are only needed by this test, so they are added
    // here rather than in SetUp.
    DPY::TextureHandler::InstancePointer()->AddDirectory("Models/Textures");
    MDL::ModelManager::Instance().AddIndexer("Models");
    ZephTest::LogCapture log(SYS::FatalError | SYS::Error | SYS::Warning);
    VFX_EffectDefinition* definition = VFX::EffectDefinitionHandler::InstancePointer()->GetDefinition("Spark");
    ASSERT_NE(definition, nullptr);
    VFX_EffectElt* effect = definition->Play(nullptr);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->GetComponents().size(), 1u);
    auto* component = dynamic_cast<VFX_ComponentElt_Model*>(effect->GetComponents().front());
    ASSERT_NE(component, nullptr);
    MDL::Model* spark = component->GetModel();
    ASSERT_NE(spark, nullptr) << "Models/Effects/bin/Spark.mdm through the effect-model folder";
    EXPECT_EQ(spark->GetDefinition()->Key, SYS::Symbol("Spark"));

    // The glow's offset steps through the texture's quarters every 100 ms: (0.5, 0.5) from 300 ms.
    ASSERT_TRUE(component->Start());
    // 350 ms lies inside the step that starts at 300 ms, away from both of its edges.
    component->Update(350);
    const DPY::ShaderConstants* constants = spark->GetShading().Materials[SYS::Symbol("SG0")].FindConstants();
    ASSERT_NE(constants, nullptr);
    // The offset constant's dictionary index, compared with each entry's index, since the
    // constants are a list rather than a lookup by name.
    const int32_t offset = DPY_ShaderConstantDictionary::Instance().FindIndex(MDL::UVShiftClip::kOffsetConstant);
    bool found = false;
    for (const DPY::ShaderConstants::Float4Entry& entry : constants->Constants())
        if (int32_t(entry.index) == offset)
        {
            found = true;
            EXPECT_EQ(entry.value, (std::array<float, 4>{0.5f, 0.5f, 0.0f, 0.0f}));
        }
    EXPECT_TRUE(found) << "the texture offset of the glow";
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}
} // namespace
