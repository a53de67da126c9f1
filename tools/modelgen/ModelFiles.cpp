/*
 * Turns a parsed model source into the game's files: a .mdb body, a .mdm list naming the body and
 * the animations, one .anim per animation and one PNG per texture. The Bytes functions fill the
 * ZephTest content records and let their writers encode them, and WriteFile puts each result on
 * disk. WriteModelFiles creates both folders first and stops writing after the first failure,
 * since each step joins the result with &&.
 */
#include "ModelFiles.h"

#include "ModelSource.h"
#include "core/SYS/Report.h"
#include "display/Image.h"
#include "support/AnimFileWriter.h"
#include "support/ModelFileWriter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace ModelGen
{
namespace
{
using ZephTest::AnimFileContent;
using ZephTest::AnimFileWriter;
using ZephTest::ModelFileWriter;

// Key times go from milliseconds to seconds: 250 ms becomes 0.25.
AnimFileContent::Key FileKey(const Key& key)
{
    AnimFileContent::Key fileKey;
    std::copy(key.position, key.position + 3, fileKey.position);
    std::copy(key.rotation, key.rotation + 4, fileKey.rotation);
    fileKey.time = float(key.ms) * 0.001f;
    return fileKey;
}

// A track per bone in bone order, since the files name none; a bone without keys holds its
// rest pose. Version 3.11 keeps the loop flag as written.
std::string AnimationBytes(const ModelSource& source, const Animation& animation)
{
    AnimFileContent content;
    content.major = 3;
    content.minor = 11;
    content.timeToSwitch = animation.timeToSwitch;
    content.flags = animation.loop ? 4 : 0;
    for (size_t b = 0; b < source.bones.size(); ++b)
    {
        AnimFileContent::Track track;
        // Tracks are looked up by bone index; a bone missing from the map gets one key at its
        // offset, with its other fields as Key's defaults leave them.
        const auto keys = animation.tracks.find(int(b));
        if (keys == animation.tracks.end())
        {
            Key rest;
            const Vec3& offset = source.bones[b].offset;
            rest.position[0] = offset.x;
            rest.position[1] = offset.y;
            rest.position[2] = offset.z;
            track.keys.push_back(FileKey(rest));
        }
        else
            for (const Key& key : keys->second)
                track.keys.push_back(FileKey(key));
        content.first.tracks.push_back(track);
    }
    // The animation's moves become the displacement keys, in order.
    for (const Key& move : animation.moves)
        content.first.displacement.push_back(FileKey(move));
    return AnimFileWriter::Write(content);
}

// Rows right, up, at, then the position.
ZephTest::MdbContent::Transform Translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
}

// A sphere around every vertex of the body.
std::string BoundingSphere(const ModelSource& source)
{
    // The centre is the middle of the vertices' axis-aligned box, and the radius is its distance
    // to the farthest vertex: x values -1 and 3 give a centre of 1. With no vertices the bounds
    // cancel to a centre of 0 and a radius of 0.
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const Mesh& mesh : source.meshes)
        for (const Vertex& vertex : mesh.vertices)
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = std::min(low[axis], vertex.position[axis]);
                high[axis] = std::max(high[axis], vertex.position[axis]);
            }
    const float centre[3] = {(low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f};
    float radius = 0;
    for (const Mesh& mesh : source.meshes)
        for (const Vertex& vertex : mesh.vertices)
            radius = std::max(radius, std::hypot(vertex.position[0] - centre[0], vertex.position[1] - centre[1],
                                                 vertex.position[2] - centre[2]));
    return ModelFileWriter::Volume(0, centre[0], centre[1], centre[2], radius);
}

// Position, normal and one texture coordinate pair.
ZephTest::MdbContent::Mesh BodyMesh(const ModelSource& source, const Mesh& mesh)
{
    ZephTest::MdbContent::Mesh written;
    written.fvf = 0x112;
    // The vertices are copied byte for byte, so the file's vertex layout is the Vertex struct's
    // layout in memory.
    written.vertexSize = sizeof(Vertex);
    written.vertexCount = uint32_t(mesh.vertices.size());
    written.vertices.assign(reinterpret_cast<const char*>(mesh.vertices.data()), mesh.vertices.size() * sizeof(Vertex));
    // Each draw call is recorded from vertex 0 over the mesh's whole vertex count, so the indices
    // go in unchanged, unlike the rebased glTF ones.
    written.indices = mesh.indices;
    // Indices count from the mesh's first vertex.
    for (const DrawCall& call : mesh.drawCalls)
        written.drawCalls.push_back(
            {0, int32_t(mesh.vertices.size()), int32_t(call.startIndex), int32_t(call.primitiveCount), call.texture});
    written.skinned = mesh.skinned;
    // One record per influence, with four weights and four bone indices each.
    for (const Influence& influence : mesh.influences)
    {
        ZephTest::MdbContent::Influence slots;
        std::copy(influence.weight, influence.weight + 4, slots.weights.begin());
        std::copy(influence.bone, influence.bone + 4, slots.bones.begin());
        written.influences.push_back(slots);
    }
    // Only skinned meshes get bind transforms: one per bone, translating by the negated bone
    // position.
    if (mesh.skinned)
        for (const Bone& bone : source.bones)
            written.bindTransforms.push_back(Translation(-bone.position.x, -bone.position.y, -bone.position.z));
    return written;
}

std::string BodyBytes(const ModelSource& source)
{
    ZephTest::MdbContent body;
    body.major = source.major;
    body.minor = source.minor;
    // Hot point names and records go into parallel vectors in the same order.
    for (const HotPoint& hotPoint : source.hotPoints)
    {
        body.hotPointNames.push_back(hotPoint.name);
        body.hotPoints.push_back({hotPoint.bone, Translation(hotPoint.offset.x, hotPoint.offset.y, hotPoint.offset.z)});
    }
    for (const Bone& bone : source.bones)
    {
        body.boneNames.push_back(bone.name);
        body.hierarchy.push_back({bone.parent, 0});
    }
    body.boneCount = int32_t(source.bones.size());
    body.volume = BoundingSphere(source);
    for (const Mesh& mesh : source.meshes)
        body.meshes.push_back(BodyMesh(source, mesh));
    // A shading records its texture count beside the texture names.
    for (const Shading& shading : source.shadings)
        body.shadings.push_back({shading.name, uint32_t(shading.textures.size()), shading.textures});
    for (const TextureAnimation& animation : source.textureAnimations)
    {
        ZephTest::MdbContent::TextureAnimation record;
        record.subGeometry = animation.subGeometry;
        record.looping = animation.loop;
        record.linear = animation.linear;
        record.offsets = animation.offsets;
        for (const auto& [ms, offset] : animation.keys)
            record.keys.push_back({ms, offset});
        record.animation = animation.animation;
        body.textureAnimations.push_back(record);
    }
    return ModelFileWriter::Mdb(body);
}

std::string ModelFileBytes(const ModelSource& source)
{
    // There is one body, at index 0 of list 0. Animation a uses index a both for its file in list
    // 1 and for its name in list 3, and list 2 is left unfilled.
    ZephTest::MdmContent content;
    content.bodyIndices = {0};
    content.lists[0] = {source.name + ".mdb"};
    for (size_t a = 0; a < source.animations.size(); ++a)
    {
        content.animationFileIndices.push_back(int32_t(a));
        content.animationNameIndices.push_back(int32_t(a));
        content.lists[1].push_back(AnimationFileName(source, source.animations[a]));
        content.lists[3].push_back(source.animations[a].name);
    }
    return ModelFileWriter::Mdm(content);
}

// A linear blend rounded to the nearest: a 0, b 255 and t 0.5 give 127.5, which lround makes 128.
// A t between 0 and 1 keeps the result in byte range.
uint8_t Mix(uint8_t a, uint8_t b, float t)
{
    return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t));
}
} // namespace

// Succeeds only when both the write and the flush succeed; otherwise the report is made and its
// result returned.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    return (file.write(bytes.data(), std::streamsize(bytes.size())) && file.flush()) ||
           SYS::Fail(SYS::Error, 0, "Cannot write %s", path.c_str());
}

// A model "ship" with an animation "idle" gives "ship_idle.anim"; ModelFileBytes names the same
// files.
std::string AnimationFileName(const ModelSource& source, const Animation& animation)
{
    return source.name + "_" + animation.name + ".anim";
}

bool WriteTexture(const Texture& texture, const std::string& path)
{
    DPY::Image image;
    if (!image.Create(DPY::kFormat8888, uint32_t(texture.width), uint32_t(texture.height)))
        return SYS::Fail(SYS::Error, 0, "Cannot make texture %s", texture.name.c_str());
    for (int y = 0; y < texture.height; ++y)
        for (int x = 0; x < texture.width; ++x)
        {
            // Stripes and checks are eight across; the radial blend runs from the centre to the edge.
            float t = 0;
            // Stripes alternate every eighth of the height: with a height of 64, row 10 gives 10 x
            // 8 / 64 = 1, which is odd, so t is 1. Any other pattern but checker takes the radial
            // blend, which reaches 1 at half the width from the centre and stays there beyond.
            if (texture.pattern == "stripes")
                t = float(y * 8 / texture.height % 2);
            else if (texture.pattern == "checker")
                t = float((x * 8 / texture.width + y * 8 / texture.height) % 2);
            else
                t = std::min(1.0f, std::hypot(float(x) + 0.5f - float(texture.width) * 0.5f,
                                              float(y) + 0.5f - float(texture.height) * 0.5f) /
                                       (float(texture.width) * 0.5f));
            uint8_t c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = Mix(texture.first[i], texture.second[i], t);
            // Components 0, 1 and 2 go to bits 16, 8 and 0, and component 3 goes to the top byte.
            image.SetPixel(uint32_t(x), uint32_t(y), uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | c[1] << 8 | c[2]);
        }
    return image.SavePNG(path);
}

bool WriteModelFiles(const ModelSource& source, const std::string& dataFolder)
{
    // Both folders are relative to the data folder; create_directories throws if a folder cannot
    // be made.
    const std::string files = dataFolder + "/" + source.filesFolder + "/";
    const std::string textures = dataFolder + "/" + source.texturesFolder + "/";
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(textures);
    bool written = WriteFile(files + source.name + ".mdb", BodyBytes(source)) &&
                   WriteFile(files + source.name + ".mdm", ModelFileBytes(source));
    for (const Animation& animation : source.animations)
        written = written && WriteFile(files + AnimationFileName(source, animation), AnimationBytes(source, animation));
    for (const Texture& texture : source.textures)
        written = written && WriteTexture(texture, textures + texture.name + ".png");
    return written;
}
} // namespace ModelGen
