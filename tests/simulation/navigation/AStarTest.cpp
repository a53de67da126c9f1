// The generic A* search on hand-made graphs, against a Dijkstra search written here.
#include "simulation/navigation/AStar.h"

#include <gtest/gtest.h>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace
{
// Each outgoing edge is offered to Relax in the order it was linked, which fixes the order in
// which the search opens neighbours.
struct GraphNode : AIE::AStarNode<GraphNode>
{
    void ExpandNeighbours(AIE::AStar<GraphNode>& search, GraphNode* goal) override
    {
        for (const Edge& edge : edges)
            search.Relax(this, edge.to, goal);
    }

    struct Edge
    {
        GraphNode* to;
        int64_t cost;
    };
    std::vector<Edge> edges;
    // The index in Graph::nodes, used to report paths and to look up reference costs.
    int id = 0;
};

// No heuristic: the search is Dijkstra's with the heap's order, which any consistent heuristic keeps.
class GraphSearch : public AIE::AStar<GraphNode>
{
public:
    // The node ids of the last path built, in walking order.
    std::vector<int> built;

protected:
    uint32_t Heuristic(const GraphNode*, const GraphNode*) override { return 0; }
    // Uses the first edge from from to to; Link keeps only one per pair. A missing edge gives -1,
    // and the EdgeCases test shows that a negative cost is treated as no step.
    int64_t StepCost(const GraphNode* from, const GraphNode* to) override
    {
        for (const GraphNode::Edge& edge : from->edges)
            if (edge.to == to)
                return edge.cost;
        return -1;
    }
    // The path excludes the start unless the start is the goal. Reaching 1 from 0 builds {1}, and
    // reaching 0 from 0 builds {0}.
    bool BuildPath(const std::vector<GraphNode*>& path) override
    {
        built.clear();
        for (const GraphNode* node : path)
            built.push_back(node->id);
        return true;
    }
};

struct Graph
{
    // The vector is sized once and never grows, so the node pointers stored in edges and handed to
    // the search stay valid.
    explicit Graph(int size) : nodes(size_t(size))
    {
        for (int i = 0; i < size; ++i)
            nodes[size_t(i)].id = i;
    }
    // One edge from a node to another: a second one is ignored.
    void Link(int from, int to, int64_t cost)
    {
        for (const GraphNode::Edge& edge : nodes[size_t(from)].edges)
            if (edge.to->id == to)
                return;
        nodes[size_t(from)].edges.push_back({&nodes[size_t(to)], cost});
    }
    GraphNode* operator[](int i) { return &nodes[size_t(i)]; }

    // The cheapest cost from start to every node: a plain Dijkstra with stale entries skipped.
    std::vector<uint64_t> ReferenceCosts(int start)
    {
        // The maximum marks a node as unreached.
        std::vector<uint64_t> best(nodes.size(), std::numeric_limits<uint64_t>::max());
        using Entry = std::pair<uint64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        best[size_t(start)] = 0;
        open.push({0, start});
        while (!open.empty())
        {
            const auto [cost, node] = open.top();
            open.pop();
            // An entry is stale when a cheaper push for the same node came later. It is skipped so
            // that no node expands twice.
            if (cost != best[size_t(node)])
                continue;
            for (const GraphNode::Edge& edge : nodes[size_t(node)].edges)
            {
                // A negative cost wraps to a huge value here, but the edge.cost >= 0 check rejects
                // it, matching StepCost's forbidden steps.
                const uint64_t through = cost + uint64_t(edge.cost);
                if (edge.cost >= 0 && through < best[size_t(edge.to->id)])
                {
                    best[size_t(edge.to->id)] = through;
                    open.push({through, edge.to->id});
                }
            }
        }
        return best;
    }

    // The cost of walking the path from start.
    uint64_t CostOf(int start, const std::vector<int>& path)
    {
        // Each step adds the cost of the edge from the current node to the next one. The start
        // itself is not in path.
        uint64_t cost = 0;
        int at = start;
        for (int next : path)
        {
            for (const GraphNode::Edge& edge : nodes[size_t(at)].edges)
                if (edge.to->id == next)
                {
                    cost += uint64_t(edge.cost);
                    break;
                }
            at = next;
        }
        return cost;
    }

    // Checks that a search has reset every bookkeeping field of every node, whether it succeeded
    // or failed.
    bool AllClean() const
    {
        for (const GraphNode& node : nodes)
            if (node.inOpen || node.inClosed || node.costSoFar || node.estimatedCost || node.parent)
                return false;
        return true;
    }

    std::vector<GraphNode> nodes;
};

TEST(AStarTest, ALoweredOpenNodeMovesUpTheHeap)
{
    // S opens A 1, R 5, Q 50, G 40, X 100, Y 100, Z 100 in that order; A lowers X to 2. A heap
    // left unordered for the lowered X pops G at 40 before X (the path S G); the cheapest path
    // is S A X G at 3.
    enum
    {
        S,
        A,
        R,
        Q,
        G,
        X,
        Y,
        Z
    };
    Graph graph(8);
    // The link order fixes the open order. A pops first at 1 and lowers X from 100 to 2, after X
    // was pushed behind the 40 of G.
    for (const auto& [to, cost] : {std::pair{A, 1}, {R, 5}, {Q, 50}, {G, 40}, {X, 100}, {Y, 100}, {Z, 100}})
        graph.Link(S, to, cost);
    graph.Link(A, X, 1);
    graph.Link(X, G, 1);

    GraphSearch search;
    ASSERT_TRUE(search.Search(graph[S], graph[G]));
    EXPECT_EQ(search.built, (std::vector<int>{A, X, G}));
    // S to A to X to G costs 1 + 1 + 1 = 3, against 40 for S to G directly.
    EXPECT_EQ(graph.CostOf(S, search.built), graph.ReferenceCosts(S)[G]);
    EXPECT_TRUE(graph.AllClean());
}

TEST(AStarTest, EdgeCases)
{
    Graph graph(4);
    graph.Link(0, 1, 10);
    // The only way into 2 is forbidden, and nothing links to 3, so both are unreachable.
    graph.Link(1, 2, -1); // forbidden
    GraphSearch search;

    EXPECT_FALSE(search.Search(nullptr, graph[1]));
    EXPECT_FALSE(search.Search(graph[0], nullptr));

    ASSERT_TRUE(search.Search(graph[0], graph[0]));
    EXPECT_EQ(search.built, (std::vector<int>{0})) << "the start alone when it is the goal";

    EXPECT_FALSE(search.Search(graph[0], graph[2])) << "a forbidden step is no step";
    EXPECT_FALSE(search.Search(graph[0], graph[3]));
    EXPECT_TRUE(graph.AllClean()) << "a failed search cleans every node it reached";

    ASSERT_TRUE(search.Search(graph[0], graph[1]));
    EXPECT_EQ(search.built, (std::vector<int>{1}));
    EXPECT_TRUE(graph.AllClean());
}

TEST(AStarTest, RandomGraphsGiveTheCheapestPath)
{
    // A fixed seed keeps the graphs the same on every run. Random links may repeat a pair, which
    // Link ignores, or loop a node to itself.
    std::mt19937 random(41);
    for (int round = 0; round < 40; ++round)
    {
        const int size = 30 + round;
        Graph graph(size);
        std::uniform_int_distribution<int> node(0, size - 1), cost(1, 30);
        for (int e = 0; e < size * 3; ++e)
            graph.Link(node(random), node(random), cost(random));
        const int start = node(random);
        const std::vector<uint64_t> best = graph.ReferenceCosts(start);
        GraphSearch search;
        for (int goal = 0; goal < size; ++goal)
        {
            const bool found = search.Search(graph[start], graph[goal]);
            ASSERT_EQ(found, best[size_t(goal)] != std::numeric_limits<uint64_t>::max()) << round << " " << goal;
            // The start is skipped because built is {start}, and CostOf would add the cost of a
            // self-loop if one were drawn.
            if (found && goal != start)
            {
                EXPECT_EQ(graph.CostOf(start, search.built), best[size_t(goal)]) << round << " " << goal;
            }
            ASSERT_TRUE(graph.AllClean()) << round << " " << goal;
        }
    }
}
} // namespace
