#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A* over nodes that carry their own search state, so a search allocates nothing per node: the
// nodes of a graph derive from AStarNode<T>, a search from AStar<T>. Costs are unsigned integers;
// a step cost of -1 forbids the step. One search at a time runs over a set of nodes, and every
// node it touched is clean again when it returns.
namespace AIE
{
template <class T> class AStar;

template <class T> class AStarNode
{
public:
    AStarNode() = default;
    // A copy is a fresh node: search state belongs to the node where the search left it.
    AStarNode(const AStarNode&) {}
    AStarNode& operator=(const AStarNode&) { return *this; }
    virtual ~AStarNode() = default;

    // Relaxes every neighbour the node may step to (search.Relax (this, neighbour, goal)).
    virtual void ExpandNeighbours(AStar<T>& search, T* goal) = 0;

    // A node type with search state of its own hides this with a version that also clears it.
    void ResetSearchState()
    {
        inOpen = false;
        inClosed = false;
        costSoFar = 0;
        estimatedCost = 0;
        parent = nullptr;
    }

    bool inOpen = false;
    bool inClosed = false;
    // g, and f = g + heuristic.
    uint32_t costSoFar = 0;
    uint32_t estimatedCost = 0;
    T* parent = nullptr;
    // The node's slot in the open heap while inOpen: a lowered cost moves it up from there.
    uint32_t heapSlot = 0;
};

template <class T> class AStar
{
public:
    virtual ~AStar() = default;

    // On success Path holds the nodes after start up to goal (goal alone when start is goal) and
    // BuildPath has run; its answer is the result. The search is unbounded: an unreachable goal
    // costs every reachable node.
    bool Search(T* start, T* goal)
    {
        if (!start || !goal)
            return false;
        openList_.clear();
        path_.clear();
        closedList_.clear();
        closedList_.reserve(100);
        start->costSoFar = 0;
        start->estimatedCost = Heuristic(start, goal);
        start->parent = nullptr;
        start->inOpen = true;
        PushOpen(start);
        while (!openList_.empty())
        {
            T* node = PopOpen();
            node->inOpen = false;
            if (IsGoal(node, goal))
                return FinishPath(node);
            // Closed before its neighbours are relaxed, so that a loop back to it is no way in.
            node->inClosed = true;
            closedList_.push_back(node);
            Expand(node, goal);
        }
        ResetNodes(closedList_);
        closedList_.clear();
        return false;
    }

    // Links to from from when that is the cheapest way to it so far; a closed node so reached is
    // opened again. True when to was (re)linked.
    bool Relax(T* from, T* to, T* goal)
    {
        const int64_t cost = StepCost(from, to);
        if (cost < 0)
            return false;
        const uint32_t g = from->costSoFar + uint32_t(cost);
        if ((to->inOpen || to->inClosed) && to->costSoFar <= g)
            return false;
        to->parent = from;
        to->costSoFar = g;
        to->estimatedCost = goal ? g + Heuristic(to, goal) : g;
        OnLinked(from, to);
        to->inClosed = false;
        if (to->inOpen)
        {
            MoveUp(to->heapSlot);
            return true;
        }
        to->inOpen = true;
        PushOpen(to);
        return true;
    }

    // The nodes of the last successful search, their search state already cleared.
    const std::vector<T*>& Path() const { return path_; }

protected:
    virtual void Expand(T* node, T* goal) { node->ExpandNeighbours(*this, goal); }
    virtual uint32_t Heuristic(const T* node, const T* goal) = 0;
    virtual void OnLinked(T* /*from*/, T* /*to*/) {}
    virtual bool IsGoal(const T* node, const T* goal) { return node == goal; }
    virtual bool BuildPath(const std::vector<T*>& /*path*/) { return true; }
    // The cost of the step, -1 when it is forbidden.
    virtual int64_t StepCost(const T* from, const T* to) = 0;

private:
    bool FinishPath(T* goal)
    {
        for (T* node = goal; node->parent;)
        {
            T* parent = node->parent;
            path_.push_back(node);
            node = parent;
        }
        if (path_.empty())
            path_.push_back(goal);
        for (size_t i = 0, j = path_.size(); i + 1 < j; ++i, --j)
            std::swap(path_[i], path_[j - 1]);
        ResetNodes(path_);
        const bool built = BuildPath(path_);
        ResetNodes(openList_);
        ResetNodes(closedList_);
        openList_.clear();
        closedList_.clear();
        return built;
    }

    static void ResetNodes(const std::vector<T*>& nodes)
    {
        for (T* node : nodes)
            node->ResetSearchState();
    }

    // A binary min-heap on estimatedCost whose nodes know their slot.
    void PushOpen(T* node)
    {
        openList_.push_back(node);
        MoveUp(uint32_t(openList_.size() - 1));
    }

    T* PopOpen()
    {
        T* top = openList_.front();
        T* last = openList_.back();
        openList_.pop_back();
        if (!openList_.empty())
        {
            openList_[0] = last;
            last->heapSlot = 0;
            MoveDown(0);
        }
        return top;
    }

    void MoveUp(uint32_t slot)
    {
        T* node = openList_[slot];
        while (slot > 0)
        {
            const uint32_t parentSlot = (slot - 1) / 2;
            T* parent = openList_[parentSlot];
            if (parent->estimatedCost <= node->estimatedCost)
                break;
            Place(parent, slot);
            slot = parentSlot;
        }
        Place(node, slot);
    }

    void MoveDown(uint32_t slot)
    {
        T* node = openList_[slot];
        const uint32_t size = uint32_t(openList_.size());
        for (;;)
        {
            uint32_t child = 2 * slot + 1;
            if (child >= size)
                break;
            if (child + 1 < size && openList_[child + 1]->estimatedCost < openList_[child]->estimatedCost)
                ++child;
            if (node->estimatedCost <= openList_[child]->estimatedCost)
                break;
            Place(openList_[child], slot);
            slot = child;
        }
        Place(node, slot);
    }

    void Place(T* node, uint32_t slot)
    {
        openList_[slot] = node;
        node->heapSlot = slot;
    }

    std::vector<T*> openList_;
    std::vector<T*> path_;
    // Every node expanded, only to clean it afterwards.
    std::vector<T*> closedList_;
};
} // namespace AIE
