/*
 * Checks the shadow map over the null display: making it from a depth shader, the states and
 * global shader constants it sets while its depth is drawn and how EndRender puts them back, the
 * macros and texture stage used by shaders that receive the shadow, and the static fits that place
 * the light camera around a set of points. Each test writes a DepthShadow shader file before the
 * map is created, and the map is destroyed before the fixture releases the display singletons. The
 * null device's call log shows what viewport and clear calls BeginRender made.
 */
#include "display/ShadowMap.h"

#include "ShaderFixture.h"
#include "display/RenderTarget.h"
#include "display/Surface.h"
#include "math/SPM/ConvexPolyhedron.h"

#include <cmath>

using namespace GPU;

class ShadowMapTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // Written before the map exists, since Create looks the shader up by this name.
        WriteShader("DepthShadow", "[Shader]\npreset = depthshadow\nculling = none\n");
        map = std::make_unique<DPY_ShadowMap>();
    }

    void TearDown() override
    {
        // The map goes before the display and shader singletons it uses are released.
        map.reset();
        ShaderDisplayTest::TearDown();
    }

    // Four floats of a global shader constant register, read by its index.
    const float* Constant(int32_t index) { return DPY_ShaderGlobalConstantStorage::InstancePointer()->At(index); }

    std::unique_ptr<DPY_ShadowMap> map;
};

TEST_F(ShadowMapTest, CreationNeedsAShader)
{
    // An empty shader name fails, so no map is made without a shader.
    EXPECT_FALSE(map->Create("", 512, 512));
    ASSERT_TRUE(map->Create("DepthShadow", 512, 256));
    EXPECT_EQ(map->Width(), 512u);
    EXPECT_EQ(map->Height(), 256u);
    ASSERT_NE(map->ColorSurface(), nullptr);
    EXPECT_EQ(map->ColorSurface()->Api()->Description().Format, FMT_R32F);
    // The map's camera is its own light camera, whose width follows the map's 512.
    EXPECT_EQ(map->Camera(), &map->LightCamera());
    EXPECT_EQ(map->LightCamera().Width, 512.0f);
    EXPECT_EQ(map->Shader()->definition->preset, DPY_ShaderDef::kPresetDepthShadow);
}

TEST_F(ShadowMapTest, RenderingTheMapSetsItsStatesAndPutsThemBack)
{
    ASSERT_TRUE(map->Create("DepthShadow", 512, 512));
    map->slopeBias = 2.0f;
    map->constantBias = 0.001f;
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    driver.SetZWriteEnable(false);
    // These states are set opposite to what BeginRender wants, so every assertion below shows a
    // change it made.
    driver.SetAlphaTestReference(128);
    driver.sourceBlend = DPY::kBlendSrcAlpha;
    driver.destinationBlend = DPY::kBlendInvSrcAlpha;
    driver.ApplyBlend();
    // From here the log holds only the calls BeginRender makes.
    Log().clear();
    ASSERT_TRUE(map->BeginRender());

    const std::vector<Call> viewports = CallsNamed("SetViewport");
    ASSERT_FALSE(viewports.empty());
    // The viewport recorded starts one texel in, with 510 in its last two values for this 512 by
    // 512 map.
    EXPECT_EQ(std::vector<uint32_t>(viewports.back().args.begin(), viewports.back().args.begin() + 4),
              (std::vector<uint32_t>{1, 1, 510, 510}));
    const std::vector<Call> clears = CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[2], 0xFFFFFFFFu) << "cleared to the farthest depth";
    EXPECT_EQ(DPY::CurrentRenderTarget, map.get());
    EXPECT_TRUE(driver.GetZEnable());
    EXPECT_TRUE(driver.GetZWriteEnable());
    EXPECT_TRUE(driver.mirror);
    EXPECT_EQ(driver.GetAlphaTestReference(), 0);
    GPU::Device& device = *DPY_Api::InstancePointer()->Device();
    EXPECT_EQ(device.State(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device.State(RS_FOGENABLE), 0u);
    EXPECT_EQ(device.State(RS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(device.State(RS_CULLMODE), uint32_t(CULL_CCW)) << "clockwise culling reversed";
    const float* bias = Constant(DPY::g_DepthBias);
    EXPECT_EQ(bias[0], 2.0f);
    EXPECT_EQ(bias[1], 0.001f);
    // The size sits in x and its reciprocal in w, 1/512 here.
    const float* size = Constant(DPY::g_ShadowMapSize);
    EXPECT_EQ(size[0], 512.0f);
    EXPECT_EQ(size[3], 1.0f / 512.0f);
    // The map's shader becomes the handler's override, so GetOverrideShader hands it out while the
    // map draws.
    EXPECT_EQ(handler->overrideShader, map->Shader());
    EXPECT_EQ(map->GetPassState(), DPY_ShadowMap::kRenderingMap);

    // EndRender clears the override, the mirror flag and the render target and returns the pass
    // state to kIdle.
    map->EndRender();
    EXPECT_EQ(handler->overrideShader, nullptr);
    EXPECT_FALSE(driver.mirror);
    EXPECT_EQ(driver.GetCullMode(), DPY::kCullNone);
    EXPECT_EQ(device.State(RS_CULLMODE), uint32_t(CULL_NONE));
    EXPECT_EQ(DPY::CurrentRenderTarget, nullptr);
    EXPECT_EQ(map->GetPassState(), DPY_ShadowMap::kIdle);
}

// EnableShadows, EnablePCF and SetSamplerRegister write handler macros; turning PCF off removes
// its key rather than setting it to 0.
TEST_F(ShadowMapTest, MacrosAndReceivers)
{
    DPY_ShadowMap::EnableShadows(true);
    DPY_ShadowMap::EnablePCF(true);
    DPY_ShadowMap::SetSamplerRegister(5);
    EXPECT_EQ(handler->macros["ENABLE_SHADOW"], "1");
    EXPECT_EQ(handler->macros["ENABLE_SHADOW_PCF"], "1");
    EXPECT_EQ(handler->macros["SHADOW_SAMPLER_REGISTER"], "5");
    DPY_ShadowMap::EnablePCF(false);
    EXPECT_EQ(handler->macros.count("ENABLE_SHADOW_PCF"), 0u);

    ASSERT_TRUE(map->Create("DepthShadow", 64, 32));
    map->constantBias = 0.5f;
    // BeginReceive moves the sampler macro to the given stage and makes the map's texture the
    // handler's extra texture there.
    map->BeginReceive(3);
    EXPECT_EQ(handler->macros["SHADOW_SAMPLER_REGISTER"], "3");
    EXPECT_EQ(handler->extraTextureStage, 3);
    EXPECT_EQ(handler->extraTexture, &map->Texture());
    // No render target: the view is the identity, so the matrix is the light's view, projection and T.
    const SPM::Matrix4x4 expected = SPM::Multiply(
        SPM::Multiply(map->LightCamera().GetViewMatrix().GetMatrix4x4(), map->LightCamera().GetProjectionMatrix()),
        []
        {
            SPM::Matrix4x4 t;
            t.m[0][0] = 0.5f;
            t.m[1][1] = -0.5f;
            t.m[2][2] = 1.0f;
            // Half a texel is added to the 0.5 offset, 0.5/64 in x and 0.5/32 in y for this 64 by
            // 32 map, while the -0.5 scale flips y into texture space.
            t.m[3][0] = 0.5f + 0.5f / 64.0f;
            t.m[3][1] = 0.5f + 0.5f / 32.0f;
            t.m[3][2] = 0.5f;
            t.m[3][3] = 1.0f;
            return t;
        }());
    // The stored register holds the matrix by columns, so element row, column sits at column * 4 +
    // row.
    const float* stored = Constant(DPY::g_mViewToLightProj);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ(stored[column * 4 + row], expected.m[row][column]) << row << "," << column << " transposed";
    // EndReceive sets the stage back to -1, drops the extra texture and leaves device stage 3
    // empty.
    map->EndReceive();
    EXPECT_EQ(handler->extraTextureStage, -1);
    EXPECT_EQ(handler->extraTexture, nullptr);
    EXPECT_EQ(DPY_Api::InstancePointer()->Device()->StageTexture(3), nullptr);
}

namespace
{
// Points spread dx along world x, dz along world z and 1 along y around (0, 0, 20).
std::vector<SPM::V3d> Box(float dx, float dz)
{
    // The eight corners of the box.
    std::vector<SPM::V3d> points;
    for (float x : {-0.5f * dx, 0.5f * dx})
        for (float y : {-0.5f, 0.5f})
            for (float z : {20.0f - 0.5f * dz, 20.0f + 0.5f * dz})
                points.emplace_back(x, y, z);
    return points;
}
} // namespace

// With the view's forward as the light frame's up, the light's width takes the points' z extent
// and its height their x extent, e.g. 10 along x and 2 along z gives width 2 and height 10.
TEST_F(ShadowMapTest, OrthographicFitCrossesTheViewport)
{
    SPM::Camera view;
    SPM::Camera light;
    // The view looks along +z; the light comes straight down, so its frame's up axis is the view's forward.
    const SPM::V3d down(0.0f, -1.0f, 0.0f);
    struct Row
    {
        float dx, dz, width, height;
    };
    const Row rows[] = {{10.0f, 2.0f, 2.0f, 10.0f}, {4.0f, 4.0f, 4.0f, 4.0f}};
    for (const Row& row : rows)
    {
        DPY_ShadowMap::FitOrthographicLightView(down, view, light, Box(row.dx, row.dz));
        EXPECT_NEAR(light.Width, row.width, 1e-4f) << row.dx << " by " << row.dz;
        EXPECT_NEAR(light.Height, row.height, 1e-4f) << row.dx << " by " << row.dz;
        EXPECT_NEAR(light.Near, 0.5f, 1e-5f) << "half the depth extent of 1";
        EXPECT_NEAR(light.Far, 1.5f, 1e-5f);
        EXPECT_NEAR(light.DepthScale, 1.5f, 1e-5f);
        // Centred over the points, one depth extent back from their centre towards the light.
        const SPM::V3d position = light.Node.GetWorldMatrix().pos;
        EXPECT_NEAR(position.x, 0.0f, 1e-4f);
        EXPECT_NEAR(position.y, 1.0f, 1e-4f);
        EXPECT_NEAR(position.z, 20.0f, 1e-4f);
    }
}

// A light parallel to the view direction is the degenerate case of the warped fit, which must
// still yield a finite projection.
TEST_F(ShadowMapTest, PerspectiveFitOfAParallelLightStaysFinite)
{
    SPM::Camera view;
    view.Near = 1.0f;
    SPM::Camera light;
    const SPM::V3d along(0.0f, 0.0f, 1.0f);
    const std::vector<SPM::V3d> points = Box(2.0f, 10.0f);
    // The box spans z from 15 to 25 and the depth returned is 15.
    EXPECT_FLOAT_EQ(DPY_ShadowMap::ComputeViewDepth(view, points), 15.0f);
    DPY_ShadowMap::FitPerspectiveLightView(along, light, view, points, 0.0f);
    // sin g is 0: nopt = (zn + sqrt(zn zf)) x 1000000 with zf = zn = 15, and the origin backs off by nopt - zn.
    const double nopt = (15.0 + 15.0) / 0.000001;
    const SPM::V3d position = light.Node.GetWorldMatrix().pos;
    EXPECT_NEAR(std::fabs(position.y), nopt - 15.0, nopt * 1e-5) << "moved along the frame's up axis";
    const SPM::Matrix4x4 projection = light.GetProjectionMatrix();
    for (const auto& row : projection.m)
        for (float value : row)
            EXPECT_TRUE(std::isfinite(value));
    // The fit leaves the light camera with a custom projection.
    EXPECT_EQ(light.Type, SPM::Camera::Custom);

    // The orthographic fit of the same light takes the view's up axis for its frame.
    SPM::Camera orthographic;
    orthographic.Type = SPM::Camera::Orthographic;
    // Same points and direction as above, so the frame and sizes can be compared with the
    // perspective fit.
    DPY_ShadowMap::FitOrthographicLightView(along, view, orthographic, points);
    const SPM::Mtx4 frame = orthographic.Node.GetWorldMatrix();
    for (const SPM::V3d& row : {frame.rot.right, frame.rot.up, frame.rot.at, frame.pos})
        EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z));
    EXPECT_NEAR(orthographic.Width, 1.0f, 1e-4f) << "the points' y extent along the view's up axis";
    EXPECT_NEAR(orthographic.Height, 2.0f, 1e-4f);
}

// With the light at 45 degrees, pointing down and along the view, every box corner must project
// inside -1 to 1 in x and y, with 0.0001 of slack.
TEST_F(ShadowMapTest, PerspectiveFitWarpsAnObliqueLight)
{
    SPM::Camera view;
    view.Near = 1.0f;
    SPM::Camera light;
    SPM::V3d direction(0.0f, -1.0f, 1.0f);
    direction.Normalize();
    std::vector<SPM::V3d> points = Box(4.0f, 10.0f);
    DPY_ShadowMap::FitPerspectiveLightView(direction, light, view, points, 0.0f);
    ASSERT_EQ(light.Type, SPM::Camera::Custom);
    // Every focus point lands inside the light's clip volume.
    const SPM::Matrix4x4 matrix = SPM::Multiply(light.GetViewMatrix().GetMatrix4x4(), light.GetProjectionMatrix());
    std::vector<SPM::V3d> clip;
    SPM::TransformCoordArray(points, matrix, clip);
    for (const SPM::V3d& p : clip)
    {
        EXPECT_GE(p.x, -1.0001f);
        EXPECT_LE(p.x, 1.0001f);
        EXPECT_GE(p.y, -1.0001f);
        EXPECT_LE(p.y, 1.0001f);
    }
}

// ComputeFocusBody clips the view frustum by the box, so every vertex lies between the near plane
// at z 1 and the box's face at z 10.
TEST_F(ShadowMapTest, FocusBodyIsTheFrustumInsideTheBox)
{
    SPM::Camera view;
    view.Near = 1.0f;
    view.Far = 100.0f;
    SPM::ConvexPolyhedron body;
    DPY_ShadowMap::ComputeFocusBody(view, body, SPM::V3d(-1000, -1000, 0), SPM::V3d(1000, 1000, 10));
    std::vector<SPM::V3d> vertices;
    body.GetVertices(vertices);
    ASSERT_FALSE(vertices.empty());
    for (const SPM::V3d& v : vertices)
    {
        EXPECT_LE(v.z, 10.0001f);
        EXPECT_GE(v.z, 0.9999f);
    }
}
