/*
 * Tests hull faces four at a time against boxes and points, loading each coordinate array in
 * groups of four through Lanes. Add, RemoveIf and the sets that KeepersOfBox fills keep the last
 * group complete with padding faces that keep nothing, so every loop may load four lanes past the
 * last real face. KeepersOfBox narrows a set to the faces that can matter for a box; FirstKeeper
 * and Below then answer for single points, over all faces or over those narrowed ones.
 */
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
    // Only the numbers go; the coordinate arrays keep their length as storage, and with no faces
    // there is no group to pad.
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
    // Four spare slots take the padding after the last face, and doubling spares repeated Add
    // calls a resize each time: count 5 needs 9 slots and gets 18.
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
    // A face at a multiple of four opens a group whose other three lanes hold stale values; at any
    // other position it overwrites a lane padded when its group was opened.
    if (at % 4 == 0)
        Pad();
}

void HullPlaneSet::CopyFrom(const HullPlaneSet& other, std::size_t i)
{
    // Writes without Reserve: the caller must have made room, as KeepersOfBox does for the whole
    // source set.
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

namespace
{
// Which of four faces keep the corner of a box farthest along their normals.
class BoxKeepers
{
public:
    BoxKeepers(const SPM::V3d& min, const SPM::V3d& max, float margin)
        : floor_(Splat(-margin)), minX_(Splat(min.x)), minY_(Splat(min.y)), minZ_(Splat(min.z)),
          maxX_(Splat(max.x)), maxY_(Splat(max.y)), maxZ_(Splat(max.z))
    {
    }
    unsigned Of(Float4 x, Float4 y, Float4 z, Float4 offset) const
    {
        const Float4 zero = Splat(0.0f);
        // The box corner with the largest n·p takes the maximum on each axis where the normal's
        // component is zero or more, else the minimum; if even that corner is more than the margin
        // below, so is every point of the box.
        const Float4 cornerX = x >= zero ? maxX_ : minX_;
        const Float4 cornerY = y >= zero ? maxY_ : minY_;
        const Float4 cornerZ = z >= zero ? maxZ_ : minZ_;
        return Bits(((x * cornerX + y * cornerY) + z * cornerZ) + offset >= floor_);
    }

private:
    Float4 floor_, minX_, minY_, minZ_, maxX_, maxY_, maxZ_;
};
} // namespace

void HullPlaneSet::KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, HullPlaneSet& kept) const
{
    kept.Clear();
    kept.Reserve(ids_.size());
    const BoxKeepers keepers(min, max, margin);
    for (std::size_t i = 0; i < ids_.size(); i += 4)
        for (unsigned bits = keepers.Of(Load(&x_[i]), Load(&y_[i]), Load(&z_[i]), Load(&offset_[i])); bits != 0;
             bits &= bits - 1)
            kept.CopyFrom(*this, i + std::size_t(__builtin_ctz(bits)));
    kept.Pad();
}

void HullPlaneSet::KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, std::vector<Quad>& kept) const
{
    kept.clear();
    const BoxKeepers keepers(min, max, margin);
    for (std::size_t i = 0; i < ids_.size(); i += 4)
        if (const unsigned bits = keepers.Of(Load(&x_[i]), Load(&y_[i]), Load(&z_[i]), Load(&offset_[i])))
            kept.push_back({unsigned(i), bits});
}

unsigned HullPlaneSet::KeepersOfPoint(std::size_t i, const SPM::V3d& p, float margin) const
{
    const Float4 distance =
        ((Load(&x_[i]) * Splat(p.x) + Load(&y_[i]) * Splat(p.y)) + Load(&z_[i]) * Splat(p.z)) + Load(&offset_[i]);
    return Bits(distance >= Splat(-margin));
}

int HullPlaneSet::FirstKeeper(const SPM::V3d& p, float margin) const
{
    for (std::size_t i = 0; i < ids_.size(); i += 4)
        if (const unsigned bits = KeepersOfPoint(i, p, margin))
            return ids_[i + std::size_t(__builtin_ctz(bits))];
    return -1;
}

int HullPlaneSet::FirstKeeper(const SPM::V3d& p, float margin, const std::vector<Quad>& quads) const
{
    for (const Quad& quad : quads)
        if (const unsigned bits = KeepersOfPoint(quad.First, p, margin) & quad.Faces)
            return ids_[quad.First + __builtin_ctz(bits)];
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
