// Optimised draw ranges of model geometries, their ".optimization" files and the model manager's
// switches, over the null device.
#include "ModelDisplayFixture.h"
#include "ModelFilesFixture.h"
#include "OptimizationRig.h"
#include "TwoPassEffect.h"
#include "display/EffectDef.h"
#include "display/ShaderFixture.h"
#include "model/ModelDef.h"
#include "model/ModelManager.h"
#include "model/Shading.h"
#include "support/LogCapture.h"

#include <cstring>
#include <functional>
#include <memory>

namespace
{
using SYS::Symbol;
using ZephTest::DrawCall;
using ZephTest::MakeMesh;
using ZephTest::Rig;
using ZephTest::Row;
using ZephTest::SetIndices;
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

// Checks that a geometry's optimised draw ranges and index buffers survive a round trip through an
// XML ".optimization" file. It also checks that a file which does not fit the geometry is refused
// with one logged message and changes nothing, and that the model manager's LoadOptimization,
// OptimizeMeshShader and SaveOptimization switches drive ApplyOptimization beside the model path.
// Before each test the fixture writes a two-pass effect shader and a plain preset shader. It
// builds rigs and shadings on request and frees them in TearDown, after which the manager is
// released. Snapshot and Take gather all that loading may alter, so a geometry is compared before
// and after with one equality.
std::vector<uint16_t> Indices(const DPY_Mesh& mesh)
{
    DPY_IndexBuffer* buffer = mesh.IndexBuffer();
    // A mesh without an index buffer, or with an empty one, yields an empty vector and is never
    // locked, so unindexed meshes compare equal to each other.
    if (!buffer || buffer->IndexCount() == 0)
        return {};
    // The buffer is read as 16-bit indices, and the copy is made before Unlock so the returned
    // vector holds its own data.
    const auto* indices = static_cast<const uint16_t*>(buffer->Lock(GPU::LOCK_READONLY, 0, 0));
    std::vector<uint16_t> copy(indices, indices + buffer->IndexCount());
    buffer->Unlock();
    return copy;
}

// What loading may change: every sub-geometry's name, its first draw call's vertices and ranges,
// and its mesh's indices.
struct Snapshot
{
    std::vector<Symbol> names;
    // The first draw call's BaseVertexIndex and NbrVertices, in that order.
    std::vector<std::pair<int32_t, int32_t>> vertices;
    // One list of (StartIndex, PrimitiveCount) per sub-geometry, for example {{0,2}} on a fresh
    // rig and {{0,2},{6,2}} once a two-pass effect has been optimised.
    std::vector<Ranges> ranges;
    std::vector<std::vector<uint16_t>> indices;
    // Member-wise equality in order, so a renamed, reordered, re-ranged or re-indexed sub-geometry
    // makes two snapshots differ.
    bool operator==(const Snapshot& other) const
    {
        return names == other.names && vertices == other.vertices && ranges == other.ranges && indices == other.indices;
    }
};

// Walks SubGeometries in stored order and reads only the front draw call, so every sub-geometry
// passed here must have at least one draw call.
Snapshot Take(const MDL::Geometry& geometry)
{
    Snapshot snapshot;
    for (const auto& [name, subGeometry] : geometry.SubGeometries)
    {
        const DPY_MeshShader& drawCall = subGeometry->DrawCalls.front();
        snapshot.names.push_back(name);
        snapshot.vertices.emplace_back(drawCall.BaseVertexIndex, drawCall.NbrVertices);
        Ranges ranges;
        for (const DPY::IndexBufferRange& range : drawCall.Ranges)
            ranges.emplace_back(range.StartIndex, range.PrimitiveCount);
        snapshot.ranges.push_back(ranges);
        snapshot.indices.push_back(Indices(*subGeometry->GetMesh()));
    }
    return snapshot;
}

class ModelOptimizationTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // The effect source is registered before the shader that names TwoPasses is written, so
        // that shader can resolve it.
        handler->context.sources["TwoPasses.fx"] = ZephTest::kTwoPassEffect;
        WriteShader("Effect", "[TECHNIQUE0]\n[TECHNIQUE0/PASS0]\n[TECHNIQUE0/PASS1]\n[Shader]\ntype = D3DX_EFFECT\n"
                              "effect = TwoPasses\n");
        WriteShader("Plain", "[Shader]\npreset = diffuse\n");
        ZephTest::MarkProcessedVertices(8);
    }

    void TearDown() override
    {
        // Rigs are freed first, then the shadings this fixture allocated, and the base display
        // teardown runs last.
        rigs.clear();
        for (MDL::Shading* shading : shadings)
            delete shading;
        // Released until InstancePointer() is null, so however many references the test took, the
        // next test starts without a manager.
        while (MDL::ModelManager::InstancePointer())
            MDL::ModelManager::Release();
        ShaderDisplayTest::TearDown();
    }

    Rig& MakeRig(uint32_t capabilityWord = 0)
    {
        // Each Rig sits behind a unique_ptr, so the returned reference stays valid while later
        // MakeRig calls grow the vector, until TearDown.
        rigs.push_back(std::make_unique<Rig>(capabilityWord));
        return *rigs.back();
    }

    // A material for each of the rig's sub-geometries, of the shader named.
    MDL::Shading* ShadingOf(const char* shader)
    {
        auto* shading = new MDL::Shading;
        // Only SG0 to SG2 get materials, one shader instance each, created from the named shader.
        for (const char* name : {"SG0", "SG1", "SG2"})
            shading->Materials[Symbol(name)].SetShader(handler->CreateShaderFromString(shader));
        shadings.push_back(shading);
        return shading;
    }

    std::vector<std::unique_ptr<Rig>> rigs;
    // Raw pointers handed to definitions in the tests as well; they are deleted only in TearDown.
    std::vector<MDL::Shading*> shadings;
};
} // namespace

TEST_F(ModelOptimizationTest, SavedRangesAndIndicesComeBackOnLoading)
{
    // The optimised rig is saved, then loaded into a fresh rig that was never optimised, so any
    // match must come from the file.
    Rig& optimised = MakeRig();
    optimised.Optimise();
    ASSERT_TRUE(optimised.geometry->SaveOptimization("ship.mdm.optimization"));
    const std::string text = ZephTest::ReadBytes("ship.mdm.optimization");
    // rfind with position 0 can only match at the start, so this requires the text to begin with
    // the XML declaration.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << "an XML archive";
    EXPECT_NE(text.find("<MeshCount>3</MeshCount>"), std::string::npos);

    Rig& fresh = MakeRig();
    ASSERT_TRUE(fresh.geometry->LoadOptimization("ship.mdm.optimization"));
    EXPECT_TRUE(Take(*fresh.geometry) == Take(*optimised.geometry));
    EXPECT_EQ(fresh.geometry->SubGeometries[2].first, Symbol("Sail")) << "the name in the geometry's list";
    EXPECT_EQ(fresh[1].DrawCalls.front().Owner, fresh[1].GetMesh()) << "draw calls keep their mesh";
    // Fifteen indices, five triangles, read from the saved file rather than from the fresh rig's
    // own mesh.
    EXPECT_EQ(Indices(*fresh[2].GetMesh()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3, 2, 1, 3}));
}

// Each row optimises a fresh source rig, damages it before saving or edits the saved text
// afterwards, and writes the result back. Loading that file into a fresh target must then fail,
// log exactly one error or warning, and leave the target's snapshot unchanged.
TEST_F(ModelOptimizationTest, FilesThatDoNotFitAreReportedAndChangeNothing)
{
    struct Case
    {
        const char* why;
        std::function<void(Rig&)> damage;
        std::function<std::string(std::string)> edit;
    };
    // Builds an editor that replaces the first occurrence of from by to; when from is absent it
    // returns an empty string, which the non-empty check below turns into a failure instead of a
    // silently unchanged file.
    const auto replace = [](const char* from, const char* to)
    {
        return [from, to](std::string text)
        {
            const size_t at = text.find(from);
            return at == std::string::npos ? std::string() : text.replace(at, std::strlen(from), to);
        };
    };
    const auto keep = [](std::string text) { return text; };
    const Case cases[] = {
        {"fewer sub-geometries than the geometry", {}, replace("<MeshCount>3</MeshCount>", "<MeshCount>2</MeshCount>")},
        {"more sub-geometries than the geometry", {}, replace("<MeshCount>3</MeshCount>", "<MeshCount>4</MeshCount>")},
        {"a range past the indices",
         [](Rig& rig) {
             rig[0].DrawCalls.front().Ranges[1] = {6, 3};
         },
         keep},
        {"a negative start",
         [](Rig& rig) {
             rig[2].DrawCalls.front().Ranges[0] = {-3, 1};
         },
         keep},
        {"vertices past the mesh", [](Rig& rig) { rig[2].DrawCalls.front().NbrVertices = 5; }, keep},
        {"an index naming no vertex of the mesh",
         [](Rig& rig) {
             SetIndices(*rig[0].GetMesh(), {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 4});
         },
         keep},
        {"an index past the vertices from the base vertex",
         [](Rig& rig) { rig[1].DrawCalls.front().BaseVertexIndex = 5; }, keep},
        {"a cut file", {}, [](std::string text) { return text.substr(0, text.size() / 2); }},
        {"no archive", {}, [](std::string) { return std::string("MeshCount 3"); }},
        {"an empty file", {}, [](std::string) { return std::string(); }},
    };
    for (const Case& row : cases)
    {
        Rig& source = MakeRig();
        source.Optimise();
        // Damage is applied after Optimise, so the saved file carries values that no longer fit
        // the target's mesh.
        if (row.damage)
            row.damage(source);
        ASSERT_TRUE(source.geometry->SaveOptimization("bad.optimization")) << row.why;
        const std::string text = row.edit(ZephTest::ReadBytes("bad.optimization"));
        // Only the empty-file row may produce empty text; for any other row an empty result means
        // the replace pattern was not found.
        ASSERT_TRUE(!text.empty() || std::string(row.why) == "an empty file") << row.why;
        ZephTest::WriteBytes("bad.optimization", text);

        Rig& target = MakeRig();
        // Taken before loading, so a rejected file that had partly applied its ranges or indices
        // would show up as a difference.
        const Snapshot before = Take(*target.geometry);
        // Counts error and warning lines from here on, so a rejection must be reported exactly
        // once.
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        EXPECT_FALSE(target.geometry->LoadOptimization("bad.optimization")) << row.why;
        EXPECT_EQ(log.lines.size(), 1u) << row.why;
        EXPECT_TRUE(Take(*target.geometry) == before) << row.why << ": the geometry is as it was";
    }
}

// The order of the steps matters. The first two run while no ship.mdm.optimization exists, the
// optimise-and-save step writes it, and the final load-only step reads it.
TEST_F(ModelOptimizationTest, TheSwitchesOptimiseSaveAndLoadBesideTheModelFile)
{
    MDL::ModelManager& manager = MDL::ModelManager::Instance();
    // Each definition gets a fresh Effect shading, and the returned unique_ptr deletes the
    // definition at the end of the statement that uses it.
    const auto definitionOf = [this](Rig& rig)
    {
        auto* definition = new MDL::ModelDef;
        definition->Geometry[Symbol("default")] = rig.geometry;
        definition->Shading[Symbol("Shading0")] = ShadingOf("Effect");
        return std::unique_ptr<MDL::ModelDef>(definition);
    };
    // A rig that has not been optimised draws its first sub-geometry with one range: start 0, two
    // primitives.
    const Ranges single{{0, 2}};
    const auto firstRanges = [](Rig& rig) { return Take(*rig.geometry).ranges[0]; };

    Rig& untouched = MakeRig();
    manager.LoadOptimization = true;
    {
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        definitionOf(untouched)->ApplyOptimization("ship.mdm");
        EXPECT_TRUE(log.lines.empty()) << "loading without a file is no fault";
    }
    EXPECT_EQ(firstRanges(untouched), single) << "no file, nothing loaded";

    manager.LoadOptimization = false;
    manager.OptimizeMeshShader = true;
    Rig& optimisedOnly = MakeRig();
    definitionOf(optimisedOnly)->ApplyOptimization("ship.mdm");
    // The two-pass effect splits the single range into one per pass; two triangles take six
    // indices, so the second pass reads from index 6.
    EXPECT_EQ(firstRanges(optimisedOnly), (Ranges{{0, 2}, {6, 2}})) << "each pass its range";
    EXPECT_FALSE(std::filesystem::exists("ship.mdm.optimization")) << "saved only when asked";

    manager.SaveOptimization = true;
    Rig& saved = MakeRig();
    definitionOf(saved)->ApplyOptimization("ship.mdm");
    ASSERT_TRUE(std::filesystem::exists("ship.mdm.optimization"));

    // Optimising is off here, so a snapshot equal to the saved rig's proves the ranges and indices
    // came from the file.
    manager.OptimizeMeshShader = manager.SaveOptimization = false;
    manager.LoadOptimization = true;
    Rig& loaded = MakeRig();
    definitionOf(loaded)->ApplyOptimization("ship.mdm");
    EXPECT_TRUE(Take(*loaded.geometry) == Take(*saved.geometry)) << "the saved ranges and indices";
}

TEST_F(ModelOptimizationTest, VertexBuffersReadForSoftwareProcessingMoveToHardware)
{
    Rig& rig = MakeRig(DPY_VertexBufferApi::kSoftwareProcessing);
    DPY_VertexBuffer& vertices = rig[0].GetMesh()->VertexBuffer();
    // A rig built with kSoftwareProcessing starts with bit 0x10 set in its vertex buffer's
    // capability word.
    ASSERT_NE(vertices.CapabilityWord() & 0x10, 0u);
    // Positions are read before ApplyOptimization, so the comparison afterwards shows the vertex
    // data was carried into the new buffer.
    const std::vector<SPM::V3d> positions = ZephTest::Positions(*rig[0].GetMesh());
    MDL::ModelDef definition;
    definition.Geometry[Symbol("hull")] = rig.geometry;
    definition.ApplyOptimization("ship.mdm");
    EXPECT_EQ(vertices.CapabilityWord() & 0x10, 0u) << "flag 0x10 cleared";
    // The bit is cleared on sub-geometry 1's mesh as well, not just the first.
    EXPECT_EQ(rig[1].GetMesh()->VertexBuffer().CapabilityWord() & 0x10, 0u);
    EXPECT_EQ(vertices.Api().Pool(), GPU::POOL_MANAGED) << "a hardware buffer";
    EXPECT_EQ(ZephTest::Positions(*rig[0].GetMesh()), positions) << "the same vertices";
}

TEST_F(ModelOptimizationTest, TheDefaultShadingAndTheGeometryNamedDefaultAreOptimised)
{
    // Symbol() sorts before every name, so it is the first entry of a map.
    const Symbol first, named("default"), other("optimisation-other"), missing("optimisation-missing");
    struct Case
    {
        const char* why;
        Symbol secondGeometry;
        bool effectFirst;
        Symbol defaultShading;
        bool changed;
        size_t optimisedGeometry;
    };
    // Traces: row 1 makes other the Effect default and optimises the geometry keyed "default"
    // (index 1). Row 2 has no such key, so the first geometry is chosen. Rows 3 and 4 name an
    // absent default, so the first shading, keyed Symbol(), is used: it is Plain in row 3, so
    // nothing changes, and Effect in row 4.
    const Case cases[] = {
        {"the named default shading; the geometry named default", named, false, other, true, 1},
        {"no geometry named default: the first", other, false, other, true, 0},
        {"an absent default shading: the first, without effect", named, false, missing, false, 2},
        {"an absent default shading: the first, with the effect", named, true, missing, true, 1},
    };
    for (const Case& row : cases)
    {
        Rig& zero = MakeRig();
        Rig& one = MakeRig();
        MDL::ModelDef definition;
        definition.Geometry = {{first, zero.geometry}, {row.secondGeometry, one.geometry}};
        definition.Shading = {{first, ShadingOf(row.effectFirst ? "Effect" : "Plain")},
                              {other, ShadingOf(row.effectFirst ? "Plain" : "Effect")}};
        definition.DefaultShading = row.defaultShading;
        // ResolveDefaults runs before optimising so that DefaultShading and the default geometry
        // are settled when OptimizeMeshShaders picks them.
        definition.ResolveDefaults();
        EXPECT_EQ(definition.OptimizeMeshShaders(), row.changed) << row.why;
        // Two ranges mark the optimised geometry, one per pass of the effect, and one range marks
        // an untouched geometry; index 2 in a row means neither was optimised.
        EXPECT_EQ(Take(*zero.geometry).ranges[0].size(), row.optimisedGeometry == 0 ? 2u : 1u) << row.why;
        EXPECT_EQ(Take(*one.geometry).ranges[0].size(), row.optimisedGeometry == 1 ? 2u : 1u) << row.why;
    }
    MDL::ModelDef bare;
    bare.Geometry[named] = MakeRig().geometry;
    // Geometry without any shading makes OptimizeMeshShaders return false.
    EXPECT_FALSE(bare.OptimizeMeshShaders()) << "no shading, nothing optimised";
}

TEST_F(ModelOptimizationTest, AMeshDrawnWithoutIndicesStaysSo)
{
    // Builds a geometry with one sub-geometry whose mesh has three vertices and the given indices,
    // drawn with the Effect shader; the objects are raw pointers deleted at the end of the test.
    const auto single = [](const std::vector<uint16_t>& indices)
    {
        auto* subGeometry = new MDL::SGGeometry;
        DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(3), indices);
        subGeometry->SetMesh(mesh);
        subGeometry->SetDrawCall(DrawCall(mesh, "Effect", 0, 0, 1, 3));
        auto* geometry = new MDL::Geometry;
        geometry->SubGeometries.emplace_back(Symbol("SG0"), subGeometry);
        return geometry;
    };
    MDL::Geometry* unindexed = single({});
    ASSERT_TRUE(unindexed->SaveOptimization("plain.optimization"));
    MDL::Geometry* target = single({});
    // An unindexed mesh round-trips without an index buffer being created for it.
    EXPECT_TRUE(target->LoadOptimization("plain.optimization"));
    EXPECT_EQ(target->SubGeometries[0].second->GetMesh()->IndexBuffer(), nullptr) << "no index buffer made";

    MDL::Geometry* indexed = single({0, 1, 2});
    ASSERT_TRUE(indexed->SaveOptimization("indexed.optimization"));
    ZephTest::LogCapture log(SYS::Error | SYS::Warning);
    // The reused target still has no indices, so a file that carries some is refused with one
    // message and the mesh keeps no index buffer.
    EXPECT_FALSE(target->LoadOptimization("indexed.optimization")) << "indices for a mesh drawn without";
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(target->SubGeometries[0].second->GetMesh()->IndexBuffer(), nullptr);
    for (MDL::Geometry* geometry : {unindexed, target, indexed})
    {
        // Buffers is deleted first, then its sub-geometry, then the geometry, for each of the
        // three geometries built here.
        delete geometry->SubGeometries[0].second->Buffers;
        delete geometry->SubGeometries[0].second;
        delete geometry;
    }
}

// "SG1" and "SG2" draw the two quads of one index buffer: optimised one after the other, each
// still draws its own quad (vertices 0-3, then 4-7 from base vertex 4) in both passes.
TEST_F(ModelOptimizationTest, SubGeometriesSharingAMeshEachKeepTheirTriangles)
{
    Rig& rig = MakeRig();
    MDL::Shading* shading = ShadingOf("Effect");
    // Draws with SG1's material and returns, per pass, the vertex numbers reached through the
    // indices. Both sub-geometries use the same material, so any difference comes from their
    // ranges and base vertex.
    const auto drawn = [&](MDL::SGGeometry& subGeometry)
    {
        return IndexedDrawVertices([&] { subGeometry.Draw(shading->Materials[Symbol("SG1")]); },
                                   Indices(*subGeometry.GetMesh()));
    };
    ASSERT_TRUE(rig[1].OptimizeMeshShader(shading->Materials[Symbol("SG1")]));
    // SG2 is optimised after SG1 on the same index buffer, and the expectations below require
    // SG1's draws to come out unchanged.
    ASSERT_TRUE(rig[2].OptimizeMeshShader(shading->Materials[Symbol("SG2")]));
    using Passes = std::vector<std::vector<uint32_t>>;
    EXPECT_EQ(drawn(rig[1]), (Passes{{0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}}));
    EXPECT_EQ(drawn(rig[2]), (Passes{{4, 5, 6, 6, 5, 7}, {4, 5, 6, 6, 5, 7}}));

    ASSERT_TRUE(rig.geometry->SaveOptimization("shared.optimization"));
    Rig& loaded = MakeRig();
    ASSERT_TRUE(loaded.geometry->LoadOptimization("shared.optimization"));
    // A rig loaded from the saved file must draw the same vertices pass by pass as the rig that
    // was optimised.
    EXPECT_EQ(drawn(loaded[1]), drawn(rig[1])) << "the saved ranges draw the same";
    EXPECT_EQ(drawn(loaded[2]), drawn(rig[2]));
}
