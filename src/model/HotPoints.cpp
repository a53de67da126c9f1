/*
 * Looks up hot points by name with a linear scan, and merges another set in, replacing entries of
 * the same name in place.
 */
#include "model/HotPoints.h"

namespace MDL
{

int HotPoints::Find(const BoneDef& hotPoint) const
{
    for (int i = 0; i < int(hotPoints.size()); ++i)
        if (hotPoints[i].Name == hotPoint.Name)
            return i;
    return -1;
}

int HotPoints::Merge(const HotPoints& other)
{
    for (const BoneDef& hotPoint : other.hotPoints)
    {
        const int index = Find(hotPoint);
        if (index >= 0)
            hotPoints[index] = hotPoint;
        else
            hotPoints.push_back(hotPoint);
    }
    // Replaced and appended hot points are counted alike.
    return int(other.hotPoints.size());
}

} // namespace MDL
