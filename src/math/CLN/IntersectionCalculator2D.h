#pragma once

#include "math/CLN/Shapes2D.h"

#include <cstdint>

namespace CLN
{
struct Contact2D
{
    SPM::V2d Position;
    SPM::V2d Normal;
    float Depth = 0.0f;
};

// The points where a 2D segment crosses another shape (up to two), and the overlap of two
// circles. Only the first PointCount contacts mean anything; segment pairs set positions only.
class IntersectionCalculator2D : public Symmetric2DPairVisitor
{
public:
    void VisitSegment2DSegment2D(const Segment2D& first, const Segment2D& second) override;
    void VisitSegment2DCircle(const Segment2D& segment, const Circle& circle) override;
    void VisitSegment2DAARect(const Segment2D& segment, const AARect& rect) override;
    void VisitSegment2DORect(const Segment2D& segment, const ORect& rect) override;
    void VisitCircleCircle(const Circle& first, const Circle& second) override;

    std::uint32_t PointCount = 0;
    Contact2D Contacts[2];

private:
    void AddPoint(const Segment2D& segment, float t);
};
} // namespace CLN
