#include "math/CLN/VisibilityTester.h"
#include "math/SPM/Camera.h"
#include "world/VisibilityQuery.h"
#include "world/WorldTestSupport.h"

// Bullet's inlined plane classification trips -Wmaybe-uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#pragma GCC diagnostic pop
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace
{
using WorldTest::BoxElement;
using WorldTest::SpatialBinaryTree;
using Query = WLD::Detail::VisibilityQuery<WLD::WLD2Traits>;

// A level of 1000 x 40 x 1000 units with small boxes spread over the ground.
const SPM::V3d kLevelMinimum(0.0f, 0.0f, 0.0f);
const SPM::V3d kLevelMaximum(1000.0f, 40.0f, 1000.0f);

std::vector<CLN::AABox> MakeBoxes(int count)
{
    std::mt19937 random(12345u);
    std::uniform_real_distribution<float> ground(5.0f, 995.0f);
    std::uniform_real_distribution<float> height(0.5f, 10.0f);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    std::vector<CLN::AABox> boxes(count);
    for (CLN::AABox& box : boxes)
        box.Set({size(random), size(random), size(random)}, {ground(random), height(random), ground(random)});
    return boxes;
}

// The default camera (60-degree view, clip distances 10 and 250) near the ground, looking across the level.
CLN::Frustum MakeViewFrustum()
{
    SPM::Camera camera;
    camera.SetViewportSize(800, 600);
    SPM::Mtx3 turn;
    turn.SetDirAtAndUp(SPM::V3d(0.6f, -0.05f, 0.8f).GetNormalized(), {0.0f, 1.0f, 0.0f});
    camera.Node.SetLocalMatrix(SPM::Mtx4(turn, {300.0f, 20.0f, 250.0f}));
    CLN::Frustum frustum;
    CLN::Frustum::SetFromCamera(frustum, camera);
    return frustum;
}

struct World
{
    explicit World(int count) : tree(kLevelMinimum, kLevelMaximum)
    {
        for (const CLN::AABox& box : MakeBoxes(count))
        {
            elements.push_back(std::make_unique<BoxElement>(box));
            tree.Insert(*elements.back());
        }
        query.SetTree(&tree);
        query.GetFrustum() = MakeViewFrustum();
    }

    SpatialBinaryTree tree;
    std::vector<std::unique_ptr<BoxElement>> elements;
    Query query;
};

// One frame of the camera's query: the frame number advances, as it does in the game.
void TreeQuery(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        ++SYS::FpsCounter.totalFrames;
        world.query.Classify();
        world.query.Execute();
        benchmark::DoNotOptimize(world.query.GetVisibleCount());
    }
    state.counters["visible"] = world.query.GetVisibleCount();
    state.counters["tested"] = world.query.GetElementsTested();
    state.counters["cached"] = world.query.GetElementsFromCache();
    state.counters["cells"] = world.query.GetCellsClassified();
}

void PlainLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<CLN::AABox> boxes = MakeBoxes(count);
    const CLN::Frustum frustum = MakeViewFrustum();
    std::vector<const CLN::AABox*> visible;
    for (auto _ : state)
    {
        visible.clear();
        for (const CLN::AABox& box : boxes)
        {
            if (CLN::TestVisibility(frustum, box) != CLN::kOutside)
                visible.push_back(&box);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
}

struct CollectLeaves : btDbvt::ICollide
{
    void Process(const btDbvtNode* leaf) override { visible->push_back(leaf->data); }
    std::vector<void*>* visible;
};

void BulletDbvt(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<CLN::AABox> boxes = MakeBoxes(count);
    btDbvt tree;
    for (CLN::AABox& box : boxes)
    {
        SPM::V3d minimum;
        SPM::V3d maximum;
        box.GetBounds(minimum, maximum);
        tree.insert(btDbvtVolume::FromMM(btVector3(minimum.x, minimum.y, minimum.z),
                                         btVector3(maximum.x, maximum.y, maximum.z)),
                    &box);
    }
    tree.optimizeTopDown();
    const CLN::Frustum frustum = MakeViewFrustum();
    btVector3 normals[6];
    btScalar offsets[6];
    for (int k = 0; k < 6; ++k)
    {
        const SPM::Plane& plane = frustum.Plane[k];
        normals[k] = btVector3(plane.Normal.x, plane.Normal.y, plane.Normal.z);
        offsets[k] = -plane.Distance;
    }
    std::vector<void*> visible;
    CollectLeaves collect;
    collect.visible = &visible;
    for (auto _ : state)
    {
        visible.clear();
        btDbvt::collideKDOP(tree.m_root, normals, offsets, 6, collect);
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(TreeQuery)->Name("VisibilityVsPlainLoop/ours")->Apply(Sizes);
BENCHMARK(PlainLoop)->Name("VisibilityVsPlainLoop/reference")->Apply(Sizes);
BENCHMARK(TreeQuery)->Name("VisibilityVsBulletDbvt/ours")->Apply(Sizes);
BENCHMARK(BulletDbvt)->Name("VisibilityVsBulletDbvt/reference")->Apply(Sizes);
} // namespace
