// The model generator: its text sources, and the glTF it writes for the benchmarks read back
// by Assimp.
#include "GltfWriter.h"
#include "ModelSource.h"
#include "support/LogCapture.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

const char* const kTwoBones = "model T\nfiles Models/bin\nbone Root none 0 1 0\nbone Top Root 0 2 0\n";

TEST(ModelSourceTest, ABadStatementIsReportedWithItsLineAndFailsTheSource)
{
    const struct
    {
        const char* text;
        const char* line;
    } cases[] = {
        {"bone Tip Nowhere 0 0 0\n", "t:5:"},                                   // unknown parent
        {"mesh M\ntube tex Root Top 0.1 2 2\n", "t:6:"},                        // too few sides
        {"bone Side Root 1 0 0\nmesh M\ntube tex Root Side 0.1 4 2\n", "t:7:"}, // not upright
        {"mesh M rigid\ntube tex Root Top 0.1 4 2\n", "t:6:"},                  // tubes are skinned
        {"mesh M\ntube tex Root Top 0.1 4 2\nshading S a b\n", "t:7:"},         // one texture per draw call
        {"mesh M\ntube tex Root Top 0.1 4 2\ntextureanim A 1 loop step offsets 0 0 keys 0 0\n", "t:7:"},
        {"mesh M\ntube tex Root Top 0.1 4 2\ntextureanim A 0 loop step offsets 0 0 keys 0 1\n", "t:7:"},
        {"key Root 0 0 0 0 0 0 0 1\n", "t:5:"}, // a key before its animation
        {"texture X 8 8 dots 0 0 0 0 0 0 0 0\n", "t:5:"},
        {"bone Extra Root 0 0 0 surplus\n", "t:5:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A capture per case keeps the line count checked below to that case's parse alone.
        ZephTest::LogCapture log(SYS::Error);
        ModelGen::ModelSource source;
        EXPECT_FALSE(ModelGen::ParseSource(std::string(kTwoBones) + c.text, "t", source));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.line), std::string::npos) << log.lines[0];
    }
}

TEST(ModelSourceTest, TubesRunFromBoneToBoneWeightedByHeight)
{
    ModelGen::ModelSource source;
    // Radius 0.5, 4 sides and 3 rings, running from Root to Top.
    ASSERT_TRUE(ModelGen::ParseSource(std::string(kTwoBones) + "mesh M\ntube tex Root Top 0.5 4 3\n", "t", source));
    const ModelGen::Mesh& mesh = source.meshes.at(0);
    // Three rings of five vertices (the seam twice) from y 1 to y 3.
    ASSERT_EQ(mesh.vertices.size(), 15u);
    // Two triangles per side per band between rings: 2 × 4 sides × 2 bands × 3 indices = 48.
    ASSERT_EQ(mesh.indices.size(), 2u * 4u * 2u * 3u);
    const struct
    {
        size_t vertex;
        float x, y, z, rootWeight;
    } cases[] = {{0, 0.5f, 1, 0, 1}, {6, 0, 2, 0.5f, 0.5f}, {12, -0.5f, 3, 0, 0}, {14, 0.5f, 3, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vertex);
        const ModelGen::Vertex& vertex = mesh.vertices[c.vertex];
        EXPECT_NEAR(vertex.position[0], c.x, 1e-6f);
        EXPECT_FLOAT_EQ(vertex.position[1], c.y);
        EXPECT_NEAR(vertex.position[2], c.z, 1e-6f);
        EXPECT_FLOAT_EQ(mesh.influences[c.vertex].weight[0], c.rootWeight);
        EXPECT_FLOAT_EQ(mesh.influences[c.vertex].weight[1], 1.0f - c.rootWeight);
    }
    ASSERT_EQ(mesh.drawCalls.size(), 1u);
    // 48 indices of a triangle list make 16 primitives.
    EXPECT_EQ(mesh.drawCalls[0].primitiveCount, 16u);
}

class GltfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zeph-gltf-XXXXXX";
        // mkdtemp rewrites pattern in place, so folder_ takes the created name. TearDown removes
        // it with everything the test wrote.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(GltfTest, AssimpReadsTheCharactersSkinnedMeshesAsTheSourceDescribesThem)
{
    ModelGen::ModelSource source;
    ASSERT_TRUE(ModelGen::ReadSource(ZEPH_TOOLS "/models/Hero.model", source));
    ASSERT_TRUE(ModelGen::WriteGltf(source, folder_.string()));
    Assimp::Importer importer;
    // With this validation step, Assimp returns null for a malformed scene, and the assertion
    // below prints its error.
    const aiScene* scene = importer.ReadFile((folder_ / "Hero.gltf").string(), aiProcess_ValidateDataStructure);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();

    // A primitive per tube: the torso, the legs (24 rings of 16 sides) and the head.
    const struct
    {
        unsigned vertices;
        unsigned faces;
    } meshes[] = {{25 * 24, 2 * 23 * 24}, {17 * 24, 2 * 23 * 16}, {17 * 24, 2 * 23 * 16}, {25 * 12, 2 * 11 * 24}};
    ASSERT_EQ(scene->mNumMeshes, 4u);
    for (unsigned m = 0; m < 4; ++m)
    {
        SCOPED_TRACE(m);
        EXPECT_EQ(scene->mMeshes[m]->mNumVertices, meshes[m].vertices);
        EXPECT_EQ(scene->mMeshes[m]->mNumFaces, meshes[m].faces);
        EXPECT_TRUE(scene->mMeshes[m]->HasBones());
    }
    // The torso starts on the hips (0, 1, 0) at its radius 0.2, wholly on the hips.
    const aiMesh& torso = *scene->mMeshes[0];
    EXPECT_FLOAT_EQ(torso.mVertices[0].x, 0.2f);
    EXPECT_FLOAT_EQ(torso.mVertices[0].y, 1.0f);
    bool hipsHoldTheFirstVertex = false;
    for (unsigned b = 0; b < torso.mNumBones; ++b)
    {
        const aiBone& bone = *torso.mBones[b];
        if (std::string(bone.mName.C_Str()) == "Neck")
        {
            // Its bind pose is at the hips' 1 plus twice 0.3.
            EXPECT_FLOAT_EQ(bone.mOffsetMatrix.b4, -1.6f);
        }
        for (unsigned w = 0; w < bone.mNumWeights; ++w)
            if (bone.mWeights[w].mVertexId == 0 && bone.mWeights[w].mWeight == 1.0f)
                hipsHoldTheFirstVertex = std::string(bone.mName.C_Str()) == "Hips";
    }
    EXPECT_TRUE(hipsHoldTheFirstVertex);
}
} // namespace
