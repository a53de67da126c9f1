/*
 * Tests double dispatch over the eight CLN geometric types: Accept on one shape, given a visitor
 * and a second shape, must reach the Visit method for that ordered pair with the arguments in call
 * order. kIndex maps each type to the same position 0-7 used by kTypeNames and ShapeSet's
 * indexing. The tables record which ordered pairs the intersection tester, the contact calculator
 * and the visibility tester answer. Because all test shapes overlap, a positive answer marks an
 * implemented pair. Further tests check that reversed pairs agree with turned normals and that the
 * calculator discards old contacts on pairs it cannot handle.
 */
#include "CollisionTestSupport.h"
#include "math/CLN/IntersectionCalculator.h"
#include "math/CLN/IntersectionTester.h"
#include "math/CLN/VisibilityTester.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace
{
const char* const kTypeNames[8] = {"Segment", "Triangle",   "Sphere",  "AABox",
                                   "OBox",    "AACylinder", "Frustum", "Capsule"};

// Any type without a specialisation maps to -1, so an unmapped type shows up as -1 in the recorded
// pair.
template <class T> constexpr int kIndex = -1;
#define INDEX_OF(Type, i) template <> constexpr int kIndex<CLN::Type> = i;
INDEX_OF(Segment, 0)
INDEX_OF(Triangle, 1)
INDEX_OF(Sphere, 2)
INDEX_OF(AABox, 3)
INDEX_OF(OBox, 4)
INDEX_OF(AACylinder, 5)
INDEX_OF(Frustum, 6)
INDEX_OF(Capsule, 7)
#undef INDEX_OF

// Records which visit a pair reached and which objects it was given.
class RecordingVisitor : public CLN::GeometricPairVisitor_ABC
{
public:
// Each expansion overrides the Visit method for one ordered pair and records the pair's indices
// and both argument addresses.
#define RECORD(First, Second)                                                                                          \
    void Visit##First##Second(const CLN::First& first, const CLN::Second& second) override                             \
    {                                                                                                                  \
        visit = {kIndex<CLN::First>, kIndex<CLN::Second>};                                                             \
        objects = {&first, &second};                                                                                   \
    }
// RECORD_ROW expands the eight visits whose first type is First.
#define RECORD_ROW(First)                                                                                              \
    RECORD(First, Segment)                                                                                             \
    RECORD(First, Triangle)                                                                                            \
    RECORD(First, Sphere)                                                                                              \
    RECORD(First, AABox)                                                                                               \
    RECORD(First, OBox)                                                                                                \
    RECORD(First, AACylinder)                                                                                          \
    RECORD(First, Frustum)                                                                                             \
    RECORD(First, Capsule)
    // CLN_GEOMETRIC_TYPES applies RECORD_ROW to each type it lists.
    CLN_GEOMETRIC_TYPES(RECORD_ROW)
#undef RECORD_ROW
#undef RECORD

    std::pair<int, int> visit{-1, -1};
    // The addresses are stored as const void* so arguments of different types can be compared with
    // the shapes in the test.
    std::pair<const void*, const void*> objects{nullptr, nullptr};
};

TEST(Dispatch, EveryOrderedPairReachesItsOwnVisitWithTheFirstObjectFirst)
{
    const ShapeSet shapes;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            RecordingVisitor visitor;
            // The shape Accept is called on must arrive as the first Visit argument.
            shapes[i].Accept(visitor, shapes[j]);
            EXPECT_EQ(visitor.visit, std::make_pair(i, j)) << kTypeNames[i] << ", " << kTypeNames[j];
            EXPECT_EQ(visitor.objects.first, static_cast<const void*>(&shapes[i]));
            EXPECT_EQ(visitor.objects.second, static_cast<const void*>(&shapes[j]));
        }
}

// Rows: first object's type; columns: second object's type, in dispatch order.
const int kTested[8][8] = {
    {0, 1, 1, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 1, 0, 0},
    {1, 0, 1, 1, 1, 0, 0, 0}, {1, 0, 1, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0},
};
// This table differs from kTested in places; for example, Segment then AACylinder is tested but
// not calculated, and Capsule then AABox is calculated but not tested.
const int kCalculated[8][8] = {
    {0, 1, 1, 1, 1, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 0, 0, 1},
    {1, 0, 1, 1, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 0, 0, 1},
};
// Visibility answers only pairs that include the frustum: column 6 for the volume types, and row 6
// for every type except Segment and Triangle.
const int kClassified[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 1, 0},
};

// Every shape overlaps every other, so exactly the implemented pairs answer.
TEST(Dispatch, ImplementedPairsOfTheWorkingVisitors)
{
    const ShapeSet shapes;
    CLN::Contact contact;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            const auto& a = shapes[i];
            const auto& b = shapes[j];
            EXPECT_EQ(CLN::TestIntersection(a, b), kTested[i][j] == 1) << kTypeNames[i] << ", " << kTypeNames[j];
            EXPECT_EQ(CLN::ComputeIntersection(a, b, contact), kCalculated[i][j] == 1)
                << kTypeNames[i] << ", " << kTypeNames[j];
            // Any classification other than kOutside counts as an answer.
            EXPECT_EQ(CLN::TestVisibility(a, b) != CLN::kOutside, kClassified[i][j] == 1)
                << kTypeNames[i] << ", " << kTypeNames[j];
        }
}

// Both orders of a pair of two types run one routine: the same answer, the same contact
// points, and the normals turned round exactly once.
TEST(Dispatch, ReversedPairsGiveTheSameAnswersWithTheNormalsTurned)
{
    const ShapeSet shapes;
    // Starting j at i + 1 visits each pair of distinct types once and skips same-type pairs.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
        {
            const auto& a = shapes[i];
            const auto& b = shapes[j];
            const std::string pair = std::string(kTypeNames[i]) + ", " + kTypeNames[j];
            EXPECT_EQ(CLN::TestIntersection(a, b), CLN::TestIntersection(b, a)) << pair;
            EXPECT_EQ(CLN::TestVisibility(a, b), CLN::TestVisibility(b, a)) << pair;
            // Separate calculators ensure that each contact list comes only from its own dispatch.
            CLN::IntersectionCalculator forward, reversed;
            a.Accept(forward, b);
            b.Accept(reversed, a);
            ASSERT_EQ(forward.Contacts.size(), reversed.Contacts.size()) << pair;
            for (std::size_t n = 0; n < forward.Contacts.size(); ++n)
            {
                EXPECT_EQ(forward.Contacts[n].Position, reversed.Contacts[n].Position) << pair;
                // Swapping the shapes swaps which body the normal points towards, so its sign must
                // flip while position and depth stay the same.
                EXPECT_EQ(forward.Contacts[n].Normal, -reversed.Contacts[n].Normal) << pair;
                EXPECT_EQ(forward.Contacts[n].Depth, reversed.Contacts[n].Depth) << pair;
            }
        }
}

// A pair the calculator does not know answers nothing in either order, whatever came before.
TEST(Dispatch, UnknownPairsLeaveNoContactBehind)
{
    const ShapeSet shapes;
    CLN::IntersectionCalculator calculator;
    // Filling the calculator first shows that the unknown pair empties it rather than merely
    // leaving it empty.
    shapes.sphere.Accept(calculator, shapes.box);
    ASSERT_FALSE(calculator.Contacts.empty());
    shapes.frustum.Accept(calculator, shapes.capsule);
    EXPECT_TRUE(calculator.Contacts.empty());
    // The same check in the other order confirms that capsule-then-frustum also clears contacts.
    shapes.sphere.Accept(calculator, shapes.box);
    shapes.capsule.Accept(calculator, shapes.frustum);
    EXPECT_TRUE(calculator.Contacts.empty());
}

TEST(Dispatch, SharedCalculatorForgetsTheLastContactAndLeavesTheOutputAlone)
{
    const ShapeSet shapes;
    CLN::Contact contact;
    // The free function may reuse a calculator across calls, so a failed call must not copy a
    // stale contact into the output.
    ASSERT_TRUE(CLN::ComputeIntersection(shapes.sphere, shapes.box, contact));
    const CLN::Contact before = contact;
    EXPECT_FALSE(CLN::ComputeIntersection(shapes.frustum, shapes.capsule, contact));
    EXPECT_EQ(contact.Position, before.Position);
    EXPECT_EQ(contact.Depth, before.Depth);
}

TEST(Dispatch, FrustumOnEitherSideClassifiesAlike)
{
    const ShapeSet shapes;
    // With a half size of 0.2 the frustum is smaller than the shared shapes, which gives
    // classifications other than plain overlap.
    const CLN::Frustum narrow = MakeBoxFrustum({0.2f, 0.2f, 0.2f});
    // The indices 2, 3, 4, 5 and 7 select the volume types Sphere, AABox, OBox, AACylinder and
    // Capsule.
    for (int j : {2, 3, 4, 5, 7})
        EXPECT_EQ(CLN::TestVisibility(narrow, shapes[j]), CLN::TestVisibility(shapes[j], narrow)) << kTypeNames[j];
    // A segment is not classified against a frustum, so it reads as outside.
    EXPECT_EQ(CLN::TestVisibility(shapes.segment, narrow), CLN::kOutside);
    // The tester has no frustum-capsule routine, so it answers false even though the shapes
    // overlap.
    EXPECT_FALSE(CLN::TestIntersection(shapes.frustum, shapes.capsule));
}
} // namespace
