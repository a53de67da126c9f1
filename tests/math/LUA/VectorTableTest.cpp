/*
 * Exercises the Lua bridge: converting Lua tables to and from V3d and Mtx4, the metatable given to
 * vector tables, and calling C++ methods from Lua with table arguments. The fixture supplies
 * state_. Mover is a plain target whose methods store the V3d or Mtx4 that arrives, and Place
 * returns the name's length so the test can see return values.
 */
#include "math/LUA/VectorTable.h"

#include "support/LuaStateFixture.h"

#include <gtest/gtest.h>

namespace
{
class Mover
{
public:
    void MoveTo(const SPM::V3d& target) { position = target; }
    unsigned int Place(const std::string& name, const SPM::Mtx4& matrix)
    {
        placed = matrix;
        return static_cast<unsigned int>(name.size());
    }
    SPM::V3d position;
    SPM::Mtx4 placed;
};

using LuaVectorTableTest = ZephTest::LuaStateFixture;

TEST_F(LuaVectorTableTest, TablesBecomeVectorsAndMatrices)
{
    // In a, the string '2' converts to 2 and the empty table to 0. b uses named keys. m has no at,
    // which comes back as zero.
    ASSERT_EQ(state_->DoString("a = {1, '2', {}} b = {x = 4, y = 5, z = 6}"
                               " m = {right = {1, 0, 0}, up = {0, 1, 0}, pos = {7, 8, 9}}"),
              0);
    EXPECT_EQ(LUA::TableToV3d(state_->GetGlobal("a")), SPM::V3d(1, 2, 0));
    EXPECT_EQ(LUA::TableToV3d(state_->GetGlobal("b")), SPM::V3d(4, 5, 6));
    const SPM::Mtx4 matrix = LUA::TableToMtx4(state_->GetGlobal("m"));
    EXPECT_EQ(matrix.rot.right, SPM::V3d(1, 0, 0));
    EXPECT_EQ(matrix.rot.at, SPM::V3d(0, 0, 0));
    EXPECT_EQ(matrix.pos, SPM::V3d(7, 8, 9));

    LuaPlus::LuaObject table;
    table.AssignNewTable(state_);
    // Mtx4ToTable writes every row, including a zero at. Lua arrays start at 1, so pos[3] is z.
    LUA::Mtx4ToTable(matrix, table);
    state_->GetGlobals().SetObject("copy", table);
    EXPECT_EQ(state_->DoString("assert(copy.pos[3] == 9 and copy.right[1] == 1 and copy.at[2] == 0)"), 0);
}

TEST_F(LuaVectorTableTest, MetatableIsTheOneOfTheFirstConversion)
{
    // The global Vector_metatable exists before the first conversion here, so v gets it and
    // v.anything returns its own key.
    ASSERT_EQ(state_->DoString("Vector_metatable = {__index = function(t, k) return k end}"), 0);
    state_->GetGlobals().SetObject("v", LUA::V3dToTable(state_, SPM::V3d(1, 2, 3)));
    EXPECT_EQ(state_->DoString("assert(v[1] == 1 and v[3] == 3 and v.anything == 'anything')"), 0);

    // In a fresh state, the first conversion runs before Vector_metatable is defined. Defining it
    // afterwards gives neither v nor the later w a metatable.
    LuaPlus::LuaState* other = LuaPlus::LuaState::Create();
    other->GetGlobals().SetObject("v", LUA::V3dToTable(other, SPM::V3d()));
    ASSERT_EQ(other->DoString("Vector_metatable = {}"), 0);
    other->GetGlobals().SetObject("w", LUA::V3dToTable(other, SPM::V3d()));
    EXPECT_EQ(other->DoString("assert(getmetatable(v) == nil and getmetatable(w) == nil)"), 0);
    LuaPlus::LuaState::Destroy(other);
}

TEST_F(LuaVectorTableTest, DispatchersTakeVectorAndMatrixTables)
{
    Mover mover;
    LuaPlus::LuaObject table = state_->GetGlobals().CreateTable("mover");
    // The methods are reached through mover's table, and Lua's colon call passes that table first.
    LUA::PublishObject(table, &mover);
    LUA::RegisterMethod<Mover>(table, "MoveTo", &Mover::MoveTo);
    LUA::RegisterMethod<Mover>(table, "Place", &Mover::Place);
    std::string error;
    EXPECT_EQ(state_->DoString("mover:MoveTo({1.5, 2, 3})", &error), 0) << error;
    EXPECT_EQ(mover.position, SPM::V3d(1.5f, 2, 3));
    // A number where a vector table is required raises a Lua error whose message contains "bad
    // argument".
    EXPECT_NE(state_->DoString("mover:MoveTo(1)", &error), 0);
    EXPECT_NE(error.find("bad argument"), std::string::npos);
    EXPECT_EQ(state_->DoString("assert(mover:Place('abc', {pos = {1, 2, 3}}) == 3)", &error), 0) << error;
    EXPECT_EQ(mover.placed.pos, SPM::V3d(1, 2, 3));
    // Removes the mover from LiveObjects while it still exists at the end of the test.
    LUA::LiveObjects::Remove(&mover);
}
} // namespace
