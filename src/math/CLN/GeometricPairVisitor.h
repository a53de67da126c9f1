#pragma once

#include "math/CLN/GeometricObject.h"

namespace CLN
{
// One visit per ordered pair of shape types, in the order of the type list
// (first type major): the visit of (i, j) is the (8i + j + 1)-th virtual.
class GeometricPairVisitor_ABC
{
public:
    virtual ~GeometricPairVisitor_ABC() = default;

#define CLN_DECLARE_VISIT(First, Second)                                                                               \
    virtual void Visit##First##Second(const First& first, const Second& second) = 0;
#define CLN_DECLARE_VISITS_OF(First)                                                                                   \
    CLN_DECLARE_VISIT(First, Segment)                                                                                  \
    CLN_DECLARE_VISIT(First, Triangle)                                                                                 \
    CLN_DECLARE_VISIT(First, Sphere)                                                                                   \
    CLN_DECLARE_VISIT(First, AABox)                                                                                    \
    CLN_DECLARE_VISIT(First, OBox)                                                                                     \
    CLN_DECLARE_VISIT(First, AACylinder)                                                                               \
    CLN_DECLARE_VISIT(First, Frustum)                                                                                  \
    CLN_DECLARE_VISIT(First, Capsule)
    CLN_GEOMETRIC_TYPES(CLN_DECLARE_VISITS_OF)
#undef CLN_DECLARE_VISITS_OF
#undef CLN_DECLARE_VISIT
};

// Every visit does nothing, so a working visitor implements only the pairs it knows
// and an unknown pair leaves its result as it was.
class GeometricPairAssertVisitor : public GeometricPairVisitor_ABC
{
public:
#define CLN_DEFINE_EMPTY_VISIT(First, Second)                                                                          \
    void Visit##First##Second(const First&, const Second&) override {}
#define CLN_DEFINE_EMPTY_VISITS_OF(First)                                                                              \
    CLN_DEFINE_EMPTY_VISIT(First, Segment)                                                                             \
    CLN_DEFINE_EMPTY_VISIT(First, Triangle)                                                                            \
    CLN_DEFINE_EMPTY_VISIT(First, Sphere)                                                                              \
    CLN_DEFINE_EMPTY_VISIT(First, AABox)                                                                               \
    CLN_DEFINE_EMPTY_VISIT(First, OBox)                                                                                \
    CLN_DEFINE_EMPTY_VISIT(First, AACylinder)                                                                          \
    CLN_DEFINE_EMPTY_VISIT(First, Frustum)                                                                             \
    CLN_DEFINE_EMPTY_VISIT(First, Capsule)
    CLN_GEOMETRIC_TYPES(CLN_DEFINE_EMPTY_VISITS_OF)
#undef CLN_DEFINE_EMPTY_VISITS_OF
#undef CLN_DEFINE_EMPTY_VISIT
};
} // namespace CLN
