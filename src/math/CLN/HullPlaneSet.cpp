#include "math/CLN/HullPlaneSet.h"

#include <limits>

namespace CLN
{

namespace
{
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

Float4 Load(const float* p)
{
    Float4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

Float4 Splat(float v)
{
    return Float4{v, v, v, v};
}

unsigned Bits(const Int4& mask)
{
    return unsigned(mask[0] != 0) | unsigned(mask[1] != 0) << 1 | unsigned(mask[2] != 0) << 2 |
           unsigned(mask[3] != 0) << 3;
}
} // namespace

void HullPlaneSet::Clear()
{
    ids_.clear();
}

void HullPlaneSet::Add(const SolidPlane& plane, int id)
{
    // A plane that starts a group of four comes with the padding for the rest of the group.
    const std::size_t at = ids_.size();
    if (at % 4 == 0)
    {
        if (x_.size() < at + 4)
            for (auto* v : {&x_, &y_, &z_, &offset_})
                v->resize(2 * (at + 4));
        for (std::size_t k = at + 1; k < at + 4; ++k)
        {
            x_[k] = y_[k] = z_[k] = 0.0f;
            offset_[k] = -std::numeric_limits<float>::infinity();
        }
    }
    x_[at] = plane.Normal.x;
    y_[at] = plane.Normal.y;
    z_[at] = plane.Normal.z;
    offset_[at] = plane.Offset;
    ids_.push_back(id);
}

void HullPlaneSet::KeepersOfBox(const SPM::V3d& min, const SPM::V3d& max, float margin, HullPlaneSet& kept) const
{
    kept.Clear();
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
        {
            const std::size_t k = i + std::size_t(__builtin_ctz(bits));
            kept.Add({{x_[k], y_[k], z_[k]}, offset_[k]}, ids_[k]);
        }
    }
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

} // namespace CLN
