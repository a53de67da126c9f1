/*
 * Tests the transform node tree. A node's world matrix is its local matrix times its parent's
 * world, cached behind a dirty flag. Changing a local matrix or a link sets that flag on the node
 * and everything below it, and reading the world clears it. The tests link small chains with
 * SetParent, cut them with RemoveChild, destruction or Reset, and read worlds back, checking
 * positions and which nodes are left dirty. A final randomised test keeps a plain mirror of
 * parents, locals and ignore flags and compares each sampled world with one worked out from that
 * mirror.
 */
#include "math/SPM/TNode.h"

#include "MathTestSupport.h"

#include <random>
#include <vector>

using namespace SPM;

namespace
{
// Pure translation: an identity rotation block with (x, y, z) as the position.
Mtx4 Translation(float x, float y, float z)
{
    return Mtx4(Mtx3::GetIdentity(), {x, y, z});
}

// Identity with the rotation block turned about Z; at 90 degrees a child at (1, 0, 0) lands on (0,
// 1, 0).
Mtx4 TurnAboutZ(float degrees)
{
    Mtx4 m = Mtx4::GetIdentity();
    m.rot.SetRotationZ(degrees);
    return m;
}
} // namespace

TEST(TNode, NewNodeReadsTheIdentity)
{
    TNode node;
    // A fresh node starts dirty, and the first world read clears the flag.
    EXPECT_TRUE(node.IsDirty());
    EXPECT_FALSE(node.GetWorldMatrix() != Mtx4::GetIdentity());
    EXPECT_FALSE(node.IsDirty());
}

TEST(TNode, WorldIsLocalTimesParentWorldAndFollowsGrandparents)
{
    TNode grandparent, parent, child;
    parent.SetParent(&grandparent);
    child.SetParent(&parent);
    parent.SetLocalMatrix(TurnAboutZ(90.0f));
    child.SetLocalMatrix(Translation(1, 0, 0));
    // The parent's 90-degree turn carries the child's (1, 0, 0) to (0, 1, 0); the grandparent is
    // still identity.
    ExpectNear(V3d(0, 1, 0), child.GetWorldMatrix().pos);

    // Moving only the grandparent must mark every descendant dirty, not just its direct child.
    grandparent.SetLocalMatrix(Translation(0, 0, 5));
    EXPECT_TRUE(child.IsDirty());
    EXPECT_TRUE(parent.IsDirty());
    // The read recomputes up the chain, (0, 1, 0) plus (0, 0, 5), and leaves the ancestors clean
    // as well.
    ExpectNear(V3d(0, 1, 5), child.GetWorldMatrix().pos);
    EXPECT_FALSE(parent.IsDirty());
    EXPECT_FALSE(grandparent.IsDirty());

    // While the parent is ignored the world is just the local, and ancestor moves do not reach it.
    child.SetIgnoreParent(true);
    EXPECT_FALSE(child.GetWorldMatrix() != child.GetLocalMatrix());
    grandparent.SetLocalMatrix(Translation(7, 0, 0));
    EXPECT_FALSE(child.GetWorldMatrix() != child.GetLocalMatrix());
    child.SetIgnoreParent(false);
    // Clearing the flag must pick up the grandparent move made in the meantime: (0, 1, 0) plus (7,
    // 0, 0).
    ExpectNear(V3d(7, 1, 0), child.GetWorldMatrix().pos);
}

TEST(TNode, ChildListHoldsNewestFirst)
{
    TNode parent, a, b, c;
    // Each SetParent puts the node at the head of the child list, so b, added last, comes first.
    a.SetParent(&parent);
    b.SetParent(&parent);
    EXPECT_EQ(&b, parent.GetFirstChild());
    EXPECT_EQ(&a, b.GetNextSibling());

    a.SetLocalMatrix(Translation(1, 2, 3));
    // Setting the same parent again moves a to the head instead of adding it twice, and keeps its
    // local matrix.
    a.SetParent(&parent);
    EXPECT_EQ(&a, parent.GetFirstChild());
    EXPECT_EQ(&b, a.GetNextSibling());
    EXPECT_EQ(nullptr, b.GetNextSibling());
    ExpectNear(V3d(1, 2, 3), a.GetLocalMatrix().pos);

    // Removal unlinks a from the sibling chain and clears its parent pointer.
    parent.RemoveChild(&a);
    EXPECT_EQ(&b, parent.GetFirstChild());
    EXPECT_EQ(nullptr, b.GetNextSibling());
    EXPECT_EQ(nullptr, a.GetParent());

    // Not a child: the list stays, the node is still cut loose.
    c.SetParent(&a);
    // These reads leave a and c clean, so the dirty flag checked below can only come from the
    // removal.
    a.GetWorldMatrix();
    c.GetWorldMatrix();
    parent.RemoveChild(&c);
    EXPECT_EQ(&b, parent.GetFirstChild());
    EXPECT_EQ(nullptr, c.GetParent());
    EXPECT_TRUE(c.IsDirty());
}

TEST(TNode, DestroyingAParentLeavesDirtyRoots)
{
    TNode grandparent, child;
    {
        // The parent lives only in this block; its destructor must unlink it from the grandparent
        // and orphan the child.
        TNode parent;
        parent.SetParent(&grandparent);
        child.SetParent(&parent);
        child.SetLocalMatrix(Translation(4, 0, 0));
        parent.SetLocalMatrix(Translation(0, 4, 0));
        child.GetWorldMatrix();
    }
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(nullptr, grandparent.GetFirstChild());
    // The orphan is dirty, and its world falls back to its own (4, 0, 0) without the parent's (0,
    // 4, 0).
    EXPECT_TRUE(child.IsDirty());
    ExpectNear(V3d(4, 0, 0), child.GetWorldMatrix().pos);
}

TEST(TNode, CopiesTakeTransformsButNeverLinks)
{
    TNode parent, node, child;
    node.SetParent(&parent);
    child.SetParent(&node);
    node.SetLocalMatrix(Translation(1, 0, 0));
    parent.SetLocalMatrix(Translation(0, 1, 0));
    node.GetWorldMatrix();

    // Copy construction takes the transform but no parent, children or siblings, and leaves the
    // source's links intact.
    TNode copy(node);
    EXPECT_EQ(nullptr, copy.GetParent());
    EXPECT_EQ(nullptr, copy.GetFirstChild());
    EXPECT_EQ(&node, parent.GetFirstChild());
    EXPECT_EQ(nullptr, node.GetNextSibling());
    // With no parent, the copy's world is the local (1, 0, 0), not (1, 1, 0).
    ExpectNear(V3d(1, 0, 0), copy.GetWorldMatrix().pos);

    TNode other, otherChild;
    otherChild.SetParent(&other);
    // Copy assignment keeps the target's own children and leaves the source's links alone; only
    // the transform is taken.
    other = node;
    EXPECT_EQ(&otherChild, other.GetFirstChild());
    EXPECT_EQ(&child, node.GetFirstChild());
    EXPECT_EQ(nullptr, child.GetNextSibling());
    // otherChild has an identity local under other, which now holds node's (1, 0, 0).
    ExpectNear(V3d(1, 0, 0), otherChild.GetWorldMatrix().pos);

    // Reset returns true here, drops the parent and children, and restores the identity local.
    EXPECT_TRUE(node.Reset());
    EXPECT_EQ(nullptr, node.GetParent());
    EXPECT_EQ(nullptr, node.GetFirstChild());
    EXPECT_EQ(nullptr, parent.GetFirstChild());
    EXPECT_FALSE(node.GetLocalMatrix() != Mtx4::GetIdentity());
}

// Random moves, turns, re-links and partial reads over a small forest: every world read equals the
// one worked from the locals up the current links, whatever was left dirty or clean before.
TEST(TNode, WorldsFollowEveryChangeInAnyOrder)
{
    constexpr int kNodes = 24;
    std::vector<TNode> nodes(kNodes);
    std::vector<int> parent(kNodes, -1);
    std::vector<bool> ignores(kNodes, false);
    std::mt19937 random(11);
    // Returns a value in 0 to count - 1 from the fixed-seed generator, so a failing run repeats
    // step for step.
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    // Walks up the mirrored parents from node; true when root is met, which includes node == root.
    const auto isInSubtree = [&parent](int node, int root)
    {
        for (int at = node; at >= 0; at = parent[size_t(at)])
            if (at == root)
                return true;
        return false;
    };
    std::vector<Mtx4> local(kNodes, Mtx4::GetIdentity());
    // Multiplies locals upward, in the node's own local-times-parent order, until it reaches a
    // root or a node that ignores its parent.
    const auto expectedWorld = [&](int node)
    {
        Mtx4 world = local[size_t(node)];
        for (int at = node; parent[size_t(at)] >= 0 && !ignores[size_t(at)]; at = parent[size_t(at)])
            world = world * local[size_t(parent[size_t(at)])];
        return world;
    };
    for (int step = 0; step < 4000; ++step)
    {
        const int node = pick(kNodes);
        // Five outcomes: 0 sets a local, 1 sets ignore with a one-in-four chance, 2 re-links, and
        // 3 and 4 read, so about two steps in five are reads.
        switch (pick(5))
        {
        case 0:
        {
            Mtx4 m;
            m.rot.SetPitchYawRoll(float(pick(360)), float(pick(360)), float(pick(360)));
            // Positions are whole numbers from -2 to 2 on each axis.
            m.pos = {float(pick(5)) - 2.0f, float(pick(5)) - 2.0f, float(pick(5)) - 2.0f};
            nodes[size_t(node)].SetLocalMatrix(m);
            local[size_t(node)] = m;
            break;
        }
        case 1:
            ignores[size_t(node)] = pick(4) == 0;
            nodes[size_t(node)].SetIgnoreParent(ignores[size_t(node)]);
            break;
        case 2:
        {
            const int newParent = pick(kNodes);
            // Attaching under its own subtree would make a cycle; in that case the node is
            // detached instead, if it has a parent.
            if (!isInSubtree(newParent, node))
            {
                nodes[size_t(node)].SetParent(&nodes[size_t(newParent)]);
                parent[size_t(node)] = newParent;
            }
            else if (parent[size_t(node)] >= 0)
            {
                nodes[size_t(parent[size_t(node)])].RemoveChild(&nodes[size_t(node)]);
                parent[size_t(node)] = -1;
            }
            break;
        }
        default:
            SCOPED_TRACE(step);
            // The step number appears in failure output; a tolerance of 1e-3 absorbs float drift
            // along long chains.
            ExpectNear(expectedWorld(node), nodes[size_t(node)].GetWorldMatrix(), 1e-3f);
        }
        // Stops at the first failure so that one broken cache does not flood the log with
        // follow-on errors.
        if (HasFailure())
            return;
    }
}
