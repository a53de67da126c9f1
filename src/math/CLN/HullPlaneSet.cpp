#include "math/CLN/HullPlaneSet.h"

#include "math/CLN/Lanes.h"

#include <limits>

namespace CLN
{

using Lanes::Bits;
using Lanes::Float4;
using Lanes::Load;
using Lanes::Splat;

void HullPlaneSet::Clear()
{
    ids_.clear();
}

void HullPlaneSet::Set(std::size_t at, const SolidPlane& plane, const SPM::V3d& corner)
{
    x_[at] = plane.Normal.x;
    y_[at] = plane.Normal.y;
    z_[at] = plane.Normal.z;
    offset_[at] = plane.Offset;
    cornerX_[at] = corner.x;
    cornerY_[at] = corner.y;
    cornerZ_[at] = corner.z;
}

void HullPlaneSet::Move(std::size_t from, std::size_t to)
{
    for (auto* v : {&x_, &y_, &z_, &offset_, &cornerX_, &cornerY_, &cornerZ_})
        (*v)[to] = (*v)[from];
    ids_[to] = ids_[from];
}

void HullPlaneSet::Pad()
{
    // A zero normal, so that nothing is above it, and an offset that keeps nothing.
    for (std::size_t k = ids_.size(); k % 4 != 0; ++k)
        Set(k, {{0.0f, 0.0f, 0.0f}, -std::numeric_limits<float>::infinity()}, {0.0f, 0.0f, 0.0f});
}

void HullPlaneSet::Reserve(std::size_t count)
{
    if (x_.size() < count + 4)
        for (auto* v : {&x_, &y_, &z_, &offset_, &cornerX_, &cornerY_, &cornerZ_})
            v->resize(2 * (count + 4));
}

void HullPlaneSet::Add(const SolidPlane& plane, const SPM::V3d& corner, int id)
{
    const std::size_t at = ids_.size();
    Reserve(at + 1);
    Set(at, plane, corner);
    ids_.push_back(id);
    if (at % 4 == 0)
        Pad();
}

void HullPlaneSet::CopyFrom(const HullPlaneSet& other, std::size_t i)
{
    const std::size_t at = ids_.size();
    x_[at] = other.x_[i];
    y_[at] = other.y_[i];
    z_[at] = other.z_[i];
    offset_[at] = other.offset_[i];
    cornerX_[at] = other.cornerX_[i];
    cornerY_[at] = other.cornerY_[i];
    cornerZ_[at] = other.cornerZ_[i];
    ids_.push_back(other.ids_[i]);
}

void HullPlaneSet::KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, HullPlaneSet& kept) const
{
    kept.Clear();
    kept.Reserve(ids_.size());
    const Float4 zero = Splat(0.0f), floor = Splat(-margin);
    const Float4 minX = Splat(min.x), minY = Splat(min.y), minZ = Splat(min.z);
    const Float4 maxX = Splat(max.x), maxY = Splat(max.y), maxZ = Splat(max.z);
    for (std::size_t i = 0; i < ids_.size(); i += 4)
    {
        const Float4 x = Load(&x_[i]), y = Load(&y_[i]), z = Load(&z_[i]);
        const Float4 cornerX = x >= zero ? maxX : minX;
        const Float4 cornerY = y >= zero ? maxY : minY;
        const Float4 cornerZ = z >= zero ? maxZ : minZ;
        const Float4 distance = ((x * cornerX + y * cornerY) + z * cornerZ) + Load(&offset_[i]);
        for (unsigned bits = Bits(distance >= floor); bits != 0; bits &= bits - 1)
            kept.CopyFrom(*this, i + std::size_t(__builtin_ctz(bits)));
    }
    kept.Pad();
}

int HullPlaneSet::FirstKeeper(const SPM::V3d& p, float margin) const
{
    const Float4 px = Splat(p.x), py = Splat(p.y), pz = Splat(p.z), floor = Splat(-margin);
    for (std::size_t i = 0; i < ids_.size(); i += 4)
    {
        const Float4 distance =
            ((Load(&x_[i]) * px + Load(&y_[i]) * py) + Load(&z_[i]) * pz) + Load(&offset_[i]);
        if (const unsigned bits = Bits(distance >= floor))
            return ids_[i + std::size_t(__builtin_ctz(bits))];
    }
    return -1;
}

void HullPlaneSet::Below(const SPM::V3d& p, float epsilon, std::vector<int>& positions) const
{
    positions.clear();
    const Float4 px = Splat(p.x), py = Splat(p.y), pz = Splat(p.z), floor = Splat(epsilon);
    for (std::size_t i = 0; i < ids_.size(); i += 4)
    {
        const Float4 rise = (Load(&x_[i]) * (px - Load(&cornerX_[i])) + Load(&y_[i]) * (py - Load(&cornerY_[i]))) +
                            Load(&z_[i]) * (pz - Load(&cornerZ_[i]));
        for (unsigned bits = Bits(rise > floor); bits != 0; bits &= bits - 1)
            positions.push_back(int(i) + __builtin_ctz(bits));
    }
}

} // namespace CLN
