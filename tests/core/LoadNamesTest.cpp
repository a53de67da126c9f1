/*
 * Checks that the fixed names hold the expected symbol indices, and that the Names() table gives
 * both symbols and plain strings; symbols made afterwards get indices past the fixed ones.
 */
#include "core/SYS/LoadNames.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
// The test main makes the names first thing, as every main does.
TEST(LoadNames, AreInternedFirstAtFixedIndices)
{
    const std::pair<const char*, uint32_t> expected[] = {
        {"Building", 1},   {"CanWalk", 2}, {"CanBeWalkedTo", 3}, {"IsTransparent", 42},
        {"IsVirtual", 60}, {"ROOT", 61},   {"default", 62},      {"Stand", 63},
    };
    // Symbol looks up the text, so each fixed name must come back with the index it was first
    // given.
    for (const auto& [text, index] : expected)
        EXPECT_EQ(SYS::Symbol(text).Index(), index) << text;

    const SYS::LoadNames& names = SYS::Names();
    EXPECT_EQ(names.Building.Index(), 1u);
    EXPECT_EQ(names.NoPicking.GetString(), "NoPicking");
    EXPECT_EQ(names.IsVirtual.Index(), 60u);
    EXPECT_EQ(names.Root.GetString(), "ROOT");
    EXPECT_EQ(names.Default.Index(), 62u);
    EXPECT_EQ(names.Stand.Index(), 63u);
    EXPECT_EQ(names.Assets, "assets");
    EXPECT_EQ(names.Entry, "entry");
    EXPECT_EQ(names.Key, "key");
    EXPECT_EQ(names.Archive, "archive");

    // A symbol made after startup gets an index of 64 or more, past the ones checked above.
    EXPECT_GE(SYS::Symbol("LoadNamesTest.later").Index(), 64u);
}
} // namespace
