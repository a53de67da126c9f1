#pragma once

#include "math/SPM/V3d.h"

#include <gc/gc_cpp.h>

namespace CLN
{
class GeometricPairVisitor_ABC;
class Segment;
class Triangle;
class Sphere;
class AABox;
class OBox;
class AACylinder;
class Frustum;
class Capsule;

// The dispatch order of the pair visitors: Segment 0, Triangle 1, Sphere 2, AABox 3,
// OBox 4, AACylinder 5, Frustum 6, Capsule 7.
#define CLN_GEOMETRIC_TYPES(X) X(Segment) X(Triangle) X(Sphere) X(AABox) X(OBox) X(AACylinder) X(Frustum) X(Capsule)

// Root of every shape that takes part in the double dispatch of the pair visitors:
// a.Accept(visitor, b) calls b.AcceptWith<type of a>(visitor, a), which calls the
// visitor's visit of the exact ordered pair.
class GeometricObject_ABC
{
public:
    virtual ~GeometricObject_ABC() = default;

    virtual void Accept(GeometricPairVisitor_ABC& visitor, const GeometricObject_ABC& other) const = 0;
#define CLN_DECLARE_ACCEPT_WITH(Type)                                                                                  \
    virtual void AcceptWith##Type(GeometricPairVisitor_ABC& visitor, const Type& first) const = 0;
    CLN_GEOMETRIC_TYPES(CLN_DECLARE_ACCEPT_WITH)
#undef CLN_DECLARE_ACCEPT_WITH
};

// Volumes copied to the heap are left to the collector.
class Volume_ABC : public GeometricObject_ABC, public gc
{
public:
    virtual Volume_ABC* Clone() const = 0;
    virtual Volume_ABC* Duplicate() const = 0;
    virtual SPM::V3d GetSize() const = 0;
    virtual const SPM::V3d& GetCenter() const = 0;
    virtual const Sphere& GetBoundingSphere() const = 0;
    virtual void GetBounds(SPM::V3d& min, SPM::V3d& max) const = 0;
    virtual void Update() {}
    // Whether this volume's axis-aligned bounds lie within the other's.
    virtual bool IsInside(const Volume_ABC& other) const;
    virtual bool Contains(const SPM::V3d& point) const = 0;

    // Whether other lies inside container; the world tree fits elements into cells with it.
    static bool ContainsVolume(const Volume_ABC& container, const Volume_ABC& other);
};

// The dispatch members of a concrete shape, one line each.
#define CLN_DEFINE_ACCEPT_WITH(Type, Self)                                                                             \
    void AcceptWith##Type(GeometricPairVisitor_ABC& visitor, const Type& first) const override                         \
    {                                                                                                                  \
        visitor.Visit##Type##Self(first, *this);                                                                       \
    }
#define CLN_DEFINE_DISPATCH(Self)                                                                                      \
    void Accept(GeometricPairVisitor_ABC& visitor, const GeometricObject_ABC& other) const override                    \
    {                                                                                                                  \
        other.AcceptWith##Self(visitor, *this);                                                                        \
    }                                                                                                                  \
    CLN_DEFINE_ACCEPT_WITH(Segment, Self)                                                                              \
    CLN_DEFINE_ACCEPT_WITH(Triangle, Self)                                                                             \
    CLN_DEFINE_ACCEPT_WITH(Sphere, Self)                                                                               \
    CLN_DEFINE_ACCEPT_WITH(AABox, Self)                                                                                \
    CLN_DEFINE_ACCEPT_WITH(OBox, Self)                                                                                 \
    CLN_DEFINE_ACCEPT_WITH(AACylinder, Self)                                                                           \
    CLN_DEFINE_ACCEPT_WITH(Frustum, Self)                                                                              \
    CLN_DEFINE_ACCEPT_WITH(Capsule, Self)

// Heap copies of a concrete volume.
#define CLN_DEFINE_COPIES(Self)                                                                                        \
    Volume_ABC* Clone() const override                                                                                 \
    {                                                                                                                  \
        return new Self(*this);                                                                                        \
    }                                                                                                                  \
    Volume_ABC* Duplicate() const override                                                                             \
    {                                                                                                                  \
        Self* copy = new Self;                                                                                         \
        *copy = *this;                                                                                                 \
        return copy;                                                                                                   \
    }
} // namespace CLN
