/*
 * Fixes the math library's conventions: row vectors multiplied on the left of matrices,
 * right-handed rotations, products applying the left factor first, and Mtx4 as a 3×3 part plus a
 * position row. It then checks pitch-yaw-roll round trips of Mtx3, the SetDirAtAndUp basis for
 * degenerate inputs, and the adjoint and determinant. For Quat it checks products, matrix
 * conversion, rotation arcs and Slerp. Only the product test demands exact floats; the others
 * allow a tolerance.
 */
#include "MathTestSupport.h"

#include <cmath>

using namespace SPM;

namespace
{
const V3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);
}

TEST(Conventions, RotationsAreRightHandedAndProductsApplyTheLeftFactorFirst)
{
    struct Case
    {
        // A pointer to one of the Mtx3 rotation setters, which take degrees and return the matrix
        // for chaining.
        Mtx3& (Mtx3::*set)(float);
        V3d from, to;
    };
    for (const Case& c :
         {Case{&Mtx3::SetRotationZ, kX, kY}, Case{&Mtx3::SetRotationX, kY, kZ}, Case{&Mtx3::SetRotationY, kZ, kX}})
    {
        Mtx3 m;
        (m.*c.set)(90.0f);
        // Right-handed quarter turns carry the axes cyclically: x to y about z, y to z about x, z
        // to x about y.
        ExpectNear(c.to, c.from * m);
    }

    Mtx3 rx, rz;
    rx.SetRotationX(90.0f);
    rz.SetRotationZ(90.0f);
    // x goes to y under Rz, then y goes to z under Rx.
    ExpectNear(kZ, kX * (rz * rx));
    // Multiply(rz, rx) must agree with the operator, applying rz first.
    ExpectNear((kX * rz) * rx, kX * Mtx3().Multiply(rz, rx));
    Mtx3 pre = rx;
    // PreMultiply puts its argument on the left, so rx preceded by rz equals rz*rx.
    pre.PreMultiply(rz);
    ExpectNear(rz * rx, pre);

    Mtx3 axisAngle;
    // The axis need not be unit length. Going by the expected result, this setter takes radians
    // (π/2), while SetRotationZ took 90 degrees.
    axisAngle.SetAxisAngle({0, 0, 2}, 3.14159265f / 2.0f);
    ExpectNear(rz, axisAngle);
}

// The four-wide product must give the very floats of the row formula, also when it writes over a factor.
TEST(Conventions, TransformProductIsExactlyTheRowFormulaAlsoInPlace)
{
    Mtx4 a, b;
    a.rot.SetPitchYawRoll(10.0f, 20.0f, 30.0f);
    a.pos = {1.0f, -2.0f, 3.0f};
    b.rot.SetAxisAngle({1.0f, 2.0f, 3.0f}, 0.7f);
    // Scaling by 1.7 makes the 3×3 part non-orthonormal, so the product is tested for general
    // affine transforms.
    b.rot *= 1.7f;
    b.pos = {-4.0f, 5.0f, 0.25f};
    // The expected value sends a's rows and a's position through b's 3×3 part and then adds b's
    // position, meaning a is applied first.
    const Mtx4 expected(
        Mtx3(b.rot.TransformVector(a.rot.right), b.rot.TransformVector(a.rot.up), b.rot.TransformVector(a.rot.at)),
        b.rot.TransformVector(a.pos) + b.pos);
    const auto exact = [&](const Mtx4& m) { return m.rot == expected.rot && m.pos == expected.pos; };
    EXPECT_TRUE(exact(Mtx4().Multiply(a, b)));
    EXPECT_TRUE(exact(a * b));
    Mtx4 left = a;
    // Multiplying in place with the output aliasing the left or the right factor must give the
    // same floats as separate storage, so every row must be read before any is written.
    EXPECT_TRUE(exact(left.Multiply(left, b)));
    Mtx4 right = b;
    EXPECT_TRUE(exact(right.Multiply(a, right)));
    Mtx4 pre = b;
    EXPECT_TRUE(exact(pre.PreMultiply(a)));
}

TEST(Conventions, BasisIsRightHandedAndTransformTimesInverseIsIdentity)
{
    Mtx3 basis;
    basis.SetDirAtAndUp({0.3f, -0.2f, 0.9f}, {0.1f, 1.0f, 0.0f});
    // right = up × at and up = at × right, which defines a right-handed basis.
    ExpectNear(basis.up.Cross(basis.at), basis.right);
    ExpectNear(basis.at.Cross(basis.right), basis.up);

    Mtx4 m;
    m.rot.SetPitchYawRoll(20.0f, -75.0f, 33.0f);
    // The 2.5 scale means Invert must handle more than a transposed rotation.
    m.rot *= 2.5f;
    m.pos = {4.0f, -1.0f, 7.5f};
    const Mtx4 inverse = Mtx4().Invert(m);
    ExpectNear(Mtx4::GetIdentity(), m * inverse, 1e-5f);
    ExpectNear(Mtx4::GetIdentity(), inverse * m, 1e-5f);
    const V3d p(1, 2, 3);
    // TransformPoint is the row product p·rot followed by adding pos.
    ExpectNear(m.TransformPoint(p), p * m.rot + m.pos);
    ExpectNear((m * inverse).TransformPoint(p), inverse.TransformPoint(m.TransformPoint(p)), 1e-4f);

    // The first two rows are parallel, so the determinant is 0, and Invert gives the zero matrix.
    Mtx4 singular(Mtx3({1, 0, 0}, {2, 0, 0}, {0, 0, 1}), {1, 1, 1});
    EXPECT_FALSE(Mtx4().Invert(singular) != Mtx4::GetZero());
}

TEST(Conventions, OrbitLooksAtTheTargetFromTheDistance)
{
    Mtx4 m;
    m.SetOrbit({1, 2, 3}, 30.0f, 45.0f, 10.0f);
    // The orbit places the camera 10 from the target with at pointing at it.
    ExpectNear(V3d(1, 2, 3), m.pos + m.rot.at * 10.0f, 1e-5f);
    EXPECT_NEAR(10.0f, (V3d(1, 2, 3) - m.pos).Length(), 1e-4f);
}

TEST(Mtx3, PitchYawRollRoundTrips)
{
    struct Case
    {
        float pitch, yaw, roll;
    };
    // Some cases sit near ±180 and near the ±90 roll singularity. Roll is compared directly, while
    // pitch and yaw are compared modulo 360, so 180 and −180 agree. The rebuilt matrix is also
    // compared because the angles may differ.
    for (const Case& c : {Case{0, 0, 0}, Case{10, 20, 30}, Case{-170, 180, -88.5f}, Case{179, -179, 88.5f},
                          Case{-45, 90, 5}, Case{90, -90, -60}})
    {
        Mtx3 m;
        m.SetPitchYawRoll(c.pitch, c.yaw, c.roll);
        float pitch, yaw, roll;
        m.GetPitchYawRoll(&pitch, &yaw, &roll);
        Mtx3 back;
        back.SetPitchYawRoll(pitch, yaw, roll);
        ExpectNear(m, back, 1e-4f);
        EXPECT_NEAR(c.roll, roll, 1e-3f);
        EXPECT_NEAR(0.0f, std::remainder(c.pitch - pitch, 360.0f), 1e-3f);
        EXPECT_NEAR(0.0f, std::remainder(c.yaw - yaw, 360.0f), 1e-3f);
    }
}

TEST(Mtx3, RollOfNinetyPutsTheYawIntoThePitch)
{
    // At a roll of ±90 two axes line up. Extraction then writes yaw as 0, which overwrites the
    // preset 1, and folds the turn into pitch. The rebuilt matrix still matches, and null output
    // pointers are accepted.
    for (float roll : {90.0f, -90.0f})
    {
        Mtx3 m;
        m.SetPitchYawRoll(20.0f, 30.0f, roll);
        float pitch = 0, yaw = 1, backRoll = 0;
        m.GetPitchYawRoll(&pitch, &yaw, &backRoll);
        EXPECT_EQ(0.0f, yaw);
        EXPECT_NEAR(roll, backRoll, 1e-3f);
        Mtx3 back;
        back.SetPitchYawRoll(pitch, yaw, backRoll);
        ExpectNear(m, back, 1e-4f);
        m.GetPitchYawRoll(nullptr, nullptr, nullptr);
    }
}

TEST(Mtx3, DirAtAndUpNeverGivesAZeroBasis)
{
    Mtx3 m;
    // With up parallel to dir, a basis still comes out: at along y and right along −x.
    m.SetDirAtAndUp(kY, kY);
    ExpectNear(V3d(-1, 0, 0), m.right);
    ExpectNear(kY, m.at);

    for (const V3d& dir : {kY, V3d(0.3f, 0.4f, -0.8f), kX})
    {
        // With up opposite to dir, right and up stay unit length and right stays perpendicular to
        // at, which is dir normalised.
        m.SetDirAtAndUp(dir, -dir);
        EXPECT_NEAR(1.0f, m.right.Length(), 1e-5f);
        EXPECT_NEAR(1.0f, m.up.Length(), 1e-5f);
        EXPECT_NEAR(0.0f, m.right.Dot(m.at), 1e-5f);
        ExpectNear(dir.GetNormalized(), m.at);
    }
}

TEST(Mtx3, AdjointAndDeterminant)
{
    // The determinant is 2·(3·4−0·1) + 1·(1·1−3·0) = 25, and m times its adjoint is 25 times the
    // identity.
    Mtx3 m({2, 0, 1}, {1, 3, 0}, {0, 1, 4});
    const Mtx3 product = m * m.GetAdjoint();
    const float d = m.GetDeterminant();
    ExpectNear(Mtx3({d, 0, 0}, {0, d, 0}, {0, 0, d}), product);
    EXPECT_FLOAT_EQ(25.0f, d);
}

TEST(Quat, ProductMatchesTheMatrixProductAndWorksInPlace)
{
    Quat a, b;
    a.SetAxisAngle({1, 2, 3}, 40.0f);
    b.SetAxisAngle({-2, 0.5f, 1}, 110.0f);
    // The product's rotation applies its right factor first.
    ExpectNear(b.GetMatrix() * a.GetMatrix(), (a * b).GetMatrix());
    Quat self = a;
    // Squaring in place must match a*a up to sign.
    self *= self;
    ExpectSameRotation(a * a, self);
    const V3d v(0.3f, -4, 2);
    // RotateVector agrees with multiplying the row vector by the quaternion's matrix.
    ExpectNear(v * a.GetMatrix(), a.RotateVector(v), 1e-4f);
    ExpectNear(V3d(), (a * a.GetInverse()).ImaginaryPart);
}

TEST(Quat, MatrixRoundTripsIncludingHalfTurns)
{
    struct Case
    {
        V3d axis;
        float degrees;
    };
    // Half turns, about each axis and about a diagonal, have a zero real part. The 0-degree case
    // is the identity. The comparison allows for SetFromMatrix returning −q.
    for (const Case& c : {Case{{1, 0, 0}, 180}, Case{{0, 1, 0}, 180}, Case{{0, 0, 1}, 180}, Case{{1, 1, 0}, 180},
                          Case{{1, 2, 3}, 30}, Case{{-1, 0.2f, 0.5f}, 250}, Case{{0, 0, 1}, 0}})
    {
        Quat q;
        q.SetAxisAngle(c.axis, c.degrees);
        const Quat back = Quat().SetFromMatrix(q.GetMatrix());
        ExpectSameRotation(q, back);
        ExpectNear(q.GetMatrix(), back.GetMatrix());
    }
}

TEST(Quat, RotationArcHandlesEqualOppositeAndEqualComponentVectors)
{
    Quat q;
    q.SetRotationArc(kX, kX);
    ExpectSameRotation(Quat::GetIdentity(), q);

    const V3d from = V3d(0.3f, -0.5f, 0.8f).Normalize();
    // Opposite vectors fix no unique axis, yet the result must be finite and still carry from onto
    // −from.
    q.SetRotationArc(from, -from);
    EXPECT_FALSE(std::isnan(q.RealPart));
    ExpectNear(-from, q.RotateVector(from), 1e-3f);

    const V3d to = V3d(-0.7f, 0.2f, 0.1f).Normalize();
    ExpectNear(to, Quat().SetRotationArc(from, to).RotateVector(from), 1e-4f);

    // Nearly a quarter of normalised pairs used to give a dot product just past 1 and so NaN.
    for (int i = 1; i < 200; ++i)
    {
        const V3d v = V3d(std::sin(i * 1.7f), std::cos(i * 0.3f), std::sin(i * 0.11f) + 0.01f).Normalize();
        const Quat same = Quat().SetRotationArc(v, v);
        ASSERT_FALSE(std::isnan(same.RealPart)) << i;
        // acos of a float dot product just under 1 still leaves a few hundredths of a degree.
        ExpectNear(v, same.RotateVector(v), 1e-3f);
    }
}

TEST(Quat, RotationArcOfOppositeAndNearlyOppositeVectorsIsAUnitTurn)
{
    const V3d diagonal = V3d(1, 1, 1).Normalize();
    const V3d tilted = V3d(0.3f, -0.5f, 0.8f).Normalize();
    // The nudge has a length of about 0.00047, which makes the pairs nearly but not exactly
    // opposite.
    const V3d nudge = V3d(0.2f, 0.9f, -0.1f) * 0.0005f;
    struct Case
    {
        const char* name;
        V3d from;
        V3d to;
    };
    const Case cases[] = {
        {"opposite axes", kX, -kX},
        {"opposite diagonals", diagonal, -diagonal},
        {"opposite tilted", tilted, -tilted},
        {"nearly opposite", tilted, -tilted + nudge},
        {"nearly opposite diagonals", diagonal, -diagonal + nudge},
        {"opposite, not unit", V3d(0, 3, 4), V3d(0, -0.3f, -0.4f)},
        {"not unit", V3d(2, 0, 0), V3d(0, 0, 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Quat q = Quat().SetRotationArc(c.from, c.to);
        // Even for non-unit inputs, the result must be a unit quaternion, with q·q = 1.
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
        ExpectNear(c.to.GetNormalized(), q.RotateVector(c.from.GetNormalized()), 1e-5f);
        // Only exactly opposite pairs with a cross product of exactly zero get the half-turn
        // checks.
        if (c.from.Dot(c.to) < 0.0f && c.from.Cross(c.to).SquareLength() == 0.0f)
        {
            // A half turn: no real part, its axis perpendicular to from.
            EXPECT_NEAR(q.RealPart, 0.0f, 1e-6f);
            EXPECT_NEAR(q.ImaginaryPart.Dot(c.from), 0.0f, 1e-5f);
        }
    }
}

TEST(Quat, SlerpTakesTheShorterArc)
{
    Quat a, b;
    a.SetAxisAngle({0, 1, 0}, 10.0f);
    b.SetAxisAngle({0, 1, 0}, 70.0f);
    for (float t : {0.0f, 0.3f, 1.0f})
        ExpectSameRotation(a, Quat::Slerp(a, -a, t));
    ExpectSameRotation(a, Quat::Slerp(a, b, 0.0f));
    // Slerp from a to −b at t = 1 lands on b as a rotation, because −b is flipped to the near
    // side.
    ExpectSameRotation(b, Quat::Slerp(a, -b, 1.0f));
    Quat mid;
    mid.SetAxisAngle({0, 1, 0}, 40.0f);
    // Halfway between 10° and 70° about y is 40°. Lerp toward −b must flip it too and, at the
    // midpoint, give the same unit quaternion as Slerp.
    ExpectSameRotation(mid, Quat::Slerp(a, b, 0.5f));
    ExpectSameRotation(mid, Quat::Lerp(a, -b, 0.5f));
}
