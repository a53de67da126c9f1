#pragma once

#include "math/CLN/Volumes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class SYS_Stream_ABC;

namespace CLN
{
// The data of a volume record as model files store it, after its 4-byte header.
struct VolumeDescData
{
    // An oriented box with its corners and face normals.
    void SetOBox(const SPM::V3d& size, const SPM::Mtx3& orientation, const SPM::V3d& center);

    SPM::V3d Center;
    float Radius = 0.0f;
    float SquareRadius = 0.0f;
    // For a cylinder: x the half height, y the radius.
    SPM::V3d HalfSize;
    SPM::BoxCorners Corners = {};
    SPM::Mtx3 Orientation;
    // at, -right, -up, right, up, -at.
    SPM::V3d FaceNormals[6];
};

// A bounding volume as a fixed 240-byte little-endian record of model files.
struct VolumeDesc
{
    enum Type : std::uint8_t
    {
        kSphere = 0,
        kOBox = 1,
        kAABox = 2,
        kAACylinder = 3,
    };
    static constexpr std::size_t kFileSize = 240;
    static constexpr std::size_t kHeaderSize = 4;

    // A record with its type and data size filled in; none for an unknown type.
    static std::optional<VolumeDesc> Create(int type);
    // The data bytes a type uses after the header.
    static std::uint16_t GetDataSize(int type);
    // Copies what the source's type uses, moved by offset.
    static void Translate(const VolumeDesc& source, const SPM::V3d& offset, VolumeDesc& destination);
    // Decodes a record field by field from its little-endian bytes.
    static VolumeDesc Decode(const std::uint8_t (&bytes)[kFileSize]);

    std::uint8_t Type = kSphere;
    std::uint8_t Padding = 0;
    std::uint16_t DataSize = 0;
    VolumeDescData Data;
};

static_assert(sizeof(VolumeDescData) == 236 && sizeof(VolumeDesc) == VolumeDesc::kFileSize);
static_assert(offsetof(VolumeDesc, DataSize) == 2 && offsetof(VolumeDesc, Data) == 4);
static_assert(offsetof(VolumeDescData, Radius) == 12 && offsetof(VolumeDescData, HalfSize) == 20 &&
              offsetof(VolumeDescData, Corners) == 32 && offsetof(VolumeDescData, Orientation) == 128 &&
              offsetof(VolumeDescData, FaceNormals) == 164);

bool ComputeOBoxFaceNormals(const SPM::Mtx3& orientation, SPM::V3d (&normals)[6]);

// The volume a record describes, newly allocated; null for an unknown type.
Volume_ABC* CreateBoundingVolume(const VolumeDesc& record);

// Reads one 240-byte record and stores its new volume in volume. A short read or an
// unknown type is reported and leaves volume as it was.
bool ReadBoundingVolume(SYS_Stream_ABC& stream, Volume_ABC*& volume);
} // namespace CLN
