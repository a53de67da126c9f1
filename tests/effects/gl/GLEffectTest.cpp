// Effects drawn on the GL device at 64x64 by a camera at the origin looking along z (half field of
// view 30 degrees, square viewport), compared with where the scene's perspective puts them, worked
// here by hand: a point (x, y, z) of view space lands 32 * x * cot(30) / z pixels right of the centre
// and as many up.
#include "display/Image.h"
#include "display/Surface.h"
#include "display/gl/GLDisplayFixture.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectElt.h"
#include "effects/EffectHandler.h"

#include <boost/filesystem.hpp>
#include <cmath>
#include <fstream>
#include <functional>

namespace
{
constexpr uint32_t kSize = 64;
const float kPixelsPerUnitAt100 = 32.0f * std::sqrt(3.0f) / 100.0f;

class GLEffectTest : public GLDisplayFixture
{
protected:
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        StartDrawing(kSize, kSize);
        ASSERT_FALSE(HasFatalFailure());
        VFX::Initialize();
        VFX::EffectDefinitionHandler::InstancePointer()->Init(0);
        boost::filesystem::create_directories(Path("Src"));
        VFX::EffectDefinitionHandler::InstancePointer()->AddEffectsDirectory(Path(""));
        VFX_EffectHandler::Initialize(4);
    }

    void TearDown() override
    {
        VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
        while (VFX::EffectDefinitionHandler::InstancePointer())
            SYS::Singleton<VFX::EffectDefinitionHandler>::Release();
        while (DPY::Immediate2dQuad::InstancePointer())
            DPY::Immediate2dQuad::Release();
        while (DPY_ShaderHandler::InstancePointer())
            DPY_ShaderHandler::Release();
        while (DPY::ShaderDefHandler::InstancePointer())
            DPY::ShaderDefHandler::Release();
        GLDisplayFixture::TearDown();
    }

    // Plays the effect at the point and runs it for the frames.
    VFX_EffectElt* Play(const std::string& text, const SPM::V3d& at, int frames = 2)
    {
        std::ofstream(Path("Src/golden.vfa")) << text;
        VFX_EffectDefinition* definition = VFX::EffectDefinitionHandler::InstancePointer()->GetDefinition("golden");
        EXPECT_NE(definition, nullptr);
        const SPM::Mtx4 placed(SPM::Mtx3::GetIdentity(), at);
        VFX_EffectElt* element = definition ? definition->Play(&placed) : nullptr;
        for (int frame = 0; frame < frames; ++frame)
            VFX_EffectHandler::Get().Update(16);
        return element;
    }

    // The element drawn in a frame of its own after the given set-up.
    DPY::Image Frame(VFX_EffectElt& element, const std::function<void()>& before = {})
    {
        return GLDisplayFixture::Frame(
            [&]
            {
                if (before)
                    before();
                element.Render();
            });
    }

    // Pixels whose centres lie more than a pixel inside the rectangle have the colour's red;
    // those more than a pixel outside are black. The rectangle is in pixels from the top left.
    static void ExpectRect(const DPY::Image& image, float left, float top, float right, float bottom, int red,
                           const std::string& label)
    {
        ASSERT_EQ(image.width, kSize) << label;
        int reported = 0;
        for (uint32_t y = 0; y < kSize && reported < 5; ++y)
            for (uint32_t x = 0; x < kSize && reported < 5; ++x)
            {
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                const bool inside = cx > left + 1.0f && cx < right - 1.0f && cy > top + 1.0f && cy < bottom - 1.0f;
                const bool outside = cx < left - 1.0f || cx > right + 1.0f || cy < top - 1.0f || cy > bottom + 1.0f;
                if (!inside && !outside)
                    continue;
                const int got = int((image.GetPixel(x, y) >> 16) & 255);
                const int want = inside ? red : 0;
                if (std::abs(got - want) > 8)
                {
                    ADD_FAILURE() << label << " at " << x << ", " << y << ": red " << got << " want " << want;
                    ++reported;
                }
            }
    }

    // A square of half size h about the view axis at depth 100.
    static void ExpectCentredSquare(const DPY::Image& image, float h, int red, const std::string& label)
    {
        const float half = h * kPixelsPerUnitAt100;
        ExpectRect(image, 32.0f - half, 32.0f - half, 32.0f + half, 32.0f + half, red, label);
    }
};

const char* const kFlow = "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 1\nparticleLife = 100000\nemitGap = 100000\n"
                          "blendSrc = BLEND_ONE\nblendDst = BLEND_ZERO\nnumMaxParticles = 1\n"
                          "[Flow0/SizeDef]\nstartSize = 8 8\n"
                          "[Flow0/ColorDef]\nstartColor = 255 0 0 255\nendColor = 255 0 0 255\n";

TEST_F(GLEffectTest, AFlowParticleIsASquareFacingTheCamera)
{
    VFX_EffectElt* flow = Play(kFlow, {0.0f, 0.0f, 100.0f});
    ASSERT_NE(flow, nullptr);
    ExpectCentredSquare(Frame(*flow), 8.0f, 255, "flow");
}

TEST_F(GLEffectTest, AnAdditiveFlowUnderFogFadesToBlack)
{
    std::string additive = kFlow;
    additive.replace(additive.find("BLEND_ONE\nblendDst = BLEND_ZERO"), 31, "BLEND_ONE\nblendDst = BLEND_ONE");
    VFX_EffectElt* flow = Play(additive, {0.0f, 0.0f, 100.0f});
    ASSERT_NE(flow, nullptr);
    // Linear fog from 0 to 200 leaves half the colour at depth 100; a white fog must not show.
    const DPY::Image image =
        Frame(*flow, [] { DPY::Driver::InstancePointer()->SetFog(DPY::kFogLinear, 0xFFFFFFFFu, 0.0f, 0.0f, 200.0f); });
    ExpectCentredSquare(image, 8.0f, 128, "additive flow under fog");
    EXPECT_EQ(DPY::Driver::InstancePointer()->GetFogColor(), 0xFFFFFFFFu) << "the fog colour is back";
}

TEST_F(GLEffectTest, ADirectedBillboardStandsFromItsPlaceAlongItsDirection)
{
    VFX_EffectElt* billboard =
        Play("[Effect]\nnumBillboards = 1\n[Billboard0]\nType = 1\nDirection = 0 10 0\nblendSrc = BLEND_ONE\n"
             "blendDst = BLEND_ZERO\n[Billboard0/SizeDef]\nstartSize = 8 8\n"
             "[Billboard0/ColorDef]\nstartColor = 255 0 0 255\nendColor = 255 0 0 255\n",
             {0.0f, 0.0f, 100.0f});
    ASSERT_NE(billboard, nullptr);
    // Width: the half size across (8 units, half of it either side); length: the direction, up the screen.
    const float halfWidth = 8.0f * 0.5f * kPixelsPerUnitAt100;
    ExpectRect(Frame(*billboard), 32.0f - halfWidth, 32.0f - 10.0f * kPixelsPerUnitAt100, 32.0f + halfWidth, 32.0f, 255,
               "directed billboard");
}

TEST_F(GLEffectTest, ATrailIsARibbonAlongItsPath)
{
    VFX_EffectElt* trail = Play("[Effect]\nnumTrails = 1\n[Trail0]\nparticleLife = 100000\nemitGap = 1\ntrailSize = 8\n"
                                "blendSrc = BLEND_ONE\nblendDst = BLEND_ZERO\n"
                                "[Trail0/ColorDef]\nstartColor = 255 0 0 255\nendColor = 255 0 0 255\n",
                                {0.0f, -20.0f, 100.0f});
    ASSERT_NE(trail, nullptr);
    for (float y = -10.0f; y <= 20.0f; y += 10.0f)
    {
        trail->SetTransform(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {0.0f, y, 100.0f}));
        VFX_EffectHandler::Get().Update(16);
    }
    const float halfWidth = 4.0f * kPixelsPerUnitAt100;
    const float halfLength = 20.0f * kPixelsPerUnitAt100;
    ExpectRect(Frame(*trail), 32.0f - halfWidth, 32.0f - halfLength, 32.0f + halfWidth, 32.0f + halfLength, 255,
               "trail");
}
} // namespace
