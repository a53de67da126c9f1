#include "model/Geometry.h"

#include "math/CLN/GeometricObject.h"

namespace MDL
{

Geometry& Geometry::operator=(const Geometry& other)
{
    if (this == &other)
        return *this;
    Key = other.Key;
    // The skeleton replaced may still be shared by postures: the collector takes it.
    Skeleton = other.Skeleton ? other.Skeleton->Clone() : nullptr;
    delete BV;
    BV = other.BV ? other.BV->Duplicate() : nullptr;
    SubGeometries.clear();
    for (const auto& [name, subGeometry] : other.SubGeometries)
        SubGeometries.emplace_back(name, subGeometry ? subGeometry->Clone() : nullptr);
    return *this;
}

void Geometry::VisitReferences(const Visitor& pre, const Visitor& post)
{
    if (Skeleton)
        Skeleton->Visit(pre, post);
    for (const auto& subGeometry : SubGeometries)
        if (subGeometry.second)
            subGeometry.second->Visit(pre, post);
}

} // namespace MDL
