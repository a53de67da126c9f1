// Additional textures of a material on the GL device: shader variants, patches painted into work
// surfaces and the one-texture composition, against copies and blends worked on the CPU.
#include "simulation/animation/AgentTextures.h"

#include "display/Color.h"
#include "display/Shader.h"
#include "display/ShaderDef.h"
#include "display/Texture.h"
#include "display/gl/GLDisplayFixture.h"
#include "model/Material.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <unistd.h>

namespace
{
// Pixels of a picture as packed ARGB, row by row.
struct ArgbPicture
{
    // Each pixel is an ARGB word: alpha in bits 24 to 31, then red, green and blue, the same
    // layout that the per-channel loops below take apart with shifts of 24, 16, 8 and 0.
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    // Row-major lookup: x must be below width and y below height. For a 16-wide picture, (3, 2) is
    // index 35.
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// Each test runs inside folder_. It writes four one-texture shader definitions, starts a 64 by 64
// drawing and registers Textures, so that pictures saved later by Picture can be found by their
// base name.
class AgentTexturesTest : public GLDisplayFixture
{
protected:
    void SetUp() override
    {
        GLDisplayFixture::SetUp();
        // getcwd with a null buffer allocates the path, which is why TearDown releases it with
        // std::free after changing back.
        saved_ = ::getcwd(nullptr, 0);
        // The relative paths below (Textures, Textures/Shaders) resolve inside this folder.
        ASSERT_EQ(::chdir(folder_.c_str()), 0) << "the data folder";
        boost::filesystem::create_directories("Textures/Shaders");
        // Skin2 and Skin3 are written so that the two- and three-texture variants of Skin exist by
        // name. Wood has no such files, and the tests expect its variants to come out as Default2
        // and Default9.
        for (const char* shader : {"Skin", "Skin2", "Skin3", "Wood"})
            std::ofstream(std::string("Textures/Shaders/") + shader + ".sha")
                << "[Shader]\nname = " << shader << "\npreset = diffuse\nnNbrTextures = 1\n";
        StartDrawing(64, 64);
        DPY::TextureHandler::Instance().AddDirectory("Textures");
    }
    void TearDown() override
    {
        // The working directory is restored before the base fixture tears down, the reverse of the
        // order in SetUp.
        EXPECT_EQ(::chdir(saved_), 0);
        std::free(saved_);
        GLDisplayFixture::TearDown();
    }

    // A picture whose pixel (x, y) is colour(x, y), saved as Textures/<name>.png. The tests' names
    // hold "_HI_", which keeps opaque textures at 32 bits, so copies are exact.
    ArgbPicture Picture(const std::string& name, uint32_t width, uint32_t height,
                        const std::function<uint32_t(uint32_t, uint32_t)>& colour)
    {
        ArgbPicture picture{width, height, {}};
        DPY::Image image;
        EXPECT_TRUE(image.Create(DPY::kFormat8888, width, height));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                // The same colour goes into the CPU copy and the saved image, so expected pictures
                // start from exactly what the texture handler loads.
                picture.pixels.push_back(colour(x, y));
                image.SetPixel(x, y, colour(x, y));
            }
        EXPECT_TRUE(image.SavePNG("Textures/" + name + ".png"));
        return picture;
    }

    static ArgbPicture ReadBack(DPY::AbstractTexture* texture)
    {
        auto* texture2d = dynamic_cast<DPY::TextureDX9*>(texture);
        EXPECT_NE(texture2d, nullptr);
        ArgbPicture picture;
        // An empty picture (0 by 0) is returned on any failure, so ExpectPicture then fails on the
        // size check instead of reading pixels.
        if (!texture2d || !texture2d->Storage())
            return picture;
        // The pixels are read back row by row into ArgbPicture's layout, so results compare
        // directly with CopyPatch output.
        const std::unique_ptr<DPY::Image> image = texture2d->Storage()->ReadToImage();
        if (!image)
            return picture;
        picture.width = image->width;
        picture.height = image->height;
        for (uint32_t y = 0; y < image->height; ++y)
            for (uint32_t x = 0; x < image->width; ++x)
                picture.pixels.push_back(image->GetPixel(x, y));
        return picture;
    }

    // The nearest-pixel copy of a patch of source into the same patch of target, over it by
    // alpha when blending.
    static void CopyPatch(const ArgbPicture& source, ArgbPicture& target, SPM::V2d minimum, SPM::V2d maximum,
                          bool blend)
    {
        // Fractional corners become pixel bounds by truncation. On 16 pixels, 0.25 to 0.75 gives 4
        // to 12.
        const auto rect = [&](uint32_t w, uint32_t h, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
        {
            x0 = int32_t(float(w) * minimum.x), y0 = int32_t(float(h) * minimum.y);
            x1 = int32_t(float(w) * maximum.x), y1 = int32_t(float(h) * maximum.y);
        };
        int32_t sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1;
        rect(source.width, source.height, sx0, sy0, sx1, sy1);
        rect(target.width, target.height, dx0, dy0, dx1, dy1);
        // Only the target rectangle is visited. Source coordinates scale by integer division: for
        // the 2048 to 1024 case, sx is 1024 to 2048 and dx is 512 to 1024, so x = 600 reads source
        // column 1024 + 88 * 1024 / 512 = 1200.
        for (int32_t y = dy0; y < dy1; ++y)
            for (int32_t x = dx0; x < dx1; ++x)
            {
                // The tests' scales are whole: nearest is a plain multiple.
                const uint32_t over = source.At(uint32_t(sx0 + (x - dx0) * (sx1 - sx0) / (dx1 - dx0)),
                                                uint32_t(sy0 + (y - dy0) * (sy1 - sy0) / (dy1 - dy0)));
                uint32_t& under = target.pixels[size_t(y) * target.width + size_t(x)];
                // Without blending the source pixel replaces the target pixel. With blending, an
                // alpha of 0 leaves the target as it is.
                if (!blend)
                    under = over;
                else if (over >> 24)
                {
                    // Every channel, alpha included, moves from under towards over by a. With over
                    // alpha 0x80 on an opaque target, alpha becomes lround(255 - 127 * 0.502) =
                    // 191, and green going from 0 to 0xFF becomes 128.
                    const float a = float(over >> 24) / 255.0f;
                    uint32_t mixed = 0;
                    for (int shift : {0, 8, 16, 24})
                    {
                        const float u = float((under >> shift) & 255), o = float((over >> shift) & 255);
                        mixed |= uint32_t(std::lround(u + (o - u) * a)) << shift;
                    }
                    under = mixed;
                }
            }
    }

    // Channels may differ by 1 to absorb rounding on the device. Only the first five differing
    // channels are reported, but any one of them fails the test. The ASSERTs return from this
    // helper only.
    static void ExpectPicture(const ArgbPicture& actual, const ArgbPicture& expected, const char* what)
    {
        ASSERT_EQ(actual.width, expected.width) << what;
        ASSERT_EQ(actual.height, expected.height) << what;
        int wrong = 0;
        for (uint32_t y = 0; y < actual.height; ++y)
            for (uint32_t x = 0; x < actual.width; ++x)
                for (int shift : {0, 8, 16, 24})
                    if (std::abs(int((actual.At(x, y) >> shift) & 255) - int((expected.At(x, y) >> shift) & 255)) > 1 &&
                        wrong++ < 5)
                        ADD_FAILURE() << what << " at " << x << ", " << y << ": " << std::hex << actual.At(x, y)
                                      << " instead of " << expected.At(x, y);
    }

    // A material drawn with the named shader and, on stage 0, the named texture.
    std::unique_ptr<MDL::Material> Material(const std::string& shader, const std::string& base)
    {
        // The shader is looked up by the name string. Stage 0 gets a texture only when base is
        // non-empty.
        auto material = std::make_unique<MDL::Material>();
        material->SetShader(DPY_ShaderHandler::Instance().CreateShaderFromString(shader));
        EXPECT_NE(material->GetShader(), nullptr);
        if (!base.empty())
            material->GetConstants().SetTexture(0, DPY::TextureHandler::Instance().Get(base));
        return material;
    }

    static std::string ShaderName(const MDL::Material& material)
    {
        // Gives an empty name when there is no shader or no definition, so comparisons fail rather
        // than dereference null.
        return material.GetShader() && material.GetShader()->definition ? material.GetShader()->definition->name : "";
    }
    static DPY::AbstractTexture* Stage(MDL::Material& material, uint32_t stage)
    {
        // Returns the first sampler bound to that stage, or nullptr when none is.
        for (const auto& sampler : material.GetConstants().Samplers())
            if (sampler.stage == stage)
                return sampler.texture;
        return nullptr;
    }

    char* saved_ = nullptr;
};

// An opaque pattern: red is 16x, green is 16y, and blue is 0xFF on odd x + y. For example, (1, 2)
// gives 0xFF1020FF. On 16 by 16, 16x stays within a byte.
uint32_t Checker(uint32_t x, uint32_t y)
{
    return 0xFF000000u | (x * 16u) << 16 | (y * 16u) << 8 | ((x + y) % 2 ? 0xFFu : 0u);
}
} // namespace

// The steps run in order on the same two materials, so each change starts from the previous
// variant. Every step expects the modulate-textures preset, although the written files say
// diffuse.
TEST_F(AgentTexturesTest, ShaderVariantsFollowTheTextureCount)
{
    auto skin = Material("Skin", "");
    auto wood = Material("Wood", "");
    const struct
    {
        MDL::Material& material;
        uint32_t count;
        const char* shader;
    } steps[] = {
        {*skin, 2, "Skin2"}, {*skin, 3, "Skin3"}, {*skin, 1, "Skin"}, {*wood, 2, "Default2"}, {*wood, 1, "Default"}};
    for (const auto& step : steps)
    {
        LSD::SetShaderVariant(&step.material, step.count);
        EXPECT_EQ(ShaderName(step.material), step.shader) << step.count;
        EXPECT_EQ(step.material.GetShader()->definition->preset, DPY_ShaderDef::kPresetModulateTextures);
    }
}

TEST_F(AgentTexturesTest, PatchesPaintIntoAWorkSurfaceAndStagesFollowTheList)
{
    Picture("body_HI_", 16, 16, [](uint32_t, uint32_t) { return 0xFF202020u; });
    const ArgbPicture tattoo = Picture("tattoo_HI_", 16, 16, Checker);
    auto material = Material("Skin", "body_HI_");
    LSD::AgentTextureInfos infos(*material);
    // The constructor takes the material's stage 0 texture as the base.
    EXPECT_EQ(infos.baseTexture, Stage(*material, 0));

    // One patch over the whole texture binds the image itself.
    ASSERT_TRUE(infos.AddTexture(material.get(), "tattoo_HI_", {0, 0}, {1, 1}));
    ASSERT_EQ(infos.additionalTextures.size(), 1u);
    LSD::AdditionalTexture& added = *infos.additionalTextures[0];
    // A single patch covering 0 to 1 needs no work surface: the loaded image is bound directly on
    // stage 1.
    EXPECT_FALSE(added.hasWorkSurface);
    EXPECT_EQ(Stage(*material, 1), added.sourceImage);
    EXPECT_EQ(ShaderName(*material), "Skin2");
    // Adding an identical rectangle succeeds without storing a second patch.
    EXPECT_TRUE(infos.AddTexture(material.get(), "tattoo_HI_", {0, 0}, {1, 1})) << "the same rectangle again";
    EXPECT_EQ(added.patches.size(), 1u);

    // A second rectangle: a cleared work surface holding both.
    ASSERT_TRUE(infos.AddTexture(material.get(), "tattoo_HI_", {0.25f, 0.5f}, {0.75f, 1.0f}));
    ASSERT_TRUE(added.hasWorkSurface);
    EXPECT_EQ(Stage(*material, 1), added.boundTexture);
    EXPECT_EQ(added.boundTexture->Name(), "Surface");
    // The surface starts cleared to 0. Patches are painted in the order they were added.
    ArgbPicture expected{16, 16, std::vector<uint32_t>(256, 0)};
    CopyPatch(tattoo, expected, {0, 0}, {1, 1}, false);
    CopyPatch(tattoo, expected, {0.25f, 0.5f}, {0.75f, 1.0f}, false);
    ExpectPicture(ReadBack(added.boundTexture), expected, "both patches");

    // Removing the whole patch repaints the other alone.
    EXPECT_TRUE(infos.RemoveTexture(material.get(), "tattoo_HI_", {0.5f, 0.5f}, {0.6f, 0.6f})) << "not there";
    EXPECT_EQ(added.patches.size(), 2u);
    ASSERT_TRUE(infos.RemoveTexture(material.get(), "tattoo_HI_", {0, 0}, {1, 1}));
    // After the removal the surface is cleared and repainted, so only pixels 4 to 12 by 8 to 16
    // keep the tattoo.
    expected.pixels.assign(256, 0);
    CopyPatch(tattoo, expected, {0.25f, 0.5f}, {0.75f, 1.0f}, false);
    ExpectPicture(ReadBack(added.boundTexture), expected, "the remaining patch");

    // A second texture on stage 2, then the last patch of the first goes: stages renumber.
    Picture("scar_HI_", 8, 8, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
    ASSERT_TRUE(infos.AddTexture(material.get(), "scar_HI_", {0, 0}, {1, 1}));
    EXPECT_EQ(ShaderName(*material), "Skin3");
    DPY::AbstractTexture* scar = infos.additionalTextures[1]->boundTexture;
    EXPECT_EQ(Stage(*material, 2), scar);
    // Removing the last patch of an entry removes the entry: scar moves down to stage 1 and the
    // variant drops to Skin2.
    ASSERT_TRUE(infos.RemoveTexture(material.get(), "tattoo_HI_", {0.25f, 0.5f}, {0.75f, 1.0f}));
    ASSERT_EQ(infos.additionalTextures.size(), 1u);
    EXPECT_EQ(Stage(*material, 1), scar);
    EXPECT_EQ(ShaderName(*material), "Skin2");
    ASSERT_TRUE(infos.RemoveTexture(material.get(), "scar_HI_", {0, 0}, {1, 1}));
    EXPECT_TRUE(infos.additionalTextures.empty());
    EXPECT_EQ(material->GetConstants().Samplers().size(), 1u);
    EXPECT_EQ(ShaderName(*material), "Skin") << "no digit for one texture";

    // An unknown texture and a null material are both refused, and the list stays empty.
    EXPECT_FALSE(infos.AddTexture(material.get(), "missing", {0, 0}, {1, 1}));
    EXPECT_FALSE(infos.AddTexture(nullptr, "scar_HI_", {0, 0}, {1, 1}));
    EXPECT_TRUE(infos.additionalTextures.empty());
}

TEST_F(AgentTexturesTest, WideSourcesPaintIntoSurfacesCappedAt1024)
{
    const ArgbPicture wide =
        Picture("wide_HI_", 2048, 512,
                [](uint32_t x, uint32_t y) { return 0xFF000000u | (x & 255u) << 16 | (y & 255u) << 8 | (x >> 8); });
    auto material = Material("Skin", "");
    LSD::AgentTextureInfos infos(*material);
    ASSERT_TRUE(infos.AddTexture(material.get(), "wide_HI_", {0.5f, 0.25f}, {1.0f, 0.75f}));
    const ArgbPicture painted = ReadBack(infos.additionalTextures[0]->boundTexture);
    // The surface width is capped at 1024, while the height of 512 is kept. The patch 0.5 to 1 by
    // 0.25 to 0.75 therefore lands on columns 512 to 1024 and rows 128 to 384, reading every other
    // source column.
    EXPECT_EQ(painted.width, 1024u);
    EXPECT_EQ(painted.height, 512u);
    ArgbPicture expected{1024, 512, std::vector<uint32_t>(1024 * 512, 0)};
    CopyPatch(wide, expected, {0.5f, 0.25f}, {1.0f, 0.75f}, false);
    ExpectPicture(painted, expected, "scaled patch");
}

TEST_F(AgentTexturesTest, OneTextureModeComposesOverTheBaseAndBackAgain)
{
    const ArgbPicture body =
        Picture("body_HI_", 16, 16, [](uint32_t x, uint32_t) { return 0xFF100000u * (x + 1) | 0x40u; });
    const ArgbPicture paint = Picture("paint_HI_", 16, 16,
                                      [](uint32_t x, uint32_t y) {
                                          // Green everywhere. The left half is opaque, the top
                                          // right has alpha 0x80 and the bottom right has alpha 0.
                                          // The two patches cover the left half and the top right.
                                          return (x < 8 ? 0xFF000000u : y < 8 ? 0x80000000u : 0u) | 0x00FF00u;
                                      });
    const ArgbPicture mark = Picture("mark_HI_", 8, 8, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    auto material = Material("Skin", "body_HI_");
    LSD::AgentTextureInfos infos(*material);
    ASSERT_TRUE(infos.AddTexture(material.get(), "paint_HI_", {0, 0}, {0.5f, 1}));
    ASSERT_TRUE(infos.AddTexture(material.get(), "paint_HI_", {0.5f, 0}, {1, 0.5f}));
    ASSERT_TRUE(infos.AddTexture(material.get(), "mark_HI_", {0.75f, 0.75f}, {1, 1}));
    EXPECT_EQ(ShaderName(*material), "Skin3");

    // In one-texture mode a single sampler remains: stage 0 shows the first entry's surface, which
    // holds the base with every patch of every entry blended over it in the order they were added.
    infos.SetMustUseOnlyOneTexture(true, material.get());
    LSD::AdditionalTexture& first = *infos.additionalTextures[0];
    EXPECT_EQ(material->GetConstants().Samplers().size(), 1u);
    EXPECT_EQ(Stage(*material, 0), first.boundTexture);
    EXPECT_EQ(ShaderName(*material), "Skin");
    ArgbPicture expected = body;
    CopyPatch(paint, expected, {0, 0}, {0.5f, 1}, true);
    CopyPatch(paint, expected, {0.5f, 0}, {1, 0.5f}, true);
    CopyPatch(mark, expected, {0.75f, 0.75f}, {1, 1}, true);
    ExpectPicture(ReadBack(first.boundTexture), expected, "composition");

    // Back to several textures: the first surface holds its own patches again.
    infos.SetMustUseOnlyOneTexture(false, material.get());
    EXPECT_EQ(Stage(*material, 0), infos.baseTexture);
    EXPECT_EQ(Stage(*material, 1), first.boundTexture);
    EXPECT_EQ(Stage(*material, 2), infos.additionalTextures[1]->boundTexture);
    EXPECT_EQ(ShaderName(*material), "Skin3");
    expected = ArgbPicture{16, 16, std::vector<uint32_t>(256, 0)};
    CopyPatch(paint, expected, {0, 0}, {0.5f, 1}, false);
    CopyPatch(paint, expected, {0.5f, 0}, {1, 0.5f}, false);
    ExpectPicture(ReadBack(first.boundTexture), expected, "rebuilt");
}

TEST_F(AgentTexturesTest, OneWholePatchComposesNothingAndATenthTextureIsRefused)
{
    Picture("body_HI_", 8, 8, [](uint32_t, uint32_t) { return 0xFF808080u; });
    Picture("whole_HI_", 8, 8, [](uint32_t, uint32_t) { return 0xFFFF0000u; });
    auto material = Material("Skin", "body_HI_");
    LSD::AgentTextureInfos infos(*material);
    infos.SetMustUseOnlyOneTexture(true, material.get());
    // A whole-texture patch has no work surface, so even in one-texture mode stage 0 keeps the
    // base.
    ASSERT_TRUE(infos.AddTexture(material.get(), "whole_HI_", {0, 0}, {1, 1}));
    EXPECT_EQ(Stage(*material, 0), infos.baseTexture) << "no work surface: nothing changes";
    infos.SetMustUseOnlyOneTexture(false, material.get());

    for (int i = 1; i <= 8; ++i)
    {
        Picture("layer_HI_" + std::to_string(i), 8, 8, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
        // whole_HI_ is already the first additional texture, so layers 1 to 7 bring the count to
        // 8. Layer 8 would be a ninth additional texture beside the base and is refused.
        EXPECT_EQ(infos.AddTexture(material.get(), "layer_HI_" + std::to_string(i), {0, 0}, {1, 1}), i < 8) << i;
    }
    EXPECT_EQ(infos.additionalTextures.size(), 8u);
    EXPECT_EQ(ShaderName(*material), "Default9") << "no Skin9 file";
    // The base plus eight additional textures.
    EXPECT_EQ(material->GetConstants().Samplers().size(), 9u);
}
