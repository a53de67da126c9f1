#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Paths.h"
#include "display/NullDisplayFixture.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectHandler.h"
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
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
        CreateDisplay();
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
        VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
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
    SYS::ListFiles(files, "Effects/Src", ".*\\.vfa", true);
    ASSERT_GE(files.size(), 5u);
    for (const std::string& file : files)
    {
        ZephTest::LogCapture log(SYS::FatalError | SYS::Error | SYS::Warning);
        const std::string name = std::filesystem::path(file).stem().string();
        VFX_EffectDefinition* definition = VFX::EffectDefinitionHandler::InstancePointer()->GetDefinition(name);
        ASSERT_NE(definition, nullptr) << name;
        EXPECT_FALSE(definition->GetComponents().empty()) << name;
        EXPECT_TRUE(log.lines.empty()) << name << ": " << (log.lines.empty() ? "" : log.lines.front());
        EXPECT_NE(definition->Play(nullptr), nullptr) << name;
    }
    EXPECT_EQ(DPY::TextureHandler::InstancePointer()->Directories().size(), 0u) << "the map folder was only lent";
}
} // namespace
