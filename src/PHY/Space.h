#pragma once

#include "math/SPM/V3d.h"

#include <ode/ode.h>

namespace PHY
{
namespace Geoms
{
class Geom;
} // namespace Geoms

// An ODE broad phase. Clean-up is off: destroying a space never destroys its geoms,
// which are left outside any space.
class Space
{
public:
    // A plain (simple) space.
    Space();
    virtual ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    void Add(Geoms::Geom& geom);
    void Remove(Geoms::Geom& geom);
    // Every pair of the space through the near callback, when the space has collision data.
    void Collide();
    // The geom against the space's contents, with the space's collision data.
    void CollideGeom(Geoms::Geom& geom);

    dSpaceID GetId() const { return id_; }
    // The pointer the near callback receives: the contact group for the manager's spaces.
    void* GetCollisionData() const { return collisionData_; }
    void SetCollisionData(void* data) { collisionData_ = data; }

    static Space* FromOde(dSpaceID id);

protected:
    explicit Space(dSpaceID id);

private:
    dSpaceID id_;
    void* collisionData_ = nullptr;
};

// A hash space inside a parent space: an element's own space.
class HashSpace : public Space
{
public:
    explicit HashSpace(Space& parent);
};

// A quadtree space at the top level; the caller checks the depth and extents first.
class QuadTreeSpace : public Space
{
public:
    QuadTreeSpace(const SPM::V3d& centre, const SPM::V3d& extents, int depth);
};
} // namespace PHY
