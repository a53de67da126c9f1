// A* on a level-sized eight-neighbour grid (10 a side step, 14 a diagonal, the heuristic ten times
// the cell distance rounded): AIE::AStar against Boost.Graph's astar_search over the same cells,
// edges in the same order, weights and heuristic, for 200 searches between far cells.
#include "WalledGrid.h"
#include "math/SPM/InvSqrt.h"
#include "simulation/navigation/AStar.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <cmath>
#include <memory>

namespace
{
using ZephBench::WalledGrid;

// The neighbour order of a cell's expansion.
constexpr int kBenchStepX[8] = {0, 0, -1, 1, 1, -1, 1, -1};
// Entries 0 to 3 are the straight steps and 4 to 7 the diagonals. MakeBoostGrid relies on this
// split to weigh d < 4 as 10 and the rest as 14, and both sides add neighbours in this one order.
constexpr int kBenchStepZ[8] = {-1, 1, 0, 0, -1, -1, 1, 1};

// Ten times the straight-line length of (dx, dz), rounded. Both heuristics use it so they agree:
// (3, 4) gives 50, and (1, 1) gives lround(14.14) = 14.
uint32_t BenchCellDistanceCost(int dx, int dz)
{
    return uint32_t(std::lround(10.0f * SPM::Sqrt(float(dx * dx + dz * dz))));
}

struct BenchGridCell : AIE::AStarNode<BenchGridCell>
{
    // A diagonal neighbour is relaxed whenever its own cell is open, whatever the two cells beside
    // it hold. MakeBoostGrid adds exactly the same edges.
    void ExpandNeighbours(AIE::AStar<BenchGridCell>& search, BenchGridCell* goal) override;

    // Base of the shared row-major cell array, set by OurGrid, so a cell can index its neighbours.
    BenchGridCell* cells = nullptr;
    int x = 0, z = 0;
    bool wall = false;
};

void BenchGridCell::ExpandNeighbours(AIE::AStar<BenchGridCell>& search, BenchGridCell* goal)
{
    for (int d = 0; d < 8; ++d)
    {
        const int nx = x + kBenchStepX[d], nz = z + kBenchStepZ[d];
        if (nx < 0 || nz < 0 || nx >= WalledGrid::kWidth || nz >= WalledGrid::kHeight)
            continue;
        // Row-major index: cell (3, 2) is cells[2 * 600 + 3] = cells[1203].
        BenchGridCell* next = cells + nz * WalledGrid::kWidth + nx;
        if (!next->wall)
            search.Relax(this, next, goal);
    }
}

class BenchGridSearch : public AIE::AStar<BenchGridCell>
{
public:
    // The cost of the last path found, from its start.
    uint32_t PathCost(const BenchGridCell* start)
    {
        uint32_t cost = 0;
        // Each step is charged from the cell before it, the first from start, with the same
        // StepCost the search used.
        for (const BenchGridCell* step : Path())
        {
            cost += uint32_t(StepCost(start, step));
            start = step;
        }
        return cost;
    }

protected:
    uint32_t Heuristic(const BenchGridCell* node, const BenchGridCell* goal) override
    {
        return BenchCellDistanceCost(node->x - goal->x, node->z - goal->z);
    }
    int64_t StepCost(const BenchGridCell* from, const BenchGridCell* to) override
    {
        // Neighbours differ by at most one on each axis, so a change in both coordinates means a
        // diagonal.
        return from->x != to->x && from->z != to->z ? 14 : 10;
    }
};

struct OurGrid
{
    // Every cell points back at the one array this object owns, so cells must not be used after it
    // is gone.
    OurGrid(const WalledGrid& grid) : cells(new BenchGridCell[size_t(WalledGrid::kWidth) * WalledGrid::kHeight])
    {
        for (int z = 0; z < WalledGrid::kHeight; ++z)
            for (int x = 0; x < WalledGrid::kWidth; ++x)
            {
                BenchGridCell& cell = At(x, z);
                cell.cells = cells.get();
                cell.x = x, cell.z = z;
                cell.wall = grid.IsWall(x, z);
            }
    }
    BenchGridCell& At(int x, int z) { return cells[size_t(z) * WalledGrid::kWidth + size_t(x)]; }

    std::unique_ptr<BenchGridCell[]> cells;
};

using BoostGrid = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, uint32_t>>;
using BoostVertex = boost::graph_traits<BoostGrid>::vertex_descriptor;

// Edges go from every cell, walls included, to each open in-grid neighbour. They are added in
// kBenchStep order so each vertex lists its out-edges as ExpandNeighbours relaxes them. Wall cells
// get outgoing edges but none come in.
BoostGrid MakeBoostGrid(const WalledGrid& grid)
{
    BoostGrid graph(size_t(WalledGrid::kWidth) * WalledGrid::kHeight);
    for (int z = 0; z < WalledGrid::kHeight; ++z)
        for (int x = 0; x < WalledGrid::kWidth; ++x)
            for (int d = 0; d < 8; ++d)
            {
                const int nx = x + kBenchStepX[d], nz = z + kBenchStepZ[d];
                if (nx < 0 || nz < 0 || nx >= WalledGrid::kWidth || nz >= WalledGrid::kHeight || grid.IsWall(nx, nz))
                    continue;
                boost::add_edge(BoostVertex(z * WalledGrid::kWidth + x), BoostVertex(nz * WalledGrid::kWidth + nx),
                                d < 4 ? 10u : 14u, graph);
            }
    return graph;
}

class BoostGridHeuristic : public boost::astar_heuristic<BoostGrid, uint32_t>
{
public:
    explicit BoostGridHeuristic(BoostVertex goal) : goal_(goal) {}
    uint32_t operator()(BoostVertex v) const
    {
        // Vertices are numbered z * kWidth + x, so modulo and division recover x and z: vertex
        // 1203 is (3, 2).
        const int dx = int(v % WalledGrid::kWidth) - int(goal_ % WalledGrid::kWidth);
        const int dz = int(v / WalledGrid::kWidth) - int(goal_ / WalledGrid::kWidth);
        return BenchCellDistanceCost(dx, dz);
    }

private:
    BoostVertex goal_;
};

struct BoostGoalReached
{
};

class BoostGoalVisitor : public boost::default_astar_visitor
{
public:
    explicit BoostGoalVisitor(BoostVertex goal) : goal_(goal) {}
    void examine_vertex(BoostVertex v, const BoostGrid&) const
    {
        // astar_search calls this as it takes a vertex off its queue. Throwing at the goal ends
        // the search there rather than after the whole grid is explored.
        if (v == goal_)
            throw BoostGoalReached();
    }

private:
    BoostVertex goal_;
};

// The cost of the path Boost finds, 0 when none.
uint32_t BoostSearch(const BoostGrid& graph, BoostVertex from, BoostVertex to, std::vector<BoostVertex>& predecessors,
                     std::vector<uint32_t>& distances)
{
    try
    {
        // astar_search initialises and fills both maps, which the caller sizes to the vertex count
        // and reuses across calls.
        boost::astar_search(
            graph, from, BoostGridHeuristic(to),
            boost::predecessor_map(&predecessors[0]).distance_map(&distances[0]).visitor(BoostGoalVisitor(to)));
    }
    catch (const BoostGoalReached&)
    {
        return distances[to];
    }
    // Reached when the queue empties without the goal being examined.
    return 0;
}

BoostVertex BoostVertexAt(std::pair<int, int> cell)
{
    return BoostVertex(cell.second * WalledGrid::kWidth + cell.first);
}

constexpr int kFarSearches = 200;

const WalledGrid& BenchGrid()
{
    // Built once on first call and shared. FarPairs is seeded, so every call returns the same
    // pairs for both benchmarks.
    static const WalledGrid grid;
    return grid;
}

void AStarGrid_ours(benchmark::State& state)
{
    // The cells are built before the timed loop, so only the 200 searches per iteration are
    // measured.
    OurGrid grid(BenchGrid());
    const auto pairs = BenchGrid().FarPairs(kFarSearches);
    BenchGridSearch search;
    for (auto _ : state)
        for (const auto& [from, to] : pairs)
            if (!search.Search(&grid.At(from.first, from.second), &grid.At(to.first, to.second)))
                state.SkipWithError("no path");
    state.counters["searches"] = kFarSearches;
}

void AStarGrid_reference(benchmark::State& state)
{
    const BoostGrid graph = MakeBoostGrid(BenchGrid());
    const auto pairs = BenchGrid().FarPairs(kFarSearches);
    std::vector<BoostVertex> predecessors(boost::num_vertices(graph));
    std::vector<uint32_t> distances(boost::num_vertices(graph));

    // Same input, same answer: every search finds a path of the cost ours finds.
    OurGrid ours(BenchGrid());
    BenchGridSearch search;
    // Untimed check before the loop: each pair is searched by both, and a Boost cost that differs
    // from PathCost marks the benchmark as failed.
    for (const auto& [from, to] : pairs)
    {
        BenchGridCell* start = &ours.At(from.first, from.second);
        search.Search(start, &ours.At(to.first, to.second));
        if (BoostSearch(graph, BoostVertexAt(from), BoostVertexAt(to), predecessors, distances) !=
            search.PathCost(start))
            state.SkipWithError("Boost's path costs differ from ours");
    }

    for (auto _ : state)
        for (const auto& [from, to] : pairs)
            benchmark::DoNotOptimize(
                BoostSearch(graph, BoostVertexAt(from), BoostVertexAt(to), predecessors, distances));
    state.counters["searches"] = kFarSearches;
}
} // namespace

BENCHMARK(AStarGrid_ours)->Name("AStarVsBoostGraph/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(AStarGrid_reference)->Name("AStarVsBoostGraph/reference")->Unit(benchmark::kMillisecond);
