/*
 * Pits the engine's SPM math types against glm on matching inputs. It times vector normalization,
 * inverse square roots, a chain of affine products, a transform-hierarchy update and quaternion
 * slerp. Inputs come from fixed-seed generators, and the glm copies are converted from the SPM
 * values, so both sides compute on the same numbers. Before timing, the hierarchy benchmark checks
 * that SPM's TNode and a flat recomputation over depth-first parent indices give the same world
 * positions.
 */
#include "math/SPM/Mtx4.h"
#include "math/SPM/Quat.h"
#include "math/SPM/TNode.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <random>
#include <vector>

namespace
{
// Each array benchmark works on 1024 elements.
constexpr int kCount = 1024;

// Seed 1 gives the same 1024 vectors on every call; GlmVectors converts this very list, so both
// sides match.
std::vector<SPM::V3d> Vectors()
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::vector<SPM::V3d> v(kCount);
    for (auto& p : v)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    return v;
}

std::vector<glm::vec3> GlmVectors()
{
    std::vector<glm::vec3> v;
    for (const SPM::V3d& p : Vectors())
        v.emplace_back(p.x, p.y, p.z);
    return v;
}

void Normalize_ours(benchmark::State& state)
{
    std::vector<SPM::V3d> v = Vectors();
    for (auto _ : state)
    {
        for (SPM::V3d& p : v)
            p = p.GetNormalized() * 2.0f;
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(Normalize_ours)->Name("Normalize/ours");

void Normalize_reference(benchmark::State& state)
{
    std::vector<glm::vec3> v = GlmVectors();
    for (auto _ : state)
    {
        for (glm::vec3& p : v)
            p = glm::normalize(p) * 2.0f;
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(Normalize_reference)->Name("Normalize/reference");

void InvSqrt_ours(benchmark::State& state)
{
    std::vector<SPM::V3d> v = Vectors();
    for (auto _ : state)
    {
        // The accumulated sum goes to DoNotOptimize, so the loop's work cannot be discarded.
        float sum = 0.0f;
        for (const SPM::V3d& p : v)
            sum += SPM::InvSqrt(p.SquareLength());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(InvSqrt_ours)->Name("InvSqrt/ours");

void InvSqrt_reference(benchmark::State& state)
{
    std::vector<glm::vec3> v = GlmVectors();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const glm::vec3& p : v)
            sum += glm::inversesqrt(glm::dot(p, p));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(InvSqrt_reference)->Name("InvSqrt/reference");

// A chain of transforms, each the product of the last with the next: the work of a hierarchy update.
void Product_ours(benchmark::State& state)
{
    // Local transform i has rotation angles (i, 2i, 3i) and position (i, 1, -i).
    std::vector<SPM::Mtx4> m(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        m[i].rot.SetPitchYawRoll(float(i), float(2 * i), float(3 * i));
        m[i].pos = {float(i), 1.0f, -float(i)};
    }
    std::vector<SPM::Mtx4> world(kCount);
    for (auto _ : state)
    {
        // Each world[i] needs world[i-1], so the products form one serial chain. The arguments go
        // child's local first, then the parent's world, matching Then in the glm version.
        world[0] = m[0];
        for (int i = 1; i < kCount; ++i)
            world[i].Multiply(m[i], world[i - 1]);
        benchmark::DoNotOptimize(world.data());
    }
}
BENCHMARK(Product_ours)->Name("Mtx4Product/ours");

// The same affine product in glm: a rotation and a translation, column vectors.
struct GlmAffine
{
    // A point maps to rot * p + pos.
    glm::mat3 rot;
    glm::vec3 pos;

    // This transform applied after the child's own.
    GlmAffine Then(const GlmAffine& child) const { return {rot * child.rot, rot * child.pos + pos}; }
};

GlmAffine ToGlm(const SPM::Mtx4& m)
{
    const SPM::Mtx3& r = m.rot;
    // glm::mat3 takes its nine scalars column by column, so right, up and at become its three
    // columns.
    return {glm::mat3(r.right.x, r.right.y, r.right.z, r.up.x, r.up.y, r.up.z, r.at.x, r.at.y, r.at.z),
            glm::vec3(m.pos.x, m.pos.y, m.pos.z)};
}

void Product_reference(benchmark::State& state)
{
    std::vector<GlmAffine> m(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        SPM::Mtx4 local;
        local.rot.SetPitchYawRoll(float(i), float(2 * i), float(3 * i));
        local.pos = {float(i), 1.0f, -float(i)};
        m[i] = ToGlm(local);
    }
    std::vector<GlmAffine> world(kCount);
    for (auto _ : state)
    {
        world[0] = m[0];
        for (int i = 1; i < kCount; ++i)
            world[i] = world[i - 1].Then(m[i]);
        benchmark::DoNotOptimize(world.data());
    }
}
BENCHMARK(Product_reference)->Name("Mtx4Product/reference");

// A hierarchy of 1,001 nodes (a root, 10 children, 90 grandchildren, 900 leaves), numbered depth
// first; each frame a tenth of the nodes get a new local transform and every world transform is
// read, as the renderer does.
constexpr int kBranching[3] = {10, 9, 10};

struct Hierarchy
{
    Hierarchy()
    {
        // Add recurses before returning, so indices are assigned depth first and every parent's
        // index is smaller than its children's. Depths 0 to 2 branch 10, 9 and 10 times, giving 1
        // + 10 + 90 + 900 = 1001 nodes; depth 3 adds no children.
        Add(-1, 0);
        std::mt19937 random(4);
        // One random node index per node, from seed 4; an index can repeat.
        for (std::size_t i = 0; i < parent.size(); ++i)
            changes.push_back(int(random() % parent.size()));
    }
    void Add(int parentIndex, int depth)
    {
        const int index = int(parent.size());
        parent.push_back(parentIndex);
        SPM::Mtx4 transform;
        transform.rot.SetPitchYawRoll(float(index), float(2 * index), float(3 * index));
        transform.pos = {float(index % 7), 1.0f, -float(index % 5)};
        local.push_back(transform);
        if (depth < 3)
            for (int child = 0; child < kBranching[depth]; ++child)
                Add(index, depth + 1);
    }
    // With 1001 nodes this is 100 moves per frame.
    int MovingPerFrame() const { return int(parent.size()) / 10; }
    // The k-th node to move in a frame, and its new local transform.
    int Moved(int frame, int k) const { return changes[(size_t(frame) * MovingPerFrame() + k) % changes.size()]; }
    // The node keeps its original position and gets the rotation (frame, 5, k). Example: frame 3,
    // k 7 moves changes[(3*100 + 7) % 1001] = changes[307].
    SPM::Mtx4 Changed(int frame, int k) const
    {
        SPM::Mtx4 changed = local[Moved(frame, k)];
        changed.rot.SetPitchYawRoll(float(frame), 5.0f, float(k));
        return changed;
    }

    std::vector<int> parent;
    std::vector<SPM::Mtx4> local;
    std::vector<int> changes;
};

// Our nodes, linked as the hierarchy says.
class OurHierarchy
{
public:
    // nodes_ is sized here and never resized, so the element pointers handed to SetParent stay
    // valid.
    explicit OurHierarchy(const Hierarchy& shape) : shape_(shape), nodes_(shape.parent.size())
    {
        for (std::size_t i = 0; i < nodes_.size(); ++i)
        {
            nodes_[i].SetLocalMatrix(shape.local[i]);
            if (shape.parent[i] >= 0)
                nodes_[i].SetParent(&nodes_[shape.parent[i]]);
        }
    }
    // One frame's moves, then the sum of every world position's coordinates.
    float Frame(int frame)
    {
        // A node listed twice in one frame's moves ends with the last Changed value.
        for (int k = 0; k < shape_.MovingPerFrame(); ++k)
            nodes_[shape_.Moved(frame, k)].SetLocalMatrix(shape_.Changed(frame, k));
        float sum = 0.0f;
        for (SPM::TNode& node : nodes_)
        {
            const SPM::V3d& p = node.GetWorldMatrix().pos;
            sum += p.x + p.y + p.z;
        }
        return sum;
    }

private:
    const Hierarchy& shape_;
    std::vector<SPM::TNode> nodes_;
};

// The flat form: parent indices in depth-first order, so one pass recomputes the moved nodes and
// everything under them, each after its parent.
class FlatHierarchy
{
public:
    // Every moved_ flag starts at 1, so the first Frame computes every world transform.
    explicit FlatHierarchy(const Hierarchy& shape)
        : shape_(shape), world_(shape.local.size()), moved_(shape.local.size(), 1)
    {
        for (const SPM::Mtx4& m : shape.local)
            local_.push_back(ToGlm(m));
    }
    float Frame(int frame)
    {
        for (int k = 0; k < shape_.MovingPerFrame(); ++k)
        {
            const int node = shape_.Moved(frame, k);
            local_[node] = ToGlm(shape_.Changed(frame, k));
            moved_[node] = 1;
        }
        float sum = 0.0f;
        for (std::size_t i = 0; i < local_.size(); ++i)
        {
            const int parent = shape_.parent[i];
            // Parents come before children, so moved_[parent] is final by the time i is reached,
            // and one pass flags a whole subtree. Moving node 1 flags nodes 1 to 100.
            if (parent >= 0 && moved_[parent])
                moved_[i] = 1;
            if (moved_[i])
                world_[i] = parent < 0 ? local_[i] : world_[parent].Then(local_[i]);
            sum += world_[i].pos.x + world_[i].pos.y + world_[i].pos.z;
        }
        // The flags are cleared only after the whole pass has used them.
        std::fill(moved_.begin(), moved_.end(), 0);
        return sum;
    }

private:
    const Hierarchy& shape_;
    std::vector<GlmAffine> local_;
    std::vector<GlmAffine> world_;
    std::vector<char> moved_;
};

// Both sides' world positions agree, frame after frame.
bool SameWorlds(const Hierarchy& shape)
{
    OurHierarchy ours(shape);
    FlatHierarchy flat(shape);
    for (int frame = 0; frame < 30; ++frame)
    {
        const float a = ours.Frame(frame), b = flat.Frame(frame);
        // Only per-frame sums are compared. The tolerance is relative, with a floor of 1: b = 2000
        // allows a difference of 0.2, and b = 0.5 allows 1e-4.
        if (std::fabs(a - b) > 1e-4f * std::max(1.0f, std::fabs(b)))
            return false;
    }
    return true;
}

void Hierarchy_ours(benchmark::State& state)
{
    const Hierarchy shape;
    // The check runs on its own instances before timing, so its 30 frames leave the timed
    // hierarchy untouched.
    if (!SameWorlds(shape))
        state.SkipWithError("our world transforms differ from the flat form's");
    OurHierarchy ours(shape);
    // The frame number grows each iteration, so each one moves a different set of nodes.
    int frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ours.Frame(frame++));
}
BENCHMARK(Hierarchy_ours)->Name("TransformHierarchy/ours");

void Hierarchy_reference(benchmark::State& state)
{
    const Hierarchy shape;
    FlatHierarchy flat(shape);
    int frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(flat.Frame(frame++));
}
BENCHMARK(Hierarchy_reference)->Name("TransformHierarchy/reference");

void Slerp_ours(benchmark::State& state)
{
    std::vector<SPM::Quat> q(kCount);
    const std::vector<SPM::V3d> axes = Vectors();
    for (int i = 0; i < kCount; ++i)
        q[i].SetAxisAngle(axes[i], float(i));
    std::vector<SPM::Quat> out(kCount);
    for (auto _ : state)
    {
        for (int i = 1; i < kCount; ++i)
            out[i] = SPM::Quat::Slerp(q[i - 1], q[i], 0.3f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Slerp_ours)->Name("Slerp/ours");

void Slerp_reference(benchmark::State& state)
{
    std::vector<glm::quat> q(kCount);
    const std::vector<SPM::V3d> axes = Vectors();
    for (int i = 0; i < kCount; ++i)
    {
        SPM::Quat s;
        s.SetAxisAngle(axes[i], float(i));
        // glm::quat's four-scalar constructor takes w first, then x, y, z.
        q[i] = glm::quat(s.RealPart, s.ImaginaryPart.x, s.ImaginaryPart.y, s.ImaginaryPart.z);
    }
    std::vector<glm::quat> out(kCount);
    for (auto _ : state)
    {
        for (int i = 1; i < kCount; ++i)
            out[i] = glm::slerp(q[i - 1], q[i], 0.3f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Slerp_reference)->Name("Slerp/reference");
} // namespace
