/*
 * Double dispatch for pairs of plane shapes. a.Accept(visitor, b) calls b.AcceptWith<A>(visitor,
 * a), and that calls visitor.Visit<A><B>(a, b), so the visit sees both concrete types and its
 * first argument is always the shape Accept was called on. CLN_DEFINE_DISPATCH_2D gives each shape
 * its Accept and its five AcceptWith overrides. One macro over five first types gives the
 * visitor's 25 pure visits. Symmetric2DPairVisitor reduces these to 15 that a subclass may
 * override: five same-type pairs and ten ordered pairs, with the ten reversed pairs forwarding to
 * them.
 */
#pragma once

#include "math/SPM/V2d.h"

namespace CLN
{
// Declared ahead because the base class and the visitor take each concrete shape by reference
// before that shape is defined.
class Geometric2DPairVisitor_ABC;
class GeometricObject2D_ABC;
class Segment2D;
class Circle;
class AARect;
class ORect;

// The plane's dispatch order: Segment2D 0, a reserved index 1 that no shape has,
// Circle 2, AARect 3, ORect 4.
class GeometricObject2D_ABC
{
public:
    virtual ~GeometricObject2D_ABC() = default;

    // The receiver is the first shape of the pair; it passes itself to other, whose AcceptWith for
    // the receiver's type picks the visit.
    virtual void Accept(Geometric2DPairVisitor_ABC& visitor, const GeometricObject2D_ABC& other) const = 0;
    // Reached from first's Accept, and the receiver is the second shape: a Segment2D first with a
    // Circle receiver ends in VisitSegment2DCircle(first, circle).
    virtual void AcceptWithSegment2D(Geometric2DPairVisitor_ABC& visitor, const Segment2D& first) const = 0;
    // Segment2D, Circle, AARect and ORect never reach this from Accept, because none dispatches
    // with Self as Reserved; each still overrides it and forwards to VisitReserved<Self>.
    virtual void AcceptWithReserved(Geometric2DPairVisitor_ABC& visitor, const GeometricObject2D_ABC& first) const = 0;
    virtual void AcceptWithCircle(Geometric2DPairVisitor_ABC& visitor, const Circle& first) const = 0;
    virtual void AcceptWithAARect(Geometric2DPairVisitor_ABC& visitor, const AARect& first) const = 0;
    virtual void AcceptWithORect(Geometric2DPairVisitor_ABC& visitor, const ORect& first) const = 0;
};

// One visit per ordered pair, first type major; the reserved index takes any shape.
class Geometric2DPairVisitor_ABC
{
public:
    virtual ~Geometric2DPairVisitor_ABC() = default;

// Declares the five visits whose first argument is FirstType, one per second shape in dispatch
// order; its five expansions give all 25 ordered pairs, same-type pairs such as VisitCircleCircle
// included.
#define CLN_DECLARE_VISITS_2D(First, FirstType)                                                                        \
    virtual void Visit##First##Segment2D(const FirstType& first, const Segment2D& second) = 0;                         \
    virtual void Visit##First##Reserved(const FirstType& first, const GeometricObject2D_ABC& second) = 0;              \
    virtual void Visit##First##Circle(const FirstType& first, const Circle& second) = 0;                               \
    virtual void Visit##First##AARect(const FirstType& first, const AARect& second) = 0;                               \
    virtual void Visit##First##ORect(const FirstType& first, const ORect& second) = 0;
    CLN_DECLARE_VISITS_2D(Segment2D, Segment2D)
    CLN_DECLARE_VISITS_2D(Reserved, GeometricObject2D_ABC)
    CLN_DECLARE_VISITS_2D(Circle, Circle)
    CLN_DECLARE_VISITS_2D(AARect, AARect)
    CLN_DECLARE_VISITS_2D(ORect, ORect)
#undef CLN_DECLARE_VISITS_2D
};

// The plane's shapes as name and type, in dispatch order.
#define CLN_GEOMETRIC_TYPES_2D(X)                                                                                      \
    X(Segment2D, Segment2D) X(Reserved, GeometricObject2D_ABC) X(Circle, Circle) X(AARect, AARect) X(ORect, ORect)

// The pairs of two different shapes with the first earlier in the dispatch order.
// clang-format off
#define CLN_ORDERED_PAIRS_2D(X)                                                                                        \
    X(Segment2D, Segment2D, Reserved, GeometricObject2D_ABC) X(Segment2D, Segment2D, Circle, Circle)                   \
        X(Segment2D, Segment2D, AARect, AARect) X(Segment2D, Segment2D, ORect, ORect)                                  \
    X(Reserved, GeometricObject2D_ABC, Circle, Circle) X(Reserved, GeometricObject2D_ABC, AARect, AARect)              \
        X(Reserved, GeometricObject2D_ABC, ORect, ORect)                                                               \
    X(Circle, Circle, AARect, AARect) X(Circle, Circle, ORect, ORect)                                                  \
    X(AARect, AARect, ORect, ORect)
// clang-format on

// The plane's counterpart of SymmetricPairVisitor: a working visitor implements the pairs in
// dispatch order, and each reversed pair calls that visit with the arguments swapped. No plane
// result of two different shapes depends on their order (the crossings lie on the segment), so
// nothing is turned round. A pair not implemented does nothing.
class Symmetric2DPairVisitor : public Geometric2DPairVisitor_ABC
{
public:
// These bodies are empty and not final, so a subclass overrides only the pairs it handles and any
// other pair leaves it untouched. The reversed pairs below are final: overriding VisitAARectCircle
// does not compile, and the override must be VisitCircleAARect.
#define CLN_DEFINE_EMPTY_VISIT_2D(First, FirstType, Second, SecondType)                                                \
    void Visit##First##Second(const FirstType&, const SecondType&) override {}
// Adapts the two-argument type list to the four-argument pair macro, giving the five same-type
// visits such as VisitCircleCircle(Circle, Circle).
#define CLN_DEFINE_EMPTY_SAME_TYPE_VISIT_2D(Name, Type) CLN_DEFINE_EMPTY_VISIT_2D(Name, Type, Name, Type)
    CLN_GEOMETRIC_TYPES_2D(CLN_DEFINE_EMPTY_SAME_TYPE_VISIT_2D)
    CLN_ORDERED_PAIRS_2D(CLN_DEFINE_EMPTY_VISIT_2D)
#undef CLN_DEFINE_EMPTY_SAME_TYPE_VISIT_2D
#undef CLN_DEFINE_EMPTY_VISIT_2D

#define CLN_DEFINE_SWAPPED_VISIT_2D(First, FirstType, Second, SecondType)                                              \
    void Visit##Second##First(const SecondType& second, const FirstType& first) final                                  \
    {                                                                                                                  \
        Visit##First##Second(first, second);                                                                           \
    }
    CLN_ORDERED_PAIRS_2D(CLN_DEFINE_SWAPPED_VISIT_2D)
#undef CLN_DEFINE_SWAPPED_VISIT_2D
};

// Expanded inside each shape with its own name, so *this has the concrete type and each forwarded
// call picks the exact overload. Accept passes *this as the first shape, and each AcceptWith
// passes it as the second. Trace: an AARect's Accept with a Circle calls circle.AcceptWithAARect,
// then VisitAARectCircle(rect, circle), which Symmetric2DPairVisitor forwards to
// VisitCircleAARect(circle, rect).
#define CLN_DEFINE_DISPATCH_2D(Self)                                                                                   \
    void Accept(Geometric2DPairVisitor_ABC& visitor, const GeometricObject2D_ABC& other) const override                \
    {                                                                                                                  \
        other.AcceptWith##Self(visitor, *this);                                                                        \
    }                                                                                                                  \
    void AcceptWithSegment2D(Geometric2DPairVisitor_ABC& visitor, const Segment2D& first) const override               \
    {                                                                                                                  \
        visitor.VisitSegment2D##Self(first, *this);                                                                    \
    }                                                                                                                  \
    void AcceptWithReserved(Geometric2DPairVisitor_ABC& visitor, const GeometricObject2D_ABC& first) const override    \
    {                                                                                                                  \
        visitor.VisitReserved##Self(first, *this);                                                                     \
    }                                                                                                                  \
    void AcceptWithCircle(Geometric2DPairVisitor_ABC& visitor, const Circle& first) const override                     \
    {                                                                                                                  \
        visitor.VisitCircle##Self(first, *this);                                                                       \
    }                                                                                                                  \
    void AcceptWithAARect(Geometric2DPairVisitor_ABC& visitor, const AARect& first) const override                     \
    {                                                                                                                  \
        visitor.VisitAARect##Self(first, *this);                                                                       \
    }                                                                                                                  \
    void AcceptWithORect(Geometric2DPairVisitor_ABC& visitor, const ORect& first) const override                       \
    {                                                                                                                  \
        visitor.VisitORect##Self(first, *this);                                                                        \
    }

// A plane segment from Origin along Direction for Length; it visits as VisitSegment2D<X> when
// first and as Visit<X>Segment2D when second.
class Segment2D : public GeometricObject2D_ABC
{
public:
    Segment2D() = default;
    // Stores the three values as given, without normalising direction or checking length.
    Segment2D(const SPM::V2d& origin, const SPM::V2d& direction, float length)
        : Origin(origin), Direction(direction), Length(length)
    {
    }

    CLN_DEFINE_DISPATCH_2D(Segment2D)

    void Set(const SPM::V2d& from, const SPM::V2d& to);

    SPM::V2d Origin;
    SPM::V2d Direction;
    // Zero by default, so a default-built segment has no extent past Origin.
    float Length = 0.0f;
};

class Circle : public GeometricObject2D_ABC
{
public:
    Circle() = default;
    // Caches the squared radius, so radius 3 gives SquareRadius 9 and squared distances can be
    // compared without a square root.
    Circle(const SPM::V2d& center, float radius) : Center(center), Radius(radius), SquareRadius(radius * radius) {}

    CLN_DEFINE_DISPATCH_2D(Circle)

    SPM::V2d Center;
    float Radius = 0.0f;
    // Only the constructor writes this, so assigning Radius afterwards leaves the old square in
    // place.
    float SquareRadius = 0.0f;
};

class AARect : public GeometricObject2D_ABC
{
public:
    AARect() = default;
    // Takes the two corners as given; nothing swaps or checks them.
    AARect(const SPM::V2d& min, const SPM::V2d& max) : Min(min), Max(max) {}

    CLN_DEFINE_DISPATCH_2D(AARect)

    // In loop order: (Max.x, Max.y), (Max.x, Min.y), (Min.x, Min.y), (Min.x, Max.y).
    void GetCorners(SPM::V2d (&corners)[4]) const;

    SPM::V2d Min;
    SPM::V2d Max;
};

// Orientation rows are the rectangle's x and y axes.
class ORect : public GeometricObject2D_ABC
{
public:
    // ORect has only the implicit default constructor, so callers assign Center, HalfSize and
    // Orientation directly.
    CLN_DEFINE_DISPATCH_2D(ORect)

    SPM::V2d Center;
    // Half extents along the two Orientation rows.
    SPM::V2d HalfSize;
    SPM::V2d Orientation[2];
};
} // namespace CLN
