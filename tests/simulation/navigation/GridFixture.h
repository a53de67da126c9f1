#pragma once

#include "simulation/control/GlobalLua.h"
#include "simulation/control/Parameters.h"
#include "simulation/elements/EltDefManager.inl"
#include "simulation/level/Level.inl"
#include "simulation/support/TestTraits.h"
#include "support/LuaStateFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SimTest
{
using TestLevel = LSD::Level<TestTraits>;
using TestCell = LSD::Cell<TestTraits>;
using TestElement = LSD::Element<TestTraits>;

// A level with no engine: parameters, a registry, the global Lua state. Grids are drawn as rows of
// characters, row 0 first; each character is a cell whose ground is the character's name:
// '.' "Floor", '#' "BrickWall", 'w' "Window", any other letter that letter.
class GridTest : public ZephTest::LuaStateFixture
{
protected:
    GridTest() : registry(*state_)
    {
        LSD::SetGlobalLuaState(state_);
        parameters_ = &LSD::Parameters::Instance();
        parameters_->useCells.Set(true);
        parameters_->useNavigationMesh.Set(true);
        level = std::make_unique<TestLevel>();
        level->definitions = &registry;
    }
    ~GridTest() override
    {
        level.reset();
        LSD::Parameters::Release();
        LSD::SetGlobalLuaState(nullptr);
    }

    static std::string GroundOf(char c)
    {
        switch (c)
        {
        case '.':
            return "Floor";
        case '#':
            return "BrickWall";
        case 'w':
            return "Window";
        default:
            return std::string(1, c);
        }
    }

    // The cells of the drawing with their grounds, then rooms, links and wall margins.
    void Draw(const std::vector<std::string>& rows, bool buildRooms = true)
    {
        level->SetGridSize(std::int32_t(rows[0].size()), std::int32_t(rows.size()));
        level->CreateCells(nullptr, nullptr);
        for (size_t j = 0; j < rows.size(); ++j)
            for (size_t i = 0; i < rows[j].size(); ++i)
            {
                if (TestCell* cell = level->CellAt(std::int32_t(i), std::int32_t(j)))
                    cell->Initialize(*registry.GetOrCreateObjectDef(SYS::Symbol(GroundOf(rows[j][i]))), *level);
            }
        if (buildRooms)
            level->BuildRoomsAndMargins();
    }

    // The drawing's cells with walls where drawn and no wall margins, so that ways hug the walls.
    void DrawBare(const std::vector<std::string>& rows)
    {
        Draw(rows, false);
        for (int j = 0; j < level->GetHeight(); ++j)
            for (int i = 0; i < level->GetWidth(); ++i)
                At(i, j).isBlocked = rows[size_t(j)][size_t(i)] == '#';
    }

    TestCell& At(int i, int j) { return *level->CellAt(i, j); }
    // The point whose look-up is cell (i, j): a centre's x / 25 is i + 0.5, which goes to the even
    // neighbour.
    static SPM::V3d Spot(int i, int j) { return SPM::V3d(25.0f * float(i), 0.0f, 25.0f * float(j)); }

    // An element of the level standing on a cell (at its Spot), with attributes.
    template <class Kind = LSD::Agent<TestTraits>>
    TestElement& Place(const std::string& name, int i, int j, const std::map<std::string, float>& attributes = {})
    {
        auto* definition = registry.GetOrCreateObjectDef(SYS::Symbol(name + "Def"));
        auto* element = new Kind;
        element->Initialize(*definition, *level);
        element->SetName(name);
        for (const auto& [attribute, value] : attributes)
            element->SetAttribute(SYS::Symbol(attribute), value);
        element->SetPosition(Spot(i, j));
        element->AddToLevelLists(*level);
        return *element;
    }

    LSD::EltDefManager<TestTraits> registry;
    std::unique_ptr<TestLevel> level;

private:
    LSD::Parameters* parameters_;
};
} // namespace SimTest
