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

// Each type's place in the dispatch order.
namespace DispatchOrder
{
#define CLN_ORDER_OF(Type) Type,
enum Index : int
{
    CLN_GEOMETRIC_TYPES(CLN_ORDER_OF)
};
#undef CLN_ORDER_OF
} // namespace DispatchOrder

// The pairs of two different types with the first earlier in the dispatch order.
// clang-format off
#define CLN_ORDERED_PAIRS(X)                                                                                           \
    X(Segment, Triangle) X(Segment, Sphere) X(Segment, AABox) X(Segment, OBox) X(Segment, AACylinder)                  \
        X(Segment, Frustum) X(Segment, Capsule)                                                                        \
    X(Triangle, Sphere) X(Triangle, AABox) X(Triangle, OBox) X(Triangle, AACylinder) X(Triangle, Frustum)              \
        X(Triangle, Capsule)                                                                                           \
    X(Sphere, AABox) X(Sphere, OBox) X(Sphere, AACylinder) X(Sphere, Frustum) X(Sphere, Capsule)                       \
    X(AABox, OBox) X(AABox, AACylinder) X(AABox, Frustum) X(AABox, Capsule)                                            \
    X(OBox, AACylinder) X(OBox, Frustum) X(OBox, Capsule)                                                              \
    X(AACylinder, Frustum) X(AACylinder, Capsule)                                                                      \
    X(Frustum, Capsule)
// clang-format on

// One routine serves both orders of a pair. A working visitor implements a pair with its
// first type no later in the dispatch order than its second; the reversed pair calls that
// visit with the arguments swapped, then ReverseResult turns an order-dependent answer
// round, once and only here (as Bullet's swapped collision algorithms do). The reversed
// visits are final, so no visitor can carry a mirror of its own.
// A pair a visitor does not implement calls UnknownPair in either order.
class SymmetricPairVisitor : public GeometricPairVisitor_ABC
{
public:
#define CLN_DEFINE_EMPTY_VISIT(First, Second)                                                                          \
    void Visit##First##Second(const First&, const Second&) override                                                    \
    {                                                                                                                  \
        UnknownPair();                                                                                                 \
    }
#define CLN_DEFINE_EMPTY_SAME_TYPE_VISIT(Type) CLN_DEFINE_EMPTY_VISIT(Type, Type)
    CLN_GEOMETRIC_TYPES(CLN_DEFINE_EMPTY_SAME_TYPE_VISIT)
    CLN_ORDERED_PAIRS(CLN_DEFINE_EMPTY_VISIT)
#undef CLN_DEFINE_EMPTY_SAME_TYPE_VISIT
#undef CLN_DEFINE_EMPTY_VISIT

#define CLN_DEFINE_SWAPPED_VISIT(First, Second)                                                                        \
    static_assert(DispatchOrder::First < DispatchOrder::Second, "pairs are listed in dispatch order");                 \
    void Visit##Second##First(const Second& second, const First& first) final                                          \
    {                                                                                                                  \
        Visit##First##Second(first, second);                                                                           \
        ReverseResult();                                                                                               \
    }
    CLN_ORDERED_PAIRS(CLN_DEFINE_SWAPPED_VISIT)
#undef CLN_DEFINE_SWAPPED_VISIT

protected:
    // By default a pair the visitor does not know leaves its result as it was.
    virtual void UnknownPair() {}
    // Called after every visit of a reversed pair; results that depend on the order
    // (a contact's normal) are turned round here.
    virtual void ReverseResult() {}
};
} // namespace CLN
