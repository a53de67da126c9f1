#pragma once

#include "NullDisplayFixture.h"
#include "core/SYS/DiskFileSystem.h"
#include "display/EffectDef.h"
#include "display/Image.h"
#include "display/ShaderDefHandler.h"
#include "display/Startup.h"
#include "display/ShaderHandler.h"
#include "display/Texture.h"
#include "display/TextureHandler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// The shader and texture singletons released, however many references are held.
inline void ReleaseShaderSingletons()
{
    while (DPY_ShaderHandler::InstancePointer())
        DPY_ShaderHandler::Release();
    while (DPY::ShaderDefHandler::InstancePointer())
        DPY::ShaderDefHandler::Release();
    while (DPY::TextureHandler::InstancePointer())
        DPY::TextureHandler::Release();
}

// The display over the null device with the shader singletons, working in a fresh data folder whose
// texture folder "Textures" the texture handler searches.
class ShaderDisplayTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        char pattern[] = "/tmp/zeph_shaders_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        std::filesystem::create_directories("Textures/Shaders");
        SYS::InitializeFileSystem();
        ShapeMachine(*machine);
        CreateDisplay();
        DPY::CreateDisplayHandlers();
        DPY::TextureHandler::InstancePointer()->AddDirectory("Textures");
        handler = DPY_ShaderHandler::InstancePointer();
    }

    void TearDown() override
    {
        ReleaseShaderSingletons();
        while (DPY_ShaderConstantDictionary::InstancePointer())
            DPY_ShaderConstantDictionary::Release();
        NullDisplayTest::TearDown();
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(folder_);
    }

    // The device's capabilities, before the display is made.
    virtual void ShapeMachine(GPU::Machine&) {}

    // A ".sha" file of the texture folder.
    static void WriteShader(const std::string& name, const std::string& text)
    {
        std::ofstream("Textures/Shaders/" + name + ".sha") << text;
    }

    // A small grey texture of its own, named.
    static DPY::TextureDX9* MakeTexture(const std::string& name)
    {
        DPY::Image image;
        image.Create(DPY::kFormat8888, 4, 4);
        auto* texture = new DPY::TextureDX9;
        EXPECT_TRUE(texture->CreateFromImage(image, 1, DPY::kFilterBilinear));
        texture->SetName(name);
        return texture;
    }

    DPY_ShaderHandler* handler = nullptr;

private:
    std::filesystem::path folder_;
    std::filesystem::path saved_;
};

// Counts its passes and keeps what the device held while it drew.
class RecordingStrategy : public DPY::RenderStrategy
{
public:
    void Render(int32_t pass) override
    {
        passes.push_back(pass);
        if (onRender)
            onRender();
    }
    bool SkipPass(int32_t) override { return false; }

    std::vector<int32_t> passes;
    std::function<void()> onRender;
};
