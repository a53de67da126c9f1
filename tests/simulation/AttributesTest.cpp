// Attributes: copy on write from a holder's parent, clamping into ranges, change notices.
#include "simulation/elements/AttributeHolder.inl"
#include "support/TestTraits.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Counts the change notices the base raises through SetModified, so the tests can check when a
// write reports a change.
class Holder : public LSD::AttributeHolder<SimTest::TestTraits>
{
public:
    void SetModified() override { ++notices; }
    int notices = 0;
};

// Created once at namespace scope and shared by both tests.
const SYS::Symbol kA("A"), kB("B"), kC("C");

TEST(AttributesTest, AHolderReadsItsParentUntilItsFirstWriteCopiesIt)
{
    Holder definition, element;
    element.SetParent(&definition);
    EXPECT_EQ(element.FindAttributes(), nullptr);
    // With no map on the holder or its parent, a read yields 0.
    EXPECT_EQ(element.GetAttributeValue(kA), 0) << "no map anywhere reads 0";

    definition.SetAttribute(kA, 3);
    EXPECT_EQ(element.GetAttributeValue(kA), 3);
    definition.SetAttribute(kA, 2);
    EXPECT_EQ(element.GetAttributeValue(kA), 2) << "the parent's values are read while the holder has no map";
    EXPECT_EQ(element.notices, 0);

    // The first write copies the parent's map, then sets B, and raises exactly one notice.
    element.SetAttribute(kB, 1);
    EXPECT_EQ(element.notices, 1);
    EXPECT_EQ(element.GetAttributeValue(kA), 2) << "the first write copied the parent's map";
    definition.SetAttribute(kA, 4);
    definition.SetAttribute(kC, 5);
    EXPECT_EQ(element.GetAttributeValue(kA), 2) << "later parent values are not seen";
    EXPECT_EQ(element.GetAttributeValue(kC), 0) << "nor later parent attributes";
    EXPECT_EQ(definition.GetAttributeValue(kB), 0);

    // After the reset, the parent's current A and C show again, and B, which the parent never had,
    // keeps 1.
    element.ResetToDefinition();
    EXPECT_EQ(element.GetAttributeValue(kA), 4);
    EXPECT_EQ(element.GetAttributeValue(kC), 5);
    EXPECT_EQ(element.GetAttributeValue(kB), 1);

    Holder orphan;
    orphan.SetAttribute(kA, 1);
    ASSERT_NE(orphan.FindAttributes(), nullptr);
    EXPECT_EQ(orphan.FindAttributes()->size(), 1u) << "a holder without parent starts an empty map";
}

TEST(AttributesTest, WritesClampIntoTheRangeAndNotifyOnlyOnChange)
{
    Holder holder;
    holder.SetAttribute(kA, 5);
    EXPECT_EQ(holder.notices, 1);
    holder.SetAttribute(kA, 5);
    EXPECT_EQ(holder.notices, 1) << "an unchanged value tells nothing";

    // Raising the minimum to 10 lifts the stored 5 to 10 without a notice.
    holder.SetMinimum(kA, 10);
    EXPECT_EQ(holder.GetAttributeValue(kA), 10);
    EXPECT_EQ(holder.notices, 1) << "range changes tell nothing";
    holder.SetAttribute(kA, 5);
    EXPECT_EQ(holder.GetAttributeValue(kA), 10);
    EXPECT_EQ(holder.notices, 1) << "clamped to the unchanged minimum";

    // Bounds given in the wrong order are swapped, so the range is 0 to 1.
    holder.SetRange(kB, 1, 0);
    EXPECT_EQ(holder.FindAttribute(kB)->minimum, 0);
    EXPECT_EQ(holder.FindAttribute(kB)->maximum, 1);
    holder.SetAttribute(kB, 1);
    EXPECT_EQ(holder.notices, 2);
    holder.SetAttribute(kB, 5);
    EXPECT_EQ(holder.GetAttributeValue(kB), 1);
    EXPECT_EQ(holder.notices, 2) << "5 clamped to 1 is no change from 1";
    holder.SetMaximum(kB, 0.5f);
    EXPECT_EQ(holder.GetAttributeValue(kB), 0.5f);
    // The bounds are swapped to 2 to 10, and the stored 0.5 rises to 2.
    holder.SetRange(kB, 10, 2);
    EXPECT_EQ(holder.GetAttributeValue(kB), 2);

    // C has no range, so it can go negative: it starts at 0 and ends at -4.
    EXPECT_EQ(holder.SubtractFromAttribute(kC, 4), 0) << "the value before";
    EXPECT_EQ(holder.GetAttributeValue(kC), -4);
    holder.AddToAttribute(kC, 1);
    EXPECT_EQ(holder.GetAttributeValue(kC), -3);

    holder.SetAttribute(kC, std::nanf(""));
    EXPECT_TRUE(std::isnan(holder.GetAttributeValue(kC))) << "a NaN is stored as it is";
    EXPECT_FALSE(holder.HasNonZeroAttribute(SYS::Symbol("Missing")));
    // B holds 2 from the last range change, so it counts as non-zero.
    EXPECT_TRUE(holder.HasNonZeroAttribute(kB));
}
} // namespace
