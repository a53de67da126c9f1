// Models drawn on the GL device at 64x64 through an orthographic camera, against pictures worked
// on the CPU: the vertices placed by hand from the bones' transforms (derivations beside them),
// triangles filled by pixel-centre tests, and the pixels within a pixel of an edge left out.
#include "display/Driver.h"
#include "display/Image.h"
#include "display/Mesh.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Surface.h"
#include "display/Texture.h"
#include "display/TextureHandler.h"
#include "display/gl/GLDisplayFixture.h"
#include "math/SPM/Camera.h"
#include "model/Geometry.h"
#include "model/Model.h"
#include "model/ModelDef.h"
#include "model/ModelManager.h"
#include "model/ShaderConstantsModifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace GPU;

namespace
{
constexpr uint32_t kSize = 64;
constexpr int kTolerance = 3;
constexpr uint32_t kBarColor = 0xFF30C060;
constexpr float kDepth = 50.0f;

struct Point
{
    float x, y;
};

// Whether a pixel centre lies inside the triangle, and whether it lies within a pixel of an edge.
struct Coverage
{
    bool inside = false;
    bool nearEdge = false;
};

Coverage Cover(Point p, const Point (&t)[3])
{
    Coverage coverage;
    float signs[3];
    for (int i = 0; i < 3; ++i)
    {
        const Point a = t[i], b = t[(i + 1) % 3];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        signs[i] = (ex * (p.y - a.y) - ey * (p.x - a.x)) / length;
        // Distance to the edge's segment, not its line.
        const float u = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (length * length), 0.0f, 1.0f);
        const float dx = a.x + u * ex - p.x, dy = a.y + u * ey - p.y;
        if (dx * dx + dy * dy < 1.5f * 1.5f)
            coverage.nearEdge = true;
    }
    coverage.inside = (signs[0] >= 0 && signs[1] >= 0 && signs[2] >= 0) || (signs[0] <= 0 && signs[1] <= 0 && signs[2] <= 0);
    return coverage;
}

// The render target's camera sits at the identity looking along +z; its view takes x to -x (the
// camera's right is the up axis crossed with its view axis, negated) and the orthographic
// projection maps 32 units to half the target, y up. So pixel (x, y) sees world (32 - x, 32 - y).
Point PixelCentre(uint32_t x, uint32_t y)
{
    return Point{32.0f - float(x), 32.0f - float(y)};
}

// 8-texel squares of two colours that every texture storage format keeps exactly.
uint32_t CheckerTexel(uint32_t x, uint32_t y)
{
    return ((x / 8 + y / 8) % 2) ? 0xFF00FF00u : 0xFFFF00FFu;
}

// Shader definitions "BarColour" (the constant colour) and "Checker" (the first texture) in the
// texture folder of a fresh working folder, so that material copies find them again by name.
class ModelGLTest : public GLDisplayFixture
{
protected:
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        StartDisplay(kSize, kSize);
        ASSERT_FALSE(HasFatalFailure());
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(Path(""));
        std::filesystem::create_directories("Textures/Shaders");
        std::ofstream("Textures/Shaders/BarColour.sha") << "[Shader]\nname = BarColour\npreset = constcolor\nculling = none\n";
        std::ofstream("Textures/Shaders/Checker.sha") << "[Shader]\nname = Checker\npreset = diffuse\nculling = none\n";
        DPY_ShaderConstantDictionary::Instance().GetIndex(MDL::UVShiftClip::kOffsetConstant);
        DPY::Driver::Instance();
        DPY::TextureHandler::Instance().AddDirectory("Textures");
        DPY::ShaderDefHandler::Instance();
        handler = &DPY_ShaderHandler::Instance();
        SPM::Camera& camera = *target->Camera();
        camera.Type = SPM::Camera::Orthographic;
        camera.Width = float(kSize);
        camera.Height = float(kSize);
    }

    void TearDown() override
    {
        GLDisplayFixture::TearDown();
        std::filesystem::current_path(saved_);
    }

    // The model animated to `time`, placed at `place` (after its animation, which moves its root)
    // and drawn in a frame of its own.
    DPY::Image DrawAt(MDL::Model& model, float time, const SPM::V3d& place)
    {
        model.SetAnimationTime(time);
        model.SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), place));
        return Frame([&] { model.Render(); });
    }

    // Every pixel against the expected colour; a pixel the function skips (returns false) is not compared.
    static void ExpectImage(const DPY::Image& image, const std::function<bool(uint32_t, uint32_t, uint32_t&)>& expected,
                            const std::string& label)
    {
        ASSERT_EQ(image.width, kSize) << label;
        int reported = 0;
        int compared = 0;
        for (uint32_t y = 0; y < kSize && reported < 5; ++y)
            for (uint32_t x = 0; x < kSize && reported < 5; ++x)
            {
                uint32_t want = 0;
                if (!expected(x, y, want))
                    continue;
                ++compared;
                const uint32_t got = image.GetPixel(x, y);
                for (int shift : {16, 8, 0})
                    if (std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)) > kTolerance)
                    {
                        ADD_FAILURE() << label << " at " << x << ", " << y << ": got " << std::hex << got << " want "
                                      << want;
                        ++reported;
                        break;
                    }
            }
        EXPECT_GT(compared, int(kSize * kSize / 2)) << label << ": too few pixels compared";
    }

    // Triangles (in world units, the model's placement included) filled with one colour on black.
    static std::function<bool(uint32_t, uint32_t, uint32_t&)> Filled(const std::vector<std::array<Point, 3>>& triangles,
                                                                     uint32_t color)
    {
        return [triangles, color](uint32_t x, uint32_t y, uint32_t& want) {
            bool inside = false;
            for (const auto& triangle : triangles)
            {
                const Point corners[3] = {triangle[0], triangle[1], triangle[2]};
                const Coverage coverage = Cover(PixelCentre(x, y), corners);
                if (coverage.nearEdge)
                    return false;
                inside = inside || coverage.inside;
            }
            want = inside ? color : 0xFF000000u;
            return true;
        };
    }

    DPY_ShaderHandler* handler = nullptr;

private:
    std::filesystem::path saved_;
};

// A posture clip that holds one key per bone.
class HeldPose : public MDL::AbstractPostureClip
{
public:
    explicit HeldPose(std::vector<MDL::AnimKey> keys) : keys_(std::move(keys)) {}
    AbstractClip* Clone() const override { return new HeldPose(*this); }
    float GetDuration() const override { return 1.0f; }
    bool IsLoop() const override { return true; }
    void ComputePosture() override
    {
        for (size_t i = 0; i < Posture.Keys.size() && i < keys_.size(); ++i)
            Posture.Keys[i] = keys_[i];
    }

private:
    std::vector<MDL::AnimKey> keys_;
};

SPM::Quat AboutZ(float degrees)
{
    SPM::Quat q;
    q.SetAxisAngle({0, 0, 1}, degrees);
    return q;
}

MDL::Skeleton* TwoBones(float secondBindX)
{
    auto* skeleton = new MDL::Skeleton;
    MDL::BoneSkel root, second;
    root.Name = SYS::Symbol("root");
    root.ObjectToBoneMatrix = SPM::Mtx4::GetIdentity();
    second.Name = SYS::Symbol("second");
    second.ParentIndex = 0;
    second.ObjectToBoneMatrix = SPM::Mtx4(SPM::Mtx3::GetIdentity(), {-secondBindX, 0, 0});
    skeleton->Bones = {root, second};
    skeleton->BuildIndexMap();
    return skeleton;
}

// Fills a mesh's vertices and 16-bit indices.
template <class Vertex>
DPY_Mesh* MeshOf(uint32_t fvf, const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices)
{
    auto* mesh = new DPY_Mesh(DPY_Mesh::kTriangleList, uint32_t(vertices.size()), fvf, 0);
    std::memcpy(mesh->VertexBuffer().Lock(0, 0), vertices.data(), vertices.size() * sizeof(Vertex));
    mesh->VertexBuffer().Unlock();
    mesh->CreateIndexBuffer(uint32_t(indices.size()));
    std::memcpy(mesh->IndexBuffer()->Lock(0, 0, uint32_t(indices.size() * 2)), indices.data(), indices.size() * 2);
    mesh->IndexBuffer()->Unlock();
    mesh->MeshShaders()[0].SetSingleRange(int32_t(vertices.size()), int32_t(indices.size() / 3));
    return mesh;
}

// A definition of one geometry whose sub-geometries draw the meshes given, one material each.
struct Definition
{
    Definition(MDL::Skeleton* skeleton, const std::vector<DPY_Mesh*>& meshes, bool skinned, const char* shader,
               DPY::AbstractTexture* texture, MDL::AbstractClip* clip)
    {
        auto* geometry = new MDL::Geometry;
        geometry->Skeleton = skeleton;
        auto* shading = new MDL::Shading;
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            auto* subGeometry = new MDL::SGGeometry;
            subGeometry->SetMesh(meshes[i]);
            subGeometry->SetDrawCall(meshes[i]->MeshShaders()[0]);
            if (skinned)
                subGeometry->Skin = new MDL::Skin;
            const SYS::Symbol name("SG" + std::to_string(i));
            geometry->SubGeometries.emplace_back(name, subGeometry);
            // Models copy their materials: the shader is found again by its definition's name.
            MDL::Material& material = shading->Materials[name];
            material.SetShader(DPY_ShaderHandler::InstancePointer()->CreateShaderFromString(shader));
            if (texture)
                material.GetConstants().SetTexture(0, texture);
        }
        definition = new MDL::ModelDef;
        definition->Geometry[SYS::Symbol("Default")] = geometry;
        definition->Shading[SYS::Symbol("Default")] = shading;
        if (clip)
            definition->Animation[SYS::Symbol("pose")] = clip;
        definition->DefaultClip = SYS::Symbol("pose");
        definition->ResolveDefaults();
    }
    ~Definition() { delete definition; }
    MDL::ModelDef* definition;
};

} // namespace

TEST_F(ModelGLTest, TwoBoneSkinnedBarBentByAClip)
{
    // A bar along x from 0 to 40, 16 high; the second bone's bind place is x = 20. The joint
    // vertices (x = 20) follow both bones half and half, the far ones the second bone alone.
    struct Vertex
    {
        float x, y, z;
        float weight;
        uint8_t bones[4];
    };
    const std::vector<Vertex> vertices = {
        {0, -8, 0, 1.0f, {0, 1, 0, 0}},  {0, 8, 0, 1.0f, {0, 1, 0, 0}},  {20, -8, 0, 0.5f, {0, 1, 0, 0}},
        {20, 8, 0, 0.5f, {0, 1, 0, 0}},  {40, -8, 0, 0.0f, {0, 1, 0, 0}}, {40, 8, 0, 0.0f, {0, 1, 0, 0}},
    };
    DPY_Mesh* mesh = MeshOf(FVF_XYZB2 | FVF_LASTBETA_UBYTE4, vertices, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5});
    // The root stays; the second bone sits at x = 20 from it, turned 90 degrees about z (x goes to y).
    auto* clip = new HeldPose({{{0, 0, 0}, AboutZ(0)}, {{20, 0, 0}, AboutZ(90)}});
    Definition bar(TwoBones(20.0f), {mesh}, true, "BarColour", nullptr, clip);
    MDL::Model model(bar.definition);
    model.GetBody().ConstColor = int32_t(kBarColor);

    // Far vertices: (40, +-8) is (20, +-8) from the second bone, turned (-+8, 20), placed at
    // (12, 20) and (28, 20). Joint vertices: half of (20, +-8) and half of (0, +-8) turned and
    // moved, (-+8, 0) + (20, 0): (16, 4) and (24, -4). The placement moves everything by (-14, -6).
    const Point v0{-14, -14}, v1{-14, 2}, v2{10, -10}, v3{2, -2}, v4{14, 14}, v5{-2, 14};
    const DPY::Image image = DrawAt(model, 0.25f, {-14, -6, kDepth});
    ExpectImage(image, Filled({{v0, v1, v2}, {v2, v1, v3}, {v2, v3, v4}, {v4, v3, v5}}, kBarColor), "bent bar");
    EXPECT_EQ(DPY_ShaderGlobalConstantStorage::InstancePointer()->At(DPY::g_cConstColor)[1], 1.0f)
        << "the constant colour is put back to white";
}

TEST_F(ModelGLTest, RigidPartsEachFollowTheirBone)
{
    // Two 12-wide squares, each drawn by its own sub-geometry around its bone's origin.
    struct Vertex
    {
        float x, y, z;
    };
    const std::vector<Vertex> square = {{-6, -6, 0}, {6, -6, 0}, {-6, 6, 0}, {6, 6, 0}};
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    // The root at (-12, -8); the second bone 24 right and 20 up from it, turned 90 degrees (a square stays a square).
    auto* clip = new HeldPose({{{-12, -8, 0}, AboutZ(0)}, {{24, 20, 0}, AboutZ(90)}});
    Definition parts(TwoBones(0.0f), {MeshOf(FVF_XYZ, square, indices), MeshOf(FVF_XYZ, square, indices)}, false,
                     "BarColour", nullptr, clip);
    MDL::Model model(parts.definition);
    model.GetBody().ConstColor = int32_t(0xFFE04010u);
    const DPY::Image image = DrawAt(model, 0.0f, {0, 0, kDepth});
    const auto box = [](float cx, float cy) {
        const Point a{cx - 6, cy - 6}, b{cx + 6, cy - 6}, c{cx - 6, cy + 6}, d{cx + 6, cy + 6};
        return std::vector<std::array<Point, 3>>{{a, b, c}, {c, b, d}};
    };
    std::vector<std::array<Point, 3>> triangles = box(-12, -8);
    for (const auto& triangle : box(12, 12))
        triangles.push_back(triangle);
    ExpectImage(image, Filled(triangles, 0xFFE04010u), "two rigid parts");
}

TEST_F(ModelGLTest, TextureShiftMovesTheTextureAcrossTheQuad)
{
    DPY::Image image;
    image.Create(DPY::kFormat8888, kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            image.SetPixel(x, y, CheckerTexel(x, y));
    auto* checker = new DPY::TextureDX9;
    ASSERT_TRUE(checker->CreateFromImage(image, TADDRESS_WRAP, DPY::kFilterPoint));

    // The whole view, u and v running 0..1 across it.
    struct Vertex
    {
        float x, y, z, u, v;
    };
    const std::vector<Vertex> quad = {{-32, 32, 0, 0, 0}, {32, 32, 0, 1, 0}, {-32, -32, 0, 0, 1}, {32, -32, 0, 1, 1}};
    auto* shift = new MDL::UVShiftClip;
    shift->AssociatedMesh = SYS::Symbol("SG0");
    shift->AddKey(0.125f, 0.0f, 0.0f);
    shift->Loop = true;
    Definition plane(nullptr, {MeshOf(FVF_XYZ | (1u << FVF_TEXCOUNT_SHIFT), quad, {0, 1, 2, 2, 1, 3})}, false,
                     "Checker", checker, shift);
    MDL::Model model(plane.definition);
    const DPY::Image shifted = DrawAt(model, 0.0f, {0, 0, kDepth});
    // The quad's u runs with world x and v against world y; the shift adds an eighth to u: one
    // checker square, so that every square shows the other colour.
    // Pixels whose texel lies on the checker's square edges are left out.
    ExpectImage(
        shifted,
        [](uint32_t x, uint32_t y, uint32_t& want) {
            const Point world = PixelCentre(x, y);
            const int u = (int(std::floor(world.x + 32.0f)) + 8) % int(kSize);
            const int v = int(std::floor(32.0f - world.y));
            if (u % 8 == 0 || u % 8 == 7 || v % 8 == 0 || v % 8 == 7 || v < 0 || v >= int(kSize))
                return false;
            want = CheckerTexel(uint32_t(u), uint32_t(v));
            return true;
        },
        "shifted checker");
}

// The sample water effect's two passes over a backdrop. Its waves texture stays unbound (the
// sampler binds its own texture parameter, which nothing sets), so the water is black at alpha
// 0.7: the first pass leaves 0.3 of the backdrop where it covers, the second adds nothing. The
// effect tells the optimiser that both passes shade every vertex; the ranges it makes must draw
// the same picture, and so must the ranges read back from the file it saved beside the model.
TEST_F(ModelGLTest, OptimisedWaterDrawsTheSamePictureAfterSavingAndLoading)
{
    std::ifstream effect(std::string(ZEPH_DATA) + "/Shaders/Water.fx", std::ios::binary);
    handler->context.sources["Water.fx"] = std::string(std::istreambuf_iterator<char>(effect), {});
    std::ofstream("Textures/Shaders/Ocean.sha")
        << "[TECHNIQUE0]\n[TECHNIQUE0/PASS0]\n[TECHNIQUE0/PASS1]\n"
           "[Shader]\nname = Ocean\ntype = D3DX_EFFECT\neffect = Water\nculling = none\n";

    struct Vertex
    {
        float x, y, z, u, v;
    };
    const uint32_t fvf = FVF_XYZ | (1u << FVF_TEXCOUNT_SHIFT);
    const std::vector<Vertex> quad = {{-24, -20, 0, 0, 0}, {4, -20, 0, 1, 0}, {-24, 8, 0, 0, 1}, {4, 8, 0, 1, 1}};
    const std::vector<Vertex> sail = {{8, -20, 0, 0, 0}, {24, -20, 0, 1, 0}, {8, 20, 0, 0, 1}};
    const auto build = [&] {
        return std::make_unique<Definition>(nullptr,
                                            std::vector<DPY_Mesh*>{MeshOf(fvf, quad, {0, 1, 2, 2, 1, 3}),
                                                                   MeshOf(fvf, sail, {0, 1, 2})},
                                            false, "Ocean", nullptr, nullptr);
    };
    const std::vector<Vertex> whole = {{-40, -40, 0, 0, 0}, {40, -40, 0, 0, 0}, {-40, 40, 0, 0, 0}, {40, 40, 0, 0, 0}};
    Definition sky(nullptr, {MeshOf(fvf, whole, {0, 1, 2, 2, 1, 3})}, false, "BarColour", nullptr, nullptr);
    constexpr uint32_t kSky = 0xFFC8A064, kUnderWater = 0xFF3C301E; // 0.3 of (200, 160, 100)

    const Point q0{-24, -20}, q1{4, -20}, q2{-24, 8}, q3{4, 8}, s0{8, -20}, s1{24, -20}, s2{8, 20};
    const auto covered = Filled({{q0, q1, q2}, {q2, q1, q3}, {s0, s1, s2}}, kUnderWater);
    const auto expected = [&covered](uint32_t x, uint32_t y, uint32_t& want) {
        if (!covered(x, y, want))
            return false;
        if (want == 0xFF000000u)
            want = kSky;
        return true;
    };
    const auto draw = [&](MDL::ModelDef* definition, const std::string& label) {
        MDL::Model backdrop(sky.definition);
        backdrop.GetBody().ConstColor = int32_t(kSky);
        MDL::Model water(definition);
        backdrop.SetAnimationTime(0.0f);
        water.SetAnimationTime(0.0f);
        backdrop.SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {0, 0, kDepth + 10.0f}));
        water.SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {0, 0, kDepth}));
        ExpectImage(Frame([&] {
                        backdrop.Render();
                        water.Render();
                    }),
                    expected, label);
    };
    const auto firstDrawCall = [](MDL::ModelDef* definition) -> DPY_MeshShader& {
        return definition->Geometry.begin()->second->SubGeometries[0].second->DrawCalls.front();
    };
    const std::string modelFile = "Sea.mdm";

    auto plain = build();
    draw(plain->definition, "as built");

    MDL::ModelManager& manager = MDL::ModelManager::Instance();
    manager.OptimizeMeshShader = manager.SaveOptimization = true;
    auto optimised = build();
    optimised->definition->ApplyOptimization(modelFile);
    const DPY_MeshShader& split = firstDrawCall(optimised->definition);
    EXPECT_EQ(split.Ranges.size(), 2u) << "a range for each pass";
    EXPECT_EQ(split.Owner->IndexBuffer()->IndexCount(), 12u) << "both passes keep both triangles";
    EXPECT_TRUE(std::filesystem::exists(modelFile + ".optimization")) << "saved beside the model file";
    draw(optimised->definition, "optimised");

    manager.OptimizeMeshShader = manager.SaveOptimization = false;
    manager.LoadOptimization = true;
    auto loaded = build();
    loaded->definition->ApplyOptimization(modelFile);
    const DPY_MeshShader& read = firstDrawCall(loaded->definition);
    EXPECT_EQ(read.Ranges.size(), 2u) << "the ranges read back";
    EXPECT_EQ(read.Owner->IndexBuffer()->IndexCount(), 12u);
    draw(loaded->definition, "loaded");
    MDL::ModelManager::Release();
}
