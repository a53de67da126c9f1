// Body files (".mdb"): the geometry pass and the hot point and shading pass, over the null device.
#include "display/Mesh.h"
#include "display/ShaderDef.h"
#include "display/ShaderFixture.h"
#include "display/Texture.h"
#include "math/CLN/Sphere.h"
#include "model/BodyExtras.h"
#include "model/BodyGeometry.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/ModelDef.h"
#include "model/Shading.h"
#include "platform/gpu/Types.h"
#include "support/LogCapture.h"
#include "support/ModelFileWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
using ZephTest::MdbContent;
using ZephTest::ModelFileWriter;

// Little-endian bytes of a hand-made file.
struct Bytes
{
    Bytes& U16(uint16_t value) { return Raw(&value, 2); }
    Bytes& I32(int32_t value) { return Raw(&value, 4); }
    Bytes& F32(float value) { return Raw(&value, 4); }
    // Writes a fixed-size field: the text padded with zeros, or cut, to size bytes.
    Bytes& Text(const std::string& text, size_t size)
    {
        std::string field = text;
        field.resize(size, '\0');
        return Raw(field.data(), size);
    }
    // A length counting the zero, then the text and its zero.
    Bytes& Counted(const std::string& text)
    {
        // For "hand" the length is 5, followed by the five bytes h, a, n, d and 0.
        I32(int32_t(text.size() + 1));
        return Raw(text.c_str(), text.size() + 1);
    }
    Bytes& Chunk(const char* id, const Bytes& data)
    {
        // The size is the data's own length; zeros then pad to a multiple of 4, e.g. 5 bytes of
        // data get 3 and 8 bytes get none.
        Raw(id, 4).I32(int32_t(data.bytes.size()));
        bytes += data.bytes;
        bytes.append((4 - data.bytes.size() % 4) % 4, '\0');
        return *this;
    }
    Bytes& Raw(const void* data, size_t size)
    {
        bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    // Rows right, up, at, then the position.
    Bytes& Transform(float x, float y, float z)
    {
        // An identity rotation and the given position, as 12 floats.
        for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, x, y, z})
            F32(value);
        return *this;
    }

    std::string bytes;
};

// Version 1.7; hot point "grip" on bone "arm"; bones "root" and "arm" (arm under root); a sphere
// at (1, 2, 3) of radius 4; a skinned mesh of 4 vertices and 6 indices drawn by two draw calls,
// then an unindexed mesh of 3 vertices with one draw call; one shading "Day" texturing the first
// sub-geometry with "skin.png"; a texture animation the geometry pass does not read.
std::string HandMadeBody()
{
    Bytes file;
    // The version 1.7 as two 16-bit numbers, then a counted name.
    file.Chunk("VER.", Bytes().U16(1).U16(7).Counted("hand"));
    file.Chunk("HOTN", Bytes().I32(1).Counted("grip"));
    // The bone names in index order; their number must match the header's bone count.
    file.Chunk("BONN", Bytes().I32(2).Counted("root").Counted("arm"));

    Bytes header;
    header.I32(0).I32(2).Raw("xy", 2);
    Bytes volume;
    volume.Raw("\0\0\0\0", 4).F32(1).F32(2).F32(3).F32(4).F32(16);
    // The volume field has a fixed size of 240 bytes, padded with zeros after the sphere's centre
    // and radius.
    volume.bytes.resize(240, '\0');
    header.Raw(volume.bytes.data(), 240);
    // The hot point's transform puts it at z 5, which the hot point test reads back.
    header.I32(1).I32(0).I32(1).Transform(0, 0, 5);
    header.I32(0);
    header.I32(2).I32(0).I32(0);
    file.Chunk("MDLB", header);

    Bytes meshes;
    meshes.I32(2);
    Bytes first;
    first.I32(4).I32(2).I32(1);
    Bytes vertices;
    vertices.I32(4).I32(0x002).I32(12 << 16);
    for (int vertex = 0; vertex < 4; ++vertex)
        vertices.F32(float(vertex)).F32(0).F32(0);
    first.Chunk("VTBF", vertices);
    Bytes indices;
    indices.I32(6);
    // Two triangles over the four vertices, as six 16-bit indices.
    for (uint16_t index : {0, 1, 2, 2, 1, 3})
        indices.U16(index);
    first.Chunk("IDBF", indices);
    // Two draw calls over this mesh, the second starting at index 3; each draw call becomes a
    // sub-geometry, SG0 and SG1, sharing the mesh's buffers.
    first.Chunk("MHSR", Bytes().I32(0).I32(4).I32(0).I32(1).Counted("skin"));
    first.Chunk("MHSR", Bytes().I32(0).I32(4).I32(3).I32(1).Counted("cloth"));
    meshes.Chunk("MESH", first);
    meshes.I32(1).I32(0);
    meshes.I32(4);
    for (int vertex = 0; vertex < 4; ++vertex)
        for (int slot = 0; slot < 4; ++slot)
            meshes.F32(slot == 0 ? 1.0f : 0.0f).Raw(slot == 0 && vertex >= 2 ? "\1" : "\0", 1);
    // One bind transform per bone; arm's puts the position at y -1, which is read back as its
    // ObjectToBoneMatrix.
    meshes.I32(2).Transform(0, 0, 0).Transform(0, -1, 0);
    Bytes second;
    second.I32(4).I32(1).I32(0);
    Bytes plain;
    plain.I32(3).I32(0x002).I32(12 << 16);
    for (int value = 0; value < 9; ++value)
        plain.F32(float(value));
    second.Chunk("VTBF", plain);
    second.Chunk("MHSR", Bytes().I32(0).I32(3).I32(0).I32(1).Counted("plain"));
    // The second mesh has three vertices and no IDBF chunk, so it gets no index buffer.
    meshes.Chunk("MESH", second);
    meshes.I32(0).I32(0);
    file.Chunk("BOMH", meshes);

    // Arm's Extra of 8, which the geometry test checks, comes from this chunk.
    file.Chunk("SKEL", Bytes().I32(2).I32(-1).I32(7).I32(0).I32(8).Transform(9, 9, 9));
    Bytes shadings;
    // One shading named Day with one textured sub-geometry: skin.png for SG0, then an empty name
    // and metal for the sub-geometries after it, each name in a 128-byte field.
    shadings.I32(1).Text("Day", 128).I32(1).Text("skin.png", 128).Text("", 128).Text("metal", 128);
    file.Chunk("TEXS", shadings);
    Bytes animations;
    // A texture animation that neither pass is checked against.
    animations.I32(1).I32(2).I32(1).U16(1).U16(0).F32(0).F32(0.5f).I32(0).I32(0).Text("", 12).Text("Walk", 30);
    file.Chunk("TAN2", animations);
    return file.bytes;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Replaces any file at path with the bytes, written in binary mode.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A mesh of count vertices along x, indexed as triangles 0 1 2, 1 2 3, ..., drawn whole by one
// draw call with the shader.
MdbContent::Mesh Strip(uint32_t count, const std::string& shader = "plain")
{
    MdbContent::Mesh mesh;
    mesh.vertexCount = count;
    for (uint32_t vertex = 0; vertex < count; ++vertex)
        for (float value : {float(vertex), 0.0f, 0.0f})
            ZephTest::AnimFileWriter::Put(mesh.vertices, value);
    // count vertices give count - 2 triangles, e.g. 4 vertices give 0 1 2 and 1 2 3; with fewer
    // than 3 vertices the list stays empty.
    for (uint16_t first = 0; uint32_t(first) + 2 < count; ++first)
        mesh.indices.insert(mesh.indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2)});
    // One draw call over all count vertices and every triangle.
    mesh.drawCalls.push_back({0, int32_t(count), 0, int32_t(mesh.indices.size() / 3), shader});
    return mesh;
}

// Skinned on bone 0 of the skeleton, with one bind transform per bone.
MdbContent::Mesh Skinned(uint32_t count, size_t bones)
{
    MdbContent::Mesh mesh = Strip(count);
    mesh.skinned = true;
    // One influence entry per vertex; the bad-body cases edit these.
    mesh.influences.resize(count);
    // One identity bind transform per bone: the tests show a skinned mesh with none is dropped and
    // ones beyond the skeleton are skipped.
    mesh.bindTransforms.assign(bones, MdbContent::kIdentity);
    return mesh;
}

// Bones "root" and "arm" under it, one skinned mesh, one shading.
MdbContent TwoBoneBody()
{
    MdbContent body;
    body.boneNames = {"root", "arm"};
    body.boneCount = 2;
    // The root has parent -1 and arm has parent 0.
    body.hierarchy = {{-1, 0}, {0, 0}};
    body.meshes = {Skinned(4, 2)};
    // One shading named Day with one empty texture name.
    body.shadings = {{"Day", 0, {""}}};
    return body;
}
} // namespace

class BodyFileTest : public ShaderDisplayTest
{
protected:
    // The geometry of the body file written with these bytes, under the key "hero/Body/b".
    MDL::Geometry* Load(const std::string& bytes, const std::string& file = "b.mdb")
    {
        // Every load rewrites the file under the same name by default, replacing a test's earlier
        // bytes.
        WriteFile(file, bytes);
        return MDL::LoadBody(file, "hero/Body/b");
    }

    static SYS::Symbol Sym(const char* text) { return SYS::Symbol(text); }
};

TEST_F(BodyFileTest, AHandMadeBodyGivesItsSubGeometriesSkeletonAndBounds)
{
    MDL::Geometry* geometry = Load(HandMadeBody());
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->Key, Sym("hero/Body/b"));

    // The three draw calls become SG0 to SG2 in file order, each keyed under the body's key.
    ASSERT_EQ(geometry->SubGeometries.size(), 3u);
    const char* names[] = {"SG0", "SG1", "SG2"};
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(geometry->SubGeometries[index].first, Sym(names[index]));
        EXPECT_EQ(geometry->SubGeometries[index].second->Key,
                  SYS::Symbol(std::string("hero/Body/b/SGGeometry/") + names[index]));
    }
    MDL::SGGeometry& sg0 = *geometry->SubGeometries[0].second;
    MDL::SGGeometry& sg1 = *geometry->SubGeometries[1].second;
    MDL::SGGeometry& sg2 = *geometry->SubGeometries[2].second;
    EXPECT_EQ(sg0.Buffers, sg1.Buffers) << "one holder for a mesh's sub-geometries";
    EXPECT_NE(sg0.Buffers, sg2.Buffers);
    EXPECT_EQ(sg0.Buffers->Key, Sym("hero/Body/b/SGGeometry/Buffers"));
    EXPECT_EQ(sg2.Buffers->Key, Sym("hero/Body/b/SGGeometry/Buffers1")) << "the second mesh adds its number";
    ASSERT_NE(sg0.Skin, nullptr);
    EXPECT_EQ(sg0.Skin, sg1.Skin);
    EXPECT_EQ(sg0.Skin->Key, Sym("hero/Body/b/Skin"));
    EXPECT_EQ(sg2.Skin, nullptr);
    ASSERT_EQ(sg0.Skin->VertexBoneInfluence.size(), 4u);
    EXPECT_EQ(sg0.Skin->VertexBoneInfluence[3].BoneIndex[0], 1);
    EXPECT_EQ(sg0.Skin->VertexBoneInfluence[3].BoneWeight[0], 1.0f);

    DPY_Mesh* mesh = sg0.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->primitiveType, 4);
    EXPECT_EQ(mesh->VertexBuffer().VertexCount(), 4u);
    EXPECT_NE(mesh->VertexBuffer().CapabilityWord() & GPU::USAGE_SOFTWAREPROCESSING, 0u) << "software processing";
    ASSERT_NE(mesh->IndexBuffer(), nullptr);
    EXPECT_EQ(mesh->IndexBuffer()->IndexCount(), 6u);
    ASSERT_EQ(sg1.DrawCalls.size(), 1u);
    EXPECT_EQ(sg1.DrawCalls[0].ShaderName, "cloth");
    EXPECT_EQ(sg1.DrawCalls[0].Ranges.at(0).StartIndex, 3);
    EXPECT_EQ(sg1.DrawCalls[0].Owner, mesh);
    // The second mesh had no IDBF chunk, so it draws without an index buffer.
    EXPECT_EQ(sg2.GetMesh()->IndexBuffer(), nullptr);
    EXPECT_EQ(sg2.GetMesh()->VertexBuffer().VertexCount(), 3u);

    MDL::Skeleton* skeleton = geometry->Skeleton;
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->Key, Sym("hero/Body/b/Skeleton"));
    ASSERT_EQ(skeleton->Bones.size(), 2u);
    EXPECT_EQ(skeleton->Bones[1].Name, Sym("arm"));
    EXPECT_EQ(skeleton->Bones[1].AttachTo, Sym("root"));
    // A bone with parent -1 attaches to the symbol none.
    EXPECT_EQ(skeleton->Bones[0].AttachTo, Sym("none"));
    EXPECT_EQ(skeleton->Bones[0].ChildrenIndexes, std::vector<int32_t>{1});
    EXPECT_EQ(skeleton->Bones[1].Extra, 8);
    EXPECT_EQ(skeleton->FindBone(Sym("arm")), 1);
    EXPECT_EQ(skeleton->Bones[1].ObjectToBoneMatrix.pos.y, -1.0f);
    EXPECT_EQ(skeleton->Bones[1].ObjectToBoneMatrix.rot.up.y, 1.0f);

    // The volume field held a sphere; the test reads back its radius 4 and centre z 3.
    auto* sphere = dynamic_cast<CLN::Sphere*>(geometry->BV);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->Radius, 4.0f);
    EXPECT_EQ(sphere->GetCenter().z, 3.0f);
}

TEST_F(BodyFileTest, AHandMadeBodyGivesItsHotPointAndShading)
{
    // The fixture image is copied to Textures/skin.png so the shading's texture name has a file to
    // load.
    std::filesystem::copy_file(std::string(ZEPH_FIXTURES) + "/images/grey8.png", "Textures/skin.png");
    MDL::Geometry* geometry = Load(HandMadeBody());
    ASSERT_NE(geometry, nullptr);
    MDL::ModelDef definition;
    MDL::ModelLoadContext context{"hero", &definition};
    // ReadBodyExtras reads the same file again for hot points and shadings and fills the context's
    // ModelDef, with keys under the model name hero.
    MDL::ReadBodyExtras("b.mdb", context, *geometry);

    ASSERT_NE(definition.HotPoints, nullptr);
    EXPECT_EQ(definition.HotPoints->Key, Sym("hero/HotPoints"));
    ASSERT_EQ(definition.HotPoints->hotPoints.size(), 1u);
    const MDL::BoneDef& grip = definition.HotPoints->hotPoints[0];
    EXPECT_EQ(grip.Name, Sym("grip"));
    EXPECT_EQ(grip.AttachTo, Sym("arm"));
    EXPECT_EQ(grip.Matrix.pos.z, 5.0f);

    ASSERT_EQ(definition.Shading.count(Sym("Day")), 1u);
    MDL::Shading& day = *definition.Shading[Sym("Day")];
    EXPECT_EQ(day.Key, Sym("hero/Shading/Day"));
    EXPECT_EQ(definition.DefaultShading, Sym("Day"));
    // The extras pass also sets the default geometry and clip names.
    EXPECT_EQ(definition.DefaultGeometry, Sym("default"));
    EXPECT_EQ(definition.DefaultClip, Sym("Stand"));
    ASSERT_EQ(day.Materials.size(), 3u);
    const struct
    {
        const char* subGeometry;
        const char* shader;
        bool textured;
    } materials[] = {
        {"SG0", "skin.png", true},
        {"SG1", "cloth", false}, // no name: the draw call's shader
        {"SG2", "metal", false}, // beyond the textured count
    };
    for (const auto& expected : materials)
    {
        // Materials are keyed by sub-geometry name; only SG0 falls within the one textured entry,
        // so only it gets a sampler, on stage 0.
        const MDL::Material& material = day.Materials[Sym(expected.subGeometry)];
        ASSERT_NE(material.GetShader(), nullptr) << expected.subGeometry;
        EXPECT_EQ(material.GetShader()->definition->name, expected.shader) << expected.subGeometry;
        ASSERT_NE(material.FindConstants(), nullptr) << expected.subGeometry;
        EXPECT_TRUE(material.FindConstants()->Constants().empty()) << expected.subGeometry;
        const auto& samplers = material.FindConstants()->Samplers();
        ASSERT_EQ(samplers.size(), expected.textured ? 1u : 0u) << expected.subGeometry;
        if (expected.textured)
        {
            EXPECT_EQ(samplers[0].stage, 0u);
            EXPECT_EQ(samplers[0].texture, DPY::TextureHandler::Instance().Get("skin.png"));
        }
    }
}

TEST_F(BodyFileTest, BodiesWithoutBonesOrBindingsLoseWhatCannotBePlaced)
{
    MdbContent noBones = TwoBoneBody();
    noBones.boneCount = 0;
    noBones.meshes = {Strip(3)};
    MDL::Geometry* geometry = Load(ModelFileWriter::Mdb(noBones));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->Skeleton, nullptr) << "no header bones: no skeleton, the hierarchy ignored";
    EXPECT_EQ(geometry->SubGeometries.size(), 1u);

    MdbContent unbound = TwoBoneBody();
    // The skinned mesh without bind transforms is dropped, and the plain mesh left as SG0 keeps
    // the buffers key Buffers1 from its place as the second mesh.
    unbound.meshes = {Skinned(4, 0), Strip(3)};
    geometry = Load(ModelFileWriter::Mdb(unbound));
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->SubGeometries.size(), 1u) << "the skinned mesh without bind transforms is dropped";
    EXPECT_EQ(geometry->SubGeometries[0].first, Sym("SG0"));
    EXPECT_EQ(geometry->SubGeometries[0].second->Skin, nullptr);
    EXPECT_EQ(geometry->SubGeometries[0].second->Buffers->Key, Sym("hero/Body/b/SGGeometry/Buffers1"));

    MdbContent extraBindings = TwoBoneBody();
    extraBindings.meshes[0].bindTransforms.resize(5, MdbContent::kIdentity);
    // Index 10 of the 12 floats is the position's y, as in the Transform layout above: right, up,
    // at, then the position.
    extraBindings.meshes[0].bindTransforms[1][10] = 2.0f;
    geometry = Load(ModelFileWriter::Mdb(extraBindings));
    ASSERT_NE(geometry, nullptr) << "bind transforms beyond the skeleton are skipped";
    EXPECT_EQ(geometry->Skeleton->Bones[1].ObjectToBoneMatrix.pos.y, 2.0f);
}

TEST_F(BodyFileTest, OnlyBodyFilesAreRead)
{
    const std::string bytes = ModelFileWriter::Mdb(TwoBoneBody());
    const struct
    {
        const char* file;
        bool read;
    } cases[] = {{"b.mdb", true}, {"b.MDB", false}, {"b.mdb.bak", false}, {"b.mdm", false}, {"mdb", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Load(bytes, c.file) != nullptr, c.read) << c.file;
    ZephTest::LogCapture log(SYS::Error | SYS::Warning);
    EXPECT_EQ(MDL::LoadBody("missing.mdb", "k"), nullptr);
    EXPECT_EQ(Load("", "empty.mdb"), nullptr);
    // A file whose first chunk id is not VER. is refused.
    EXPECT_EQ(Load(ModelFileWriter::Version(1, 7).replace(0, 4, "VERS"), "other.mdb"), nullptr);
    EXPECT_TRUE(log.lines.empty()) << "a body that is not there is no bad body: " << log.lines.front();
}

TEST_F(BodyFileTest, ABodyWithoutMeshIsReported)
{
    MdbContent body = TwoBoneBody();
    body.meshes.clear();
    ZephTest::LogCapture log(SYS::Error | SYS::Warning);
    MDL::Geometry* geometry = Load(ModelFileWriter::Mdb(body));
    ASSERT_NE(geometry, nullptr);
    EXPECT_TRUE(geometry->SubGeometries.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    // A body with no mesh still loads, with no sub-geometries, and one line is reported.
    EXPECT_NE(log.lines[0].find("Body b.mdb has no mesh"), std::string::npos) << log.lines[0];
}

TEST_F(BodyFileTest, BadBodiesAreRefusedWithAReport)
{
    const std::string good = ModelFileWriter::Mdb(TwoBoneBody());
    const auto with = [](void (*change)(MdbContent&))
    {
        MdbContent body = TwoBoneBody();
        change(body);
        return ModelFileWriter::Mdb(body);
    };
    // The "BOMH" chunk's data starts after its id and size.
    const size_t meshes = good.find("BOMH") + 8;
    std::string hugeMeshCount = good;
    std::memset(&hugeMeshCount[meshes], 0x7f, 4);
    std::string hugeDrawCalls = good;
    // 12 bytes past MESH skips its id, its size and the field before the draw call count.
    std::memset(&hugeDrawCalls[good.find("MESH") + 12], 0x7f, 4);
    // After the header's unused 4 + 4 + 3 bytes, the volume and the two empty tables' counts.
    // One bone more than the header holds: its 4 bytes would come from the next chunk.
    std::string oneBoneMore = good;
    oneBoneMore[good.find("MDLB") + 8 + 11 + 240 + 8] = 3;

    const struct
    {
        std::string bytes;
        const char* report;
        const char* why;
    } cases[] = {
        {good.substr(0, good.size() - 10), "a chunk is cut short", "the last chunk cut short"},
        {hugeMeshCount, "more meshes than the chunk holds", "a mesh count beyond the chunk"},
        {hugeDrawCalls, "more draw calls than the mesh holds", "a draw call count beyond the mesh"},
        {oneBoneMore, "header does not hold its tables", "a bone count beyond the header"},
        {with([](MdbContent& b) { b.boneCount = 257; }), "more than 256 bones", "more than 256 bones"},
        {with([](MdbContent& b) { b.meshes[0].influences[2].bones[0] = 2; }), "skin influences",
         "an influence on no bone"},
        {with([](MdbContent& b) { b.meshes[0].influences.pop_back(); }), "skin influences",
         "fewer influences than vertices"},
        {with([](MdbContent& b) { b.meshes[0].indices[4] = 4; }), "indices leave the mesh",
         "an index beyond the vertices"},
        {with([](MdbContent& b) { b.meshes[0].drawCalls[0].primitiveCount = 3; }), "a draw call leaves the mesh",
         "a range beyond the indices"},
        {with([](MdbContent& b) { b.meshes[0].drawCalls[0].vertexCount = 5; }), "a draw call leaves the mesh",
         "a range beyond the vertices"},
        {with(
             [](MdbContent& b)
             {
                 // Vertices start at 2 and the draw call holds only 2, while index 3 from base 2
                 // reaches vertex 5, past the 4 the mesh has.
                 b.meshes[0].drawCalls[0].baseVertex = 2;
                 b.meshes[0].drawCalls[0].vertexCount = 2;
             }),
         "indices leave the mesh", "indices leaving the vertices from the base vertex"},
        {with([](MdbContent& b) { b.meshes[0].primitiveType = 9; }), "unknown primitive type",
         "an unknown primitive type"},
        {with([](MdbContent& b) { b.meshes[0].vertices.resize(20); }), "vertex buffer unreadable",
         "vertices cut short"},
        {with(
             [](MdbContent& b) {
                 // Bone 0 names bone 1, which comes after it, as its parent.
                 b.hierarchy = {{1, 0}, {-1, 0}};
             }),
         "hierarchy does not fit the skeleton", "a parent after its child"},
    };
    for (const auto& c : cases)
    {
        ZephTest::LogCapture log(SYS::Error);
        // Each bad body is refused with null, and the last error line names the file and the
        // reason.
        EXPECT_EQ(Load(c.bytes), nullptr) << c.why;
        ASSERT_FALSE(log.lines.empty()) << c.why;
        EXPECT_NE(log.lines.back().find(std::string("Body b.mdb - ") + c.report), std::string::npos)
            << c.why << ": " << log.lines.back();
    }
    // The unchanged bytes still load, so each failure comes from its one change.
    EXPECT_NE(Load(good), nullptr) << "the body unchanged";
}

TEST_F(BodyFileTest, HotPointsHangUnderTheirBoneOrNone)
{
    MdbContent body = TwoBoneBody();
    // Bone 1 has an empty name, so a hot point on it hangs under none.
    body.boneNames = {"root", ""};
    body.hotPointNames = {"a", "b", "c", "d"};
    // Five hot points but four names: the fifth gets an empty name.
    body.hotPoints = {{0, MdbContent::kIdentity},
                      {-1, MdbContent::kIdentity},
                      {2, MdbContent::kIdentity},
                      {1, MdbContent::kIdentity},
                      {0, MdbContent::kIdentity}};
    MDL::Geometry* geometry = Load(ModelFileWriter::Mdb(body));
    ASSERT_NE(geometry, nullptr);
    MDL::ModelDef definition;
    MDL::ModelLoadContext context{"hero", &definition};
    MDL::ReadBodyExtras("b.mdb", context, *geometry);
    // Reading the extras twice appends the five hot points again, giving 10.
    MDL::ReadBodyExtras("b.mdb", context, *geometry);
    ASSERT_NE(definition.HotPoints, nullptr);
    ASSERT_EQ(definition.HotPoints->hotPoints.size(), 10u) << "hot points of every body accumulate";
    const struct
    {
        const char* name;
        const char* bone;
        const char* why;
    } expected[] = {{"a", "root", "bone 0"},
                    {"b", "none", "bone -1"},
                    {"c", "none", "beyond the bone names"},
                    {"d", "none", "an empty bone name"},
                    {"", "root", "no name left"}};
    for (size_t index = 0; index < 5; ++index)
    {
        EXPECT_EQ(definition.HotPoints->hotPoints[index].Name, Sym(expected[index].name)) << expected[index].why;
        EXPECT_EQ(definition.HotPoints->hotPoints[index].AttachTo, Sym(expected[index].bone)) << expected[index].why;
    }
}

TEST_F(BodyFileTest, ShadingsOfOldBodiesAreNumbered)
{
    MdbContent body = TwoBoneBody();
    // Minor version 6 reads shadings the old way: their names are dropped and they are numbered
    // Shading0 and Shading1 in order.
    body.minor = 6;
    // A second draw call makes SG1, where the second shading's empty texture name falls, so its
    // material uses the draw call's shader.
    body.meshes[0].drawCalls.push_back(body.meshes[0].drawCalls[0]);
    body.shadings = {{"ignored", 0, {"a", "b"}}, {"", 2, {"c", ""}}};
    MDL::Geometry* geometry = Load(ModelFileWriter::Mdb(body));
    ASSERT_NE(geometry, nullptr);
    MDL::ModelDef definition;
    MDL::ModelLoadContext context{"hero", &definition};
    MDL::ReadBodyExtras("b.mdb", context, *geometry);
    ASSERT_EQ(definition.Shading.size(), 2u);
    ASSERT_EQ(definition.Shading.count(Sym("Shading0")), 1u);
    ASSERT_EQ(definition.Shading.count(Sym("Shading1")), 1u);
    EXPECT_EQ(definition.Shading[Sym("Shading1")]->Key, Sym("hero/Shading/Shading1"));
    EXPECT_EQ(definition.DefaultShading, Sym("Shading0"));
    MDL::Material& second = definition.Shading[Sym("Shading1")]->Materials[Sym("SG1")];
    ASSERT_NE(second.GetShader(), nullptr);
    EXPECT_EQ(second.GetShader()->definition->name, "plain") << "the draw call's shader";
}

TEST_F(BodyFileTest, ExtrasOfABadBodyAddNothing)
{
    MdbContent body = TwoBoneBody();
    body.hotPointNames = {"a"};
    body.hotPoints = {{0, MdbContent::kIdentity}};
    std::string bytes = ModelFileWriter::Mdb(body);
    MDL::Geometry* geometry = Load(bytes);
    ASSERT_NE(geometry, nullptr);
    // The hot points come first; the shading count after them is beyond its chunk.
    std::memset(&bytes[bytes.find("TEXS") + 8], 0x7f, 4);
    WriteFile("b.mdb", bytes);
    MDL::ModelDef definition;
    MDL::ModelLoadContext context{"hero", &definition};
    ZephTest::LogCapture log(SYS::Error);
    // The bad shading chunk makes the whole pass add nothing, hot points included, and one error
    // is logged.
    MDL::ReadBodyExtras("b.mdb", context, *geometry);
    EXPECT_EQ(definition.HotPoints, nullptr);
    EXPECT_TRUE(definition.Shading.empty());
    EXPECT_EQ(log.lines.size(), 1u);
    // A missing file adds nothing either.
    MDL::ReadBodyExtras("missing.mdb", context, *geometry);
    EXPECT_TRUE(definition.Shading.empty());
}
