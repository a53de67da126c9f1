#pragma once

#include "math/SPM/V3d.h"
#include "simulation/navigation/AStar.h"

#include <cstdint>
#include <string>

namespace LSD
{
template <class Traits> class Element;
template <class Traits> class EltDef_ABC;
template <class Traits> class Level;
template <class Traits> class LevelRoom;

// One square of a level's ground, 25 units a side: an element of the level (a definition named
// after its ground, attributes, a Lua table), the walkability flags, who stands on it and who
// reserved it, and its state in the running A* search. The level holds its cells by value in one
// array; a new cell is blocked and belongs to nothing until the level sets it up.
//
// Directions: 0 (+1, 0), 1 (0, -1), 2 (-1, 0), 3 (0, +1), 4 (+1, -1), 5 (-1, -1), 6 (-1, +1),
// 7 (+1, +1) in (column, row).
template <class Traits> class Cell : public Traits::Element, public AIE::AStarNode<Cell<Traits>>
{
public:
    using ElementType = Element<Traits>;

    static constexpr float kSize = 25.0f;

    // Cells are not drawn as models.
    void Render() override {}
    Cell* GetCell() override { return this; }
    // Opaque white under the mouse; else the mean of the state colours that apply, else the
    // room's colour (black without room), at alpha 200.
    std::uint32_t GetColor() const override;
    // The registry's object definition of the ground's name, made empty when missing.
    EltDef_ABC<Traits>* FindDefinition(const std::string& name) override;

    // A* node: relaxes the neighbours that are in the grid, not blocked and not near a wall, in the
    // order (0, -1), (0, +1), (-1, 0), (+1, 0), (+1, -1), (-1, -1), (+1, +1), (-1, +1).
    void ExpandNeighbours(AIE::AStar<Cell>& search, Cell* goal) override;
    // The A* fields and the direction it was reached by.
    void ResetSearchState()
    {
        AIE::AStarNode<Cell>::ResetSearchState();
        arrivalDirection = -1;
    }

    // Its centre, on the ground.
    SPM::V3d Centre() const { return SPM::V3d(float(ix) * kSize + kSize / 2, 0.0f, float(iz) * kSize + kSize / 2); }
    // The neighbour in direction d (taken modulo 8), null off the grid.
    Cell* GetNeighbour(int d) const;
    Cell* GetEast() const { return Offset(1, 0); }
    Cell* GetNorth() const { return Offset(0, -1); }
    Cell* GetWest() const { return Offset(-1, 0); }
    Cell* GetSouth() const { return Offset(0, 1); }
    Cell* GetNorthEast() const { return Offset(1, -1); }
    Cell* GetNorthWest() const { return Offset(-1, -1); }
    Cell* GetSouthWest() const { return Offset(-1, 1); }
    Cell* GetSouthEast() const { return Offset(1, 1); }

    // Not blocked nor near a wall, and neither occupied nor reserved by another.
    bool IsFreeFor(const ElementType* element) const;
    bool IsFreeForEither(const ElementType* a, const ElementType* b) const;
    // IsFreeForEither for both, IsFreeFor for the one given, else only the ground's flags.
    bool IsAccessible(const ElementType* walker, const ElementType* target) const;
    // The first neighbour accessible for them, trying the eight directions from one past the
    // previous call's start (a counter shared by every cell).
    static Cell* FindFreeNeighbour(Cell* cell, const ElementType* walker, const ElementType* target);
    // FindFreeNeighbour, else a free neighbour of the cells two steps out in the eight directions,
    // starting from a random one; null when none.
    static Cell* FindAccessibleNeighbour(Cell* cell, const ElementType* walker, const ElementType* target);

    Level<Traits>* level = nullptr;
    LevelRoom<Traits>* room = nullptr;
    ElementType* occupant = nullptr;
    ElementType* reserver = nullptr;
    std::int32_t ix = -1;
    std::int32_t iz = -1;
    // The folded direction (0, 45 or 90 degrees) of the step the running search reached it by.
    std::int32_t arrivalDirection = -1;
    // Wall or window ground: never walked on.
    bool isBlocked = true;
    // Within two cells of a blocked cell.
    bool isNearWall = false;
    // How many occupation squares cover the cell; only a rebuild of the cells lowers it.
    std::uint32_t occupationCount = 0;

    // The cell under the mouse, drawn white.
    static inline const Cell* hovered = nullptr;

private:
    Cell* Offset(int dx, int dz) const;
};
} // namespace LSD
