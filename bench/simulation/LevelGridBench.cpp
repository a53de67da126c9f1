// The level's grid at the size a real level reaches (600 x 500 cells, walled rooms): the whole path
// finder against libtcod's path (which has no bends or surcharges: it weighs only the steps), and
// the room flood of all cells against boost::connected_components on the 4-connected grid of equal
// grounds.
#include "WalledGrid.h"
#include "game/Element.h"
#include "game/InventoryObject.h"
#include "game/InventoryObjectDef.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/control/Parameters.h"
#include "simulation/elements/EltDefManager.inl"
#include "simulation/level/Level.inl"
#include "simulation/navigation/PathFinder.inl"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <libtcod/fov.h>
#include <libtcod/path.h>
#include <memory>
#include <set>

namespace
{
using ZephBench::WalledGrid;
using Traits = Orvane::LSDTraits;

// The Lua state the level's tables live in, made before and destroyed after everything else.
struct BenchLuaState
{
    // state is initialised before the constructor body runs, so it exists when it becomes the
    // global state. The destructor unsets it before destroying it.
    BenchLuaState() { LSD::SetGlobalLuaState(state); }
    ~BenchLuaState()
    {
        LSD::SetGlobalLuaState(nullptr);
        LuaPlus::LuaState::Destroy(state);
    }
    LuaPlus::LuaState* state = LuaPlus::LuaState::Create();
};

// The walled grid as a level: cells of its grounds, rooms, links and wall margins.
class GridLevel
{
public:
    // registry_ is built on lua_'s state, which works only because lua_ is declared before it.
    // Members are destroyed in reverse order, so keep lua_ declared first.
    GridLevel() : registry_(*lua_.state)
    {
        // Parameters is created here and released in the destructor, around the level's whole
        // life.
        LSD::Parameters::Instance();
        level.definitions = &registry_;
        level.SetGridSize(WalledGrid::kWidth, WalledGrid::kHeight);
        level.CreateCells(nullptr, nullptr);
        // Each cell takes the definition named after its ground: BrickWall for 0, otherwise
        // FloorN, so ground 3 gives Floor3. Rooms and margins are built only once every cell is
        // set.
        for (int z = 0; z < WalledGrid::kHeight; ++z)
            for (int x = 0; x < WalledGrid::kWidth; ++x)
                level.CellAt(x, z)->Initialize(
                    *registry_.GetOrCreateObjectDef(SYS::Symbol(WalledGrid::GroundName(grid.GroundAt(x, z)))), level);
        level.BuildRoomsAndMargins();
    }
    ~GridLevel() { LSD::Parameters::Release(); }

    // An agent standing on the cell.
    LSD::Element<Traits>& Walker(std::pair<int, int> cell)
    {
        // The walker is created on first use and afterwards only moved, so requests after the
        // first create no element.
        if (!walker_)
            walker_.reset(registry_.GetOrCreateAgentDef(SYS::Symbol("Walker"))->CreateElement("Walker", level));
        walker_->SetPosition(Spot(cell));
        return *walker_;
    }

    // The point whose cell is the given one.
    static SPM::V3d Spot(std::pair<int, int> cell)
    {
        // Cell (4, 2) gives the point (100, 0, 50).
        return SPM::V3d(25.0f * float(cell.first), 0.0f, 25.0f * float(cell.second));
    }

private:
    BenchLuaState lua_;
    LSD::EltDefManager<Traits> registry_;

public:
    WalledGrid grid;
    LSD::Level<Traits> level;

private:
    std::unique_ptr<LSD::Element<Traits>> walker_;
};

// Far pairs whose cells the path finder may stand on (out of the walls' margins).
std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> WalkablePairs(GridLevel& grid, int count)
{
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> pairs;
    // Four times as many candidates are drawn as wanted, since some fall in wall margins. Fewer
    // than count come back if not enough of them pass.
    for (const auto& pair : grid.grid.FarPairs(count * 4))
    {
        const auto walkable = [&](std::pair<int, int> cell)
        {
            const auto* c = grid.level.CellAt(cell.first, cell.second);
            // The same rule PathFinder_reference uses to mark libtcod's walkable cells.
            return !c->isBlocked && !c->isNearWall;
        };
        if (walkable(pair.first) && walkable(pair.second))
            pairs.push_back(pair);
        if (int(pairs.size()) == count)
            break;
    }
    return pairs;
}

constexpr int kRequests = 200;

void PathFinder_ours(benchmark::State& state)
{
    GridLevel grid;
    const auto pairs = WalkablePairs(grid, kRequests);
    std::vector<SPM::V3d> path;
    for (auto _ : state)
        for (const auto& [from, to] : pairs)
        {
            // The path is emptied for each request, so an empty result means this request failed
            // rather than showing an earlier path.
            path.clear();
            LSD::PathFinder<Traits>(grid.Walker(from), path, nullptr).FindPath(GridLevel::Spot(to));
            if (path.empty())
                state.SkipWithError("no path");
        }
    state.counters["requests"] = kRequests;
}

void PathFinder_reference(benchmark::State& state)
{
    GridLevel grid;
    const auto pairs = WalkablePairs(grid, kRequests);
    TCOD_Map* map = TCOD_map_new(WalledGrid::kWidth, WalledGrid::kHeight);
    for (int z = 0; z < WalledGrid::kHeight; ++z)
        for (int x = 0; x < WalledGrid::kWidth; ++x)
        {
            const auto* cell = grid.level.CellAt(x, z);
            const bool walkable = !cell->isBlocked && !cell->isNearWall;
            // libtcod gets the same walkable cells as the path finder, each also marked
            // transparent.
            TCOD_map_set_properties(map, x, z, walkable, walkable);
        }
    // A diagonal step costs 1.4 times a straight one.
    TCOD_path_t path = TCOD_path_new_using_map(map, 1.4f);
    for (auto _ : state)
        for (const auto& [from, to] : pairs)
            if (!TCOD_path_compute(path, from.first, from.second, to.first, to.second))
                state.SkipWithError("no path");
    TCOD_path_delete(path);
    TCOD_map_delete(map);
    state.counters["requests"] = kRequests;
}

void RoomFlood_ours(benchmark::State& state)
{
    GridLevel grid;
    for (auto _ : state)
    {
        // Rooms are rebuilt from scratch each iteration. Reading the size keeps the work from
        // being discarded.
        grid.level.BuildRooms();
        benchmark::DoNotOptimize(grid.level.GetRooms().size());
    }
    state.counters["rooms"] = double(grid.level.GetRooms().size());
}

using FloodGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;

void RoomFlood_reference(benchmark::State& state)
{
    GridLevel grid;
    const WalledGrid& walls = grid.grid;
    std::vector<int> component(size_t(WalledGrid::kWidth) * WalledGrid::kHeight);
    size_t rooms = 0;
    for (auto _ : state)
    {
        // The graph of equal grounds is made from the cells' names each time, as the flood reads them.
        FloodGraph graph(component.size());
        // Each cell links only to its east and south neighbours, so every adjacent pair is added
        // once. Cells join only when their definitions share a name, so wall cells form components
        // too.
        for (int z = 0; z < WalledGrid::kHeight; ++z)
            for (int x = 0; x < WalledGrid::kWidth; ++x)
            {
                const SYS::Symbol ground = grid.level.CellAt(x, z)->GetDef()->GetNameSymbol();
                if (x + 1 < WalledGrid::kWidth && grid.level.CellAt(x + 1, z)->GetDef()->GetNameSymbol() == ground)
                    boost::add_edge(size_t(z) * WalledGrid::kWidth + size_t(x),
                                    size_t(z) * WalledGrid::kWidth + size_t(x + 1), graph);
                if (z + 1 < WalledGrid::kHeight && grid.level.CellAt(x, z + 1)->GetDef()->GetNameSymbol() == ground)
                    boost::add_edge(size_t(z) * WalledGrid::kWidth + size_t(x),
                                    size_t(z + 1) * WalledGrid::kWidth + size_t(x), graph);
            }
        // Writes each vertex's component label into component, indexed the same way as ground.
        boost::connected_components(graph, component.data());
        std::set<int> open;
        // A component holding any non-wall cell counts as a room, which leaves wall components
        // out. Two Floor2 rooms joined through a door count once, because the door carries its
        // west or north room's ground.
        for (size_t n = 0; n < component.size(); ++n)
            if (walls.ground[n] != 0)
                open.insert(component[n]);
        rooms = open.size();
    }
    // Checked after timing: the last count must equal the number of rooms the level's own flood
    // finds.
    grid.level.BuildRooms();
    if (rooms != grid.level.GetRooms().size())
        state.SkipWithError("the components are not the rooms");
    state.counters["rooms"] = double(rooms);
}
} // namespace

BENCHMARK(PathFinder_ours)->Name("PathFinderVsLibtcodNoBends/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PathFinder_reference)->Name("PathFinderVsLibtcodNoBends/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(RoomFlood_ours)->Name("RoomFloodVsConnectedComponents/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RoomFlood_reference)->Name("RoomFloodVsConnectedComponents/reference")->Unit(benchmark::kMillisecond);
