/*
 * Reads the fixed 240-byte bounding volume records of model files and turns them into CLN volumes.
 * Decode unpacks the little-endian bytes field by field into a VolumeDesc, CreateBoundingVolume
 * builds the matching Sphere, OBox, AABox or AACylinder, and ReadBoundingVolume runs a stream read
 * through both. Create, GetDataSize and Translate build and move records, and SetOBox fills an
 * oriented box's derived radius, corners and normals.
 */
#include "math/CLN/VolumeDesc.h"

#include "core/SYS/Report.h"
#include "core/SYS/Stream.h"

#include <cstring>

namespace CLN
{
namespace
{
// Reads little-endian values one after another.
class RecordReader
{
public:
    // Keeps no bound: each read moves four bytes on, so the caller must supply enough bytes, and
    // Decode reads 236 after the header.
    explicit RecordReader(const std::uint8_t* bytes) : bytes_(bytes) {}

    std::uint32_t U32()
    {
        // Explicit shifts give the same value on any host byte order; bytes 01 00 00 00 give 1.
        const std::uint32_t value = std::uint32_t(bytes_[0]) | std::uint32_t(bytes_[1]) << 8 |
                                    std::uint32_t(bytes_[2]) << 16 | std::uint32_t(bytes_[3]) << 24;
        bytes_ += 4;
        return value;
    }
    float Float()
    {
        const std::uint32_t bits = U32();
        float value;
        // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    SPM::V3d Vector()
    {
        // Separate statements fix the read order as x, y, then z.
        const float x = Float();
        const float y = Float();
        return {x, y, Float()};
    }

private:
    const std::uint8_t* bytes_;
};
} // namespace

void VolumeDescData::SetOBox(const SPM::V3d& size, const SPM::Mtx3& orientation, const SPM::V3d& center)
{
    Orientation = orientation;
    HalfSize = size * 0.5f;
    Center = center;
    // The bounding radius is the half diagonal: size (2, 4, 4) gives HalfSize (1, 2, 2), Radius 3
    // and SquareRadius 9.
    Radius = HalfSize.Length();
    SquareRadius = Radius * Radius;
    ComputeOBoxCorners(orientation, HalfSize, center, Corners);
    ComputeOBoxFaceNormals(orientation, FaceNormals);
}

bool ComputeOBoxFaceNormals(const SPM::Mtx3& orientation, SPM::V3d (&normals)[6])
{
    normals[0] = orientation.at;
    normals[1] = -orientation.right;
    normals[2] = -orientation.up;
    normals[3] = orientation.right;
    normals[4] = orientation.up;
    normals[5] = -orientation.at;
    return true;
}

std::uint16_t VolumeDesc::GetDataSize(int type)
{
    static const std::uint16_t kSizes[4] = {20, 236, 32, 28};
    // Any type outside 0 to 3 gives 0; type 1, the oriented box, uses all 236 data bytes.
    return type >= 0 && type <= 3 ? kSizes[type] : 0;
}

std::optional<VolumeDesc> VolumeDesc::Create(int type)
{
    if (type < 0 || type > 3)
        return std::nullopt;
    VolumeDesc record;
    record.Type = std::uint8_t(type);
    record.DataSize = GetDataSize(type);
    return record;
}

// Writes only the fields the source's type uses; the rest of destination.Data keeps what it held.
void VolumeDesc::Translate(const VolumeDesc& source, const SPM::V3d& offset, VolumeDesc& destination)
{
    destination.Type = source.Type;
    destination.Padding = source.Padding;
    destination.DataSize = source.DataSize;
    VolumeDescData& to = destination.Data;
    const VolumeDescData& from = source.Data;
    to.Center = from.Center + offset;
    to.Radius = from.Radius;
    to.SquareRadius = from.SquareRadius;
    switch (source.Type)
    {
    case kOBox:
        to.HalfSize = from.HalfSize;
        to.Orientation = from.Orientation;
        for (int i = 0; i < 6; ++i)
            to.FaceNormals[i] = from.FaceNormals[i];
        // Corners are positions and move with the offset, while FaceNormals and Orientation are
        // directions and are copied unchanged.
        for (int i = 0; i < 8; ++i)
            to.Corners[i] = from.Corners[i] + offset;
        break;
    case kAABox:
        to.HalfSize = from.HalfSize;
        break;
    case kAACylinder:
        // A cylinder uses only x and y of HalfSize, so destination's z stays as it was.
        to.HalfSize.x = from.HalfSize.x;
        to.HalfSize.y = from.HalfSize.y;
        break;
    default:
        break;
    }
}

VolumeDesc VolumeDesc::Decode(const std::uint8_t (&bytes)[kFileSize])
{
    VolumeDesc record;
    record.Type = bytes[0];
    record.Padding = bytes[1];
    // All 236 data bytes are decoded whatever Type and DataSize say, so fields a type does not use
    // come back exactly as stored.
    record.DataSize = std::uint16_t(bytes[2] | bytes[3] << 8);
    RecordReader reader(bytes + kHeaderSize);
    VolumeDescData& data = record.Data;
    data.Center = reader.Vector();
    data.Radius = reader.Float();
    data.SquareRadius = reader.Float();
    data.HalfSize = reader.Vector();
    for (SPM::V3d& corner : data.Corners)
        corner = reader.Vector();
    data.Orientation.right = reader.Vector();
    data.Orientation.up = reader.Vector();
    data.Orientation.at = reader.Vector();
    for (SPM::V3d& normal : data.FaceNormals)
        normal = reader.Vector();
    return record;
}

Volume_ABC* CreateBoundingVolume(const VolumeDesc& source)
{
    // Type is unsigned, so this one check rejects every code other than 0 to 3.
    if (source.Type > VolumeDesc::kAACylinder)
        return nullptr;
    const VolumeDescData& data = source.Data;
    switch (source.Type)
    {
    case VolumeDesc::kSphere:
        return new Sphere(data.Center, data.Radius);
    case VolumeDesc::kOBox:
    {
        OBox* box = new OBox;
        // Set takes full sizes, so the stored half sizes are doubled: HalfSize (1, 2, 3) becomes
        // (2, 4, 6).
        box->Set(data.Orientation, data.HalfSize * 2.0f, data.Center);
        return box;
    }
    case VolumeDesc::kAABox:
    {
        AABox* box = new AABox;
        box->Set(data.HalfSize * 2.0f, data.Center);
        return box;
    }
    // After the range check only kAACylinder gets here; the half height in HalfSize.x is doubled
    // and the radius in HalfSize.y is passed as it is.
    default:
    {
        AACylinder* cylinder = new AACylinder;
        cylinder->Set(data.Center, 2.0f * data.HalfSize.x, data.HalfSize.y);
        return cylinder;
    }
    }
}

// On success the caller owns the new volume; an earlier pointer held in volume is overwritten, not
// freed.
bool ReadBoundingVolume(SYS_Stream_ABC& stream, Volume_ABC*& volume)
{
    std::uint8_t record[VolumeDesc::kFileSize];
    if (stream.Read(record, sizeof record) != sizeof record)
    {
        SYS::Report(SYS::Error, 0, "CLN: bounding volume record cut short");
        return false;
    }
    Volume_ABC* created = CreateBoundingVolume(VolumeDesc::Decode(record));
    if (!created)
    {
        SYS::Report(SYS::Error, 0, "CLN: unknown bounding volume type %d", int(record[0]));
        return false;
    }
    volume = created;
    return true;
}
} // namespace CLN
