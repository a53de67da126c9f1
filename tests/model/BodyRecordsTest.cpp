/*
 * Tests that a skeleton's hierarchy chunk and a skin's influence chunk are read only when their
 * contents agree with the bones and vertices they describe. Each case writes its bytes as the
 * single chunk of a file and passes a ChunkReader bounded to that chunk to Skeleton::ReadHierarchy
 * or Skin::Read. Helper functions build the chunk bytes. A refused input must leave the skeleton's
 * bones as they were and the skin with no influences.
 */
#include "ModelFilesFixture.h"
#include "model/ChunkReader.h"
#include "model/Skeleton.h"
#include "model/Skin.h"
#include "support/ModelFileWriter.h"

namespace
{
using namespace ZephTest;
using ZephTest::AnimFileWriter;

// Reads the data of a file's one chunk.
class OneChunk
{
public:
    // Writes the data as a chunk tagged DATA to chunk.bin, opens the file and its chunk, then
    // bounds the reader to that chunk so reads and Remaining see only its bytes.
    explicit OneChunk(const std::string& data)
    {
        WriteBytes("chunk.bin", AnimFileWriter::Chunk("DATA", data));
        EXPECT_TRUE(file_.Open("chunk.bin") && file_.OpenChunk());
        reader.BoundToOpenChunk();
    }

    MDL::ChunkReader reader{file_};

private:
    SYS_ChunkFile file_;
};

// Each bone gets its parent index and the value 7, which is read back as Extra, both as int32.
// Then come 48 zero bytes for the trailing transform. Three bones take 24 bytes before the
// transform, so cutting the data at 60 leaves the transform incomplete.
std::string Hierarchy(const std::vector<int32_t>& parents)
{
    std::string data;
    for (int32_t parent : parents)
    {
        AnimFileWriter::Put(data, parent);
        AnimFileWriter::Put(data, int32_t(7));
    }
    return data + std::string(48, '\0');
}

MDL::Skeleton ThreeBoneSkeleton()
{
    MDL::Skeleton skeleton;
    skeleton.Bones.resize(3);
    skeleton.Bones[0].Name = SYS::Symbol("hips");
    skeleton.Bones[1].Name = SYS::Symbol("spine");
    skeleton.Bones[2].Name = SYS::Symbol("leg");
    return skeleton;
}

// Writes a uint32 count, then for each vertex four slots of a float weight and a uint8 bone index.
// Only slot 0 carries the given weight and index; the other slots hold weight 0 on bone 0.
std::string Influences(uint32_t count, float weight, uint8_t index)
{
    std::string data;
    AnimFileWriter::Put(data, count);
    for (uint32_t vertex = 0; vertex < count; ++vertex)
        for (int slot = 0; slot < 4; ++slot)
        {
            AnimFileWriter::Put(data, slot == 0 ? weight : 0.0f);
            AnimFileWriter::Put(data, uint8_t(slot == 0 ? index : 0));
        }
    return data;
}
} // namespace

// A parent of -1 marks a root, whose AttachTo becomes none. Every other bone attaches to its
// parent's name, and each parent lists its children in index order.
TEST_F(ModelFiles, SkeletonHierarchyLinksEachBoneToAnEarlierOne)
{
    MDL::Skeleton skeleton = ThreeBoneSkeleton();
    OneChunk chunk(Hierarchy({-1, 0, 0}));
    ASSERT_TRUE(skeleton.ReadHierarchy(chunk.reader));
    EXPECT_EQ(SYS::Symbol("none"), skeleton.Bones[0].AttachTo);
    EXPECT_EQ(SYS::Symbol("hips"), skeleton.Bones[2].AttachTo);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), skeleton.Bones[0].ChildrenIndexes);
    EXPECT_EQ(7, skeleton.Bones[1].Extra);
    EXPECT_EQ(0u, chunk.reader.Remaining()) << "the trailing transform is read";

    // Each refused hierarchy must fail without half-linking the skeleton: bone 2 stays unattached
    // and the root gains no children.
    const struct
    {
        std::string data;
        const char* why;
    } refused[] = {
        {Hierarchy({-1, 2, 0}), "a parent after its child"},
        {Hierarchy({-1, 1, 0}), "a bone its own parent"},
        {Hierarchy({-1, 0, 99}), "a parent beyond the bones"},
        {Hierarchy({-1, 0, 0}).substr(0, 60), "a chunk too short for the transform"},
    };
    for (const auto& c : refused)
    {
        // A fresh skeleton and chunk for each case, so one case's effects cannot reach the next.
        MDL::Skeleton bones = ThreeBoneSkeleton();
        OneChunk bad(c.data);
        EXPECT_FALSE(bones.ReadHierarchy(bad.reader)) << c.why;
        EXPECT_EQ(SYS::Symbol("none"), bones.Bones[2].AttachTo) << c.why << ": the bones are left as they were";
        EXPECT_TRUE(bones.Bones[0].ChildrenIndexes.empty()) << c.why;
    }
}

TEST_F(ModelFiles, SkinHasOneInfluencePerVertexNamingSkeletonBones)
{
    // The second case shows that index 0 with zero weight passes even with no bones. The fourth
    // shows that a zero weight does not excuse any other index past the bones.
    const struct
    {
        std::string data;
        uint32_t vertices;
        size_t bones;
        bool read;
        const char* why;
    } cases[] = {
        {Influences(2, 1.0f, 2), 2, 3, true, "weighted slots within the skeleton"},
        {Influences(2, 0.0f, 0), 2, 0, true, "zero weights on bone 0 of no skeleton"},
        {Influences(2, 1.0f, 3), 2, 3, false, "a weighted slot beyond the bones"},
        {Influences(2, 0.0f, 5), 2, 3, false, "an unweighted slot naming a missing bone"},
        {Influences(3, 1.0f, 0), 2, 3, false, "more influences than vertices"},
        {Influences(1, 1.0f, 0), 2, 3, false, "fewer influences than vertices"},
        {Influences(2, 1.0f, 0).substr(0, 30), 2, 3, false, "a chunk shorter than its count"},
    };
    for (const auto& c : cases)
    {
        MDL::Skin skin;
        OneChunk chunk(c.data);
        EXPECT_EQ(c.read, skin.Read(chunk.reader, c.vertices, c.bones)) << c.why;
        EXPECT_EQ(c.read ? c.vertices : 0u, skin.VertexBoneInfluence.size()) << c.why;
    }
    // Checks that slot 0 of the single vertex keeps exactly the weight and bone index written.
    MDL::Skin skin;
    OneChunk chunk(Influences(1, 0.5f, 2));
    ASSERT_TRUE(skin.Read(chunk.reader, 1, 3));
    EXPECT_EQ(0.5f, skin.VertexBoneInfluence[0].BoneWeight[0]);
    EXPECT_EQ(2, skin.VertexBoneInfluence[0].BoneIndex[0]);
}
