#pragma once

#include "support/AnimFileWriter.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ZephTest
{
// A ".mdm" file: the version, the header of counts and list indices, the five name lists.
struct MdmContent
{
    uint16_t major = 1;
    uint16_t minor = 1;
    std::vector<int32_t> bodyIndices;
    std::vector<int32_t> animationFileIndices;
    std::vector<int32_t> animationNameIndices;
    std::vector<std::string> lists[5];
    // Lists written; fewer than five make a short file.
    int listCount = 5;
};

// A body file (".mdb"): every chunk a body can hold, written in the order a body needs them
// (names before the header, the header before meshes and hierarchy). Counts written are those
// of the vectors; tests wanting hostile counts patch the bytes or compose chunks themselves.
struct MdbContent
{
    // Rows right, up, at, then the position: 12 floats.
    using Transform = std::array<float, 12>;
    static constexpr Transform kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

    struct HotPoint
    {
        // Into boneNames; -1 for none.
        int32_t bone = -1;
        Transform matrix = kIdentity;
    };
    // One "MHSR": a draw range over the mesh and the shader it is drawn with.
    struct DrawCall
    {
        int32_t baseVertex = 0;
        int32_t vertexCount = 0;
        int32_t startIndex = 0;
        int32_t primitiveCount = 0;
        std::string shader;
    };
    // Four (weight, bone index) slots of one vertex.
    struct Influence
    {
        std::array<float, 4> weights = {1, 0, 0, 0};
        std::array<uint8_t, 4> bones = {0, 0, 0, 0};
    };
    struct Mesh
    {
        int32_t primitiveType = 4; // triangle list
        uint32_t fvf = 0x002;      // position only
        // Bytes per vertex for fvf; the capability word carries it in its high 16 bits.
        uint32_t vertexSize = 12;
        uint32_t capabilityFlags = 0;
        uint32_t vertexCount = 0;
        // vertexCount x vertexSize bytes.
        std::string vertices;
        bool indexed = true;
        std::vector<uint16_t> indices;
        std::vector<DrawCall> drawCalls;
        bool skinned = false;
        std::vector<Influence> influences;
        // Model-to-bone transforms of bones 0, 1, ...
        std::vector<Transform> bindTransforms;
    };
    // One bone of "SKEL", in skeleton order.
    struct BoneLink
    {
        int32_t parent = -1;
        int32_t extra = 0;
    };
    // One "TEXS" shading: for each sub-geometry in order a texture or shader name; the first
    // texturedCount of them are textures.
    struct Shading
    {
        std::string name;
        uint32_t texturedCount = 0;
        std::vector<std::string> names;
    };
    struct TextureAnimation
    {
        struct Key
        {
            int32_t milliseconds = 0;
            int32_t offset = 0;
        };
        int32_t subGeometry = 0;
        bool looping = false;
        bool linear = false;
        std::vector<std::pair<float, float>> offsets;
        std::vector<Key> keys;
        // The animation it belongs to ("TAN2" only).
        std::string animation;
    };

    uint16_t major = 1;
    uint16_t minor = 7;
    std::vector<std::string> hotPointNames;
    std::vector<std::string> boneNames;
    std::vector<HotPoint> hotPoints;
    // A sphere around the origin unless set (240 bytes, see Volume).
    std::string volume;
    // Bones of the header; 0 makes a body without skeleton.
    int32_t boneCount = 0;
    // "BOMH" is written when there are meshes or when this is set.
    bool writeMeshes = true;
    std::vector<Mesh> meshes;
    // "SKEL" is written when not empty; one link per header bone.
    std::vector<BoneLink> hierarchy;
    std::vector<Shading> shadings;
    std::vector<std::pair<std::string, int32_t>> effects;
    // Written as "TAN2"; textureAnimationsOld as "TXAN".
    std::vector<TextureAnimation> textureAnimations;
    std::vector<TextureAnimation> textureAnimationsOld;
};

// Model chunk files (".mdm" and ".mdb") and their pieces, in the layout of animation files' chunks;
// the pieces let tests compose bodies in other orders or cut short.
struct ModelFileWriter
{
    static std::string Version(uint16_t major, uint16_t minor, const std::string& text = "test")
    {
        std::string data;
        AnimFileWriter::Put(data, major);
        AnimFileWriter::Put(data, minor);
        AnimFileWriter::Put(data, uint32_t(text.size() + 1));
        data.append(text.c_str(), text.size() + 1);
        return AnimFileWriter::Chunk("VER.", data);
    }

    // A count, then each entry's length with its zero and its bytes.
    static std::string StringList(const std::vector<std::string>& entries)
    {
        std::string data;
        AnimFileWriter::Put(data, int32_t(entries.size()));
        for (const std::string& entry : entries)
        {
            AnimFileWriter::Put(data, int32_t(entry.size() + 1));
            data.append(entry.c_str(), entry.size() + 1);
        }
        return data;
    }

    // Text in a zero-padded field of that size.
    static std::string Fixed(const std::string& text, size_t size)
    {
        std::string field = text.substr(0, size);
        field.resize(size, '\0');
        return field;
    }

    static std::string Mdm(const MdmContent& content)
    {
        std::string header;
        AnimFileWriter::Put(header, int32_t(content.bodyIndices.size()));
        AnimFileWriter::Put(header, int32_t(content.animationFileIndices.size()));
        header.append(128, '\0');
        for (const auto* indices : {&content.animationFileIndices, &content.animationNameIndices, &content.bodyIndices})
            for (int32_t index : *indices)
                AnimFileWriter::Put(header, index);
        std::string file = Version(content.major, content.minor) + AnimFileWriter::Chunk("HEAD", header);
        for (int list = 0; list < content.listCount; ++list)
            file += AnimFileWriter::Chunk("LIST", StringList(content.lists[list]));
        return file;
    }

    // "MBFX" data.
    static std::string Effects(const std::vector<std::pair<std::string, int32_t>>& effects)
    {
        std::string data;
        AnimFileWriter::Put(data, uint32_t(effects.size()));
        for (const auto& [name, value] : effects)
        {
            data += Fixed(name, 260);
            AnimFileWriter::Put(data, value);
        }
        return data;
    }

    // 240 bytes: a bounding volume record of that type (0 sphere, 1 oriented box, 2 box,
    // 3 cylinder), its centre and radius; the rest zero.
    static std::string Volume(uint8_t type, float x, float y, float z, float radius)
    {
        std::string record(4, '\0');
        record[0] = char(type);
        for (float value : {x, y, z, radius, radius * radius})
            AnimFileWriter::Put(record, value);
        record.resize(240, '\0');
        return record;
    }

    static std::string Mdb(const MdbContent& body)
    {
        using W = AnimFileWriter;
        std::string file = Version(body.major, body.minor);
        if (!body.hotPointNames.empty())
            file += W::Chunk("HOTN", StringList(body.hotPointNames)) + W::Chunk("HVDI", StringList({}));
        if (!body.boneNames.empty())
            file += W::Chunk("BONN", StringList(body.boneNames));
        file += W::Chunk("MDLB", BodyHeader(body));
        if (body.writeMeshes || !body.meshes.empty())
            file += W::Chunk("BOMH", Meshes(body));
        if (!body.hierarchy.empty())
            file += W::Chunk("SKEL", Hierarchy(body.hierarchy));
        if (!body.shadings.empty())
            file += W::Chunk("TEXS", Shadings(body));
        if (!body.effects.empty())
            file += W::Chunk("MBFX", Effects(body.effects));
        if (!body.textureAnimationsOld.empty())
            file += W::Chunk("TXAN", TextureAnimations(body.textureAnimationsOld, false));
        if (!body.textureAnimations.empty())
            file += W::Chunk("TAN2", TextureAnimations(body.textureAnimations, true));
        return file;
    }

    // "MDLB" data: unused bytes, the volume, the hot points, an empty table and the bone count.
    static std::string BodyHeader(const MdbContent& body)
    {
        std::string data;
        AnimFileWriter::Put(data, uint32_t(0));
        AnimFileWriter::Put(data, int32_t(3));
        data.append("abc", 3);
        data += body.volume.empty() ? Volume(0, 0, 0, 0, 1) : Fixed(body.volume, 240);
        AnimFileWriter::Put(data, int32_t(body.hotPoints.size()));
        for (const MdbContent::HotPoint& hotPoint : body.hotPoints)
        {
            AnimFileWriter::Put(data, uint32_t(0));
            AnimFileWriter::Put(data, hotPoint.bone);
            PutTransform(data, hotPoint.matrix);
        }
        AnimFileWriter::Put(data, int32_t(0));
        AnimFileWriter::Put(data, body.boneCount);
        data.append(size_t(std::max(body.boneCount, 0)) * 4, '\0');
        return data;
    }

    // "BOMH" data: the count, then per mesh its "MESH" chunk, skin flag and skin.
    static std::string Meshes(const MdbContent& body)
    {
        std::string data;
        AnimFileWriter::Put(data, uint32_t(body.meshes.size()));
        const bool extraBytes = body.major > 1 || (body.major == 1 && body.minor >= 6);
        for (const MdbContent::Mesh& mesh : body.meshes)
        {
            data += Mesh(mesh);
            AnimFileWriter::Put(data, uint32_t(mesh.skinned ? 1 : 0));
            if (extraBytes)
                AnimFileWriter::Put(data, uint32_t(0));
            if (!mesh.skinned)
                continue;
            AnimFileWriter::Put(data, uint32_t(mesh.influences.size()));
            for (const MdbContent::Influence& influence : mesh.influences)
                for (int slot = 0; slot < 4; ++slot)
                {
                    AnimFileWriter::Put(data, influence.weights[slot]);
                    AnimFileWriter::Put(data, influence.bones[slot]);
                }
            AnimFileWriter::Put(data, uint32_t(mesh.bindTransforms.size()));
            for (const MdbContent::Transform& transform : mesh.bindTransforms)
                PutTransform(data, transform);
        }
        return data;
    }

    // The display's mesh chunk: "MESH" holding "VTBF", "IDBF" when indexed and one "MHSR" per
    // draw call.
    static std::string Mesh(const MdbContent::Mesh& mesh)
    {
        using W = AnimFileWriter;
        std::string data;
        W::Put(data, mesh.primitiveType);
        W::Put(data, uint32_t(mesh.drawCalls.size()));
        W::Put(data, uint32_t(mesh.indexed ? 1 : 0));
        std::string vertices;
        W::Put(vertices, mesh.vertexCount);
        W::Put(vertices, mesh.fvf);
        W::Put(vertices, mesh.vertexSize << 16 | (mesh.capabilityFlags & 0xFFFF));
        vertices += mesh.vertices;
        data += W::Chunk("VTBF", vertices);
        if (mesh.indexed)
        {
            std::string indices;
            W::Put(indices, uint32_t(mesh.indices.size()));
            for (uint16_t index : mesh.indices)
                W::Put(indices, index);
            data += W::Chunk("IDBF", indices);
        }
        for (const MdbContent::DrawCall& drawCall : mesh.drawCalls)
        {
            std::string range;
            for (int32_t value :
                 {drawCall.baseVertex, drawCall.vertexCount, drawCall.startIndex, drawCall.primitiveCount})
                W::Put(range, value);
            W::Put(range, uint32_t(drawCall.shader.size() + 1));
            range.append(drawCall.shader.c_str(), drawCall.shader.size() + 1);
            data += W::Chunk("MHSR", range);
        }
        return W::Chunk("MESH", data);
    }

    // "SKEL" data: the count, each bone's parent and extra value, then an unused transform.
    static std::string Hierarchy(const std::vector<MdbContent::BoneLink>& bones)
    {
        std::string data;
        AnimFileWriter::Put(data, uint32_t(bones.size()));
        for (const MdbContent::BoneLink& bone : bones)
        {
            AnimFileWriter::Put(data, bone.parent);
            AnimFileWriter::Put(data, bone.extra);
        }
        PutTransform(data, MdbContent::kIdentity);
        return data;
    }

    // "TEXS" data; shading names only from version 1.7 on.
    static std::string Shadings(const MdbContent& body)
    {
        std::string data;
        AnimFileWriter::Put(data, uint32_t(body.shadings.size()));
        const bool named = body.major > 1 || (body.major == 1 && body.minor >= 7);
        for (const MdbContent::Shading& shading : body.shadings)
        {
            if (named)
                data += Fixed(shading.name, 128);
            AnimFileWriter::Put(data, shading.texturedCount);
            for (const std::string& name : shading.names)
                data += Fixed(name, 128);
        }
        return data;
    }

    // "TAN2" (named) or "TXAN" data.
    static std::string TextureAnimations(const std::vector<MdbContent::TextureAnimation>& records, bool named)
    {
        using W = AnimFileWriter;
        std::string data;
        W::Put(data, int32_t(records.size()));
        for (const MdbContent::TextureAnimation& record : records)
        {
            W::Put(data, record.subGeometry);
            W::Put(data, int32_t(record.offsets.size()));
            W::Put(data, uint16_t(record.keys.size()));
            W::Put(data, uint16_t((record.looping ? 1 : 0) | (record.linear ? 2 : 0)));
            for (const auto& [u, v] : record.offsets)
            {
                W::Put(data, u);
                W::Put(data, v);
            }
            for (const MdbContent::TextureAnimation::Key& key : record.keys)
            {
                W::Put(data, key.milliseconds);
                W::Put(data, key.offset);
                data.append(12, '\0');
            }
            if (named)
                data += Fixed(record.animation, 30);
        }
        return data;
    }

    static void PutTransform(std::string& out, const MdbContent::Transform& transform)
    {
        for (float value : transform)
            AnimFileWriter::Put(out, value);
    }
};
} // namespace ZephTest
