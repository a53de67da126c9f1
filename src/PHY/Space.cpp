/*
 * Wraps ODE spaces. Each constructor takes a new ODE space, turns its clean-up off and stores this
 * object as the space's user data, so FromOde can map an ODE space id back to its wrapper. Collide
 * and CollideGeom pass collisionData_ to NearCallback for each pair ODE finds.
 */
#include "PHY/Space.h"

#include "PHY/Collision.h"
#include "PHY/Geoms/Geom.h"

namespace PHY
{
namespace
{
dSpaceID CreateQuadTree(const SPM::V3d& centre, const SPM::V3d& extents, int depth)
{
    // ODE's vector type has a fourth component, padded with zero.
    const dVector3 c = {centre.x, centre.y, centre.z, 0.0};
    const dVector3 e = {extents.x, extents.y, extents.z, 0.0};
    return dQuadTreeSpaceCreate(nullptr, c, e, depth);
}
} // namespace

Space::Space() : Space(dSimpleSpaceCreate(nullptr)) {}

Space::Space(dSpaceID id) : id_(id)
{
    dSpaceSetCleanup(id_, 0);
    // An ODE space is also a geom, so the geom's user data holds the back pointer that FromOde
    // reads.
    dGeomSetData(reinterpret_cast<dGeomID>(id_), this);
}

Space::~Space()
{
    dSpaceDestroy(id_);
}

void Space::Add(Geoms::Geom& geom)
{
    dSpaceAdd(id_, geom.GetOdeGeom());
}

void Space::Remove(Geoms::Geom& geom)
{
    dSpaceRemove(id_, geom.GetOdeGeom());
}

void Space::Collide()
{
    if (collisionData_)
        dSpaceCollide(id_, collisionData_, &NearCallback);
}

void Space::CollideGeom(Geoms::Geom& geom)
{
    dSpaceCollide2(geom.GetOdeGeom(), reinterpret_cast<dGeomID>(id_), collisionData_, &NearCallback);
}

Space* Space::FromOde(dSpaceID id)
{
    return static_cast<Space*>(dGeomGetData(reinterpret_cast<dGeomID>(id)));
}

// The ODE space is created as a child of the parent's.
HashSpace::HashSpace(Space& parent) : Space(dHashSpaceCreate(parent.GetId())) {}

QuadTreeSpace::QuadTreeSpace(const SPM::V3d& centre, const SPM::V3d& extents, int depth)
    : Space(CreateQuadTree(centre, extents, depth))
{
}
} // namespace PHY
