#include "math/CLN/VisibilityTester.h"
#include "math/SPM/Camera.h"
#include "world/VisibilityQuery.h"
#include "world/WorldTestSupport.h"

// Bullet's inlined plane classification trips -Wmaybe-uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#pragma GCC diagnostic pop
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>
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

// The default camera (60-degree view, clip distances 10 and 250) near the ground, panning one
// degree a frame, so that cell states change and cached sightings age as they do in play.
class PanningCamera
{
public:
    PanningCamera()
    {
        SPM::Camera camera;
        camera.SetViewportSize(800, 600);
        for (int degree = 0; degree < 360; ++degree)
        {
            const float angle = float(degree) * 3.14159265f / 180.0f;
            SPM::Mtx3 turn;
            turn.SetDirAtAndUp(SPM::V3d(std::sin(angle), -0.05f, std::cos(angle)).GetNormalized(), {0.0f, 1.0f, 0.0f});
            camera.Node.SetLocalMatrix(SPM::Mtx4(turn, {400.0f, 20.0f, 450.0f}));
            CLN::Frustum::SetFromCamera(frustums_[degree], camera);
        }
    }
    const CLN::Frustum& Next() { return frustums_[frame_++ % 360]; }

private:
    CLN::Frustum frustums_[360];
    unsigned frame_ = 0;
};

// The frustum as Bullet's k-DOP query takes it.
struct BulletPlanes
{
    explicit BulletPlanes(const CLN::Frustum& frustum)
    {
        for (int k = 0; k < 6; ++k)
        {
            const SPM::Plane& plane = frustum.Plane[k];
            normals[k] = btVector3(plane.Normal.x, plane.Normal.y, plane.Normal.z);
            offsets[k] = -plane.Distance;
        }
    }
    btVector3 normals[6];
    btScalar offsets[6];
};

btDbvtVolume BulletVolume(const CLN::AABox& box)
{
    SPM::V3d minimum;
    SPM::V3d maximum;
    box.GetBounds(minimum, maximum);
    return btDbvtVolume::FromMM(btVector3(minimum.x, minimum.y, minimum.z), btVector3(maximum.x, maximum.y, maximum.z));
}

struct World
{
    explicit World(int count) : tree(kLevelMinimum, kLevelMaximum)
    {
        for (const CLN::AABox& box : MakeBoxes(count))
        {
            elements.push_back(std::make_unique<BoxElement>(box));
            index[elements.back().get()] = static_cast<int>(elements.size()) - 1;
            tree.Insert(*elements.back());
        }
        query.SetTree(&tree);
    }

    // One frame of the camera's query: the frame number advances, as it does in the game.
    void RunQuery(const CLN::Frustum& frustum)
    {
        ++SYS::FpsCounter.totalFrames;
        query.GetFrustum() = frustum;
        query.Classify();
        query.Execute();
    }
    const void* Visible() const { return query.GetVisibleElements().data(); }
    // The boxes' numbers in the order MakeBoxes made them, sorted.
    std::vector<int> VisibleBoxes() const
    {
        std::vector<int> boxes;
        for (const WLD::Detail::TreeElement* element : query.GetVisibleElements())
            boxes.push_back(index.at(element));
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }
    void AddCounters(benchmark::State& state) const
    {
        state.counters["visible"] = query.GetVisibleCount();
        state.counters["tested"] = query.GetElementsTested();
        state.counters["cached"] = query.GetElementsFromCache();
        state.counters["cells"] = query.GetCellsClassified();
    }
    // An element moves, and the tree relocates it as the game does.
    void Move(int i, const CLN::AABox& box)
    {
        BoxElement& element = *elements[i];
        SPM::V3d minimum;
        SPM::V3d maximum;
        box.GetBounds(minimum, maximum);
        element.MoveTo(minimum, maximum);
        tree.InsertFrom(tree.Relocate(element), element);
    }

    SpatialBinaryTree tree;
    std::vector<std::unique_ptr<BoxElement>> elements;
    std::unordered_map<const WLD::Detail::TreeElement*, int> index;
    Query query;
};

// The tree without the sightings it keeps for later frames: every visible element is
// tested each frame, as Bullet's tree tests them.
struct UncachedWorld : World
{
    explicit UncachedWorld(int count) : World(count) { query.SetCaching(false); }
};

struct BulletWorld
{
    explicit BulletWorld(int count) : boxes(MakeBoxes(count))
    {
        for (CLN::AABox& box : boxes)
            leaves.push_back(tree.insert(BulletVolume(box), &box));
        tree.optimizeTopDown();
        collect.visible = &visible;
    }

    struct CollectLeaves : btDbvt::ICollide
    {
        void Process(const btDbvtNode* leaf) override { visible->push_back(leaf->data); }
        std::vector<void*>* visible = nullptr;
    };

    void RunQuery(const CLN::Frustum& frustum)
    {
        const BulletPlanes planes(frustum);
        visible.clear();
        btDbvt::collideKDOP(tree.m_root, planes.normals, planes.offsets, 6, collect);
    }
    const void* Visible() const { return visible.data(); }
    std::vector<int> VisibleBoxes() const
    {
        std::vector<int> numbers;
        for (const void* box : visible)
            numbers.push_back(static_cast<int>(static_cast<const CLN::AABox*>(box) - boxes.data()));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    void AddCounters(benchmark::State& state) const { state.counters["visible"] = double(visible.size()); }
    void Move(int i, const CLN::AABox& box)
    {
        btDbvtVolume volume = BulletVolume(box);
        tree.update(leaves[i], volume);
    }

    std::vector<CLN::AABox> boxes;
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
    std::vector<void*> visible;
    CollectLeaves collect;
};

// One frame of each side's query with the panning camera.
template <class Side> void CameraFrames(benchmark::State& state)
{
    Side side(static_cast<int>(state.range(0)));
    PanningCamera camera;
    for (auto _ : state)
    {
        side.RunQuery(camera.Next());
        benchmark::DoNotOptimize(side.Visible());
    }
    side.AddCounters(state);
}

// Whether both sides see the same boxes over a whole turn of the camera.
bool SameVisibleBoxes(int count)
{
    UncachedWorld ours(count);
    BulletWorld reference(count);
    PanningCamera camera;
    for (int frame = 0; frame < 360; ++frame)
    {
        const CLN::Frustum& frustum = camera.Next();
        ours.RunQuery(frustum);
        reference.RunQuery(frustum);
        if (ours.VisibleBoxes() != reference.VisibleBoxes())
            return false;
    }
    return true;
}

template <class Side> void CheckedCameraFrames(benchmark::State& state)
{
    if (!SameVisibleBoxes(static_cast<int>(state.range(0))))
        return state.SkipWithError("the tree and Bullet see different boxes");
    CameraFrames<Side>(state);
}

// Every box through the classifier the query uses for its elements.
void PlainLoop(benchmark::State& state)
{
    const std::vector<CLN::AABox> boxes = MakeBoxes(static_cast<int>(state.range(0)));
    PanningCamera camera;
    std::vector<const CLN::AABox*> visible;
    for (auto _ : state)
    {
        const CLN::Frustum& frustum = camera.Next();
        visible.clear();
        for (const CLN::AABox& box : boxes)
        {
            if (CLN::ClassifyVolume(frustum, box) != CLN::kOutside)
                visible.push_back(&box);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
}

// Moving elements: each frame a tenth of them shift by a step from a small table, move through
// the structure, and the camera's query runs.
constexpr int kMovingCount = 10000;
constexpr int kMovingShare = 10;

struct Motion
{
    Motion() : boxes(MakeBoxes(kMovingCount))
    {
        for (int step = 0; step < 64; ++step)
        {
            const float angle = float(step) * 2.0f * 3.14159265f / 64.0f;
            offsets[step] = SPM::V3d(6.0f * std::sin(angle), 0.0f, 6.0f * std::cos(angle));
        }
    }
    // Where box i stands at a frame; a box moves every tenth frame.
    CLN::AABox BoxAt(int i, unsigned frame) const
    {
        CLN::AABox box = boxes[i];
        box.Set(box.HalfSize * 2.0f, box.GetCenter() + offsets[(frame / kMovingShare + unsigned(i)) % 64]);
        return box;
    }

    std::vector<CLN::AABox> boxes;
    SPM::V3d offsets[64];
};

template <class Side> void MovingElements(benchmark::State& state)
{
    Side side(kMovingCount);
    const Motion motion;
    PanningCamera camera;
    unsigned frame = 0;
    for (auto _ : state)
    {
        for (int i = int(frame % kMovingShare); i < kMovingCount; i += kMovingShare)
            side.Move(i, motion.BoxAt(i, frame));
        side.RunQuery(camera.Next());
        benchmark::DoNotOptimize(side.Visible());
        ++frame;
    }
    side.AddCounters(state);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(CameraFrames<UncachedWorld>)->Name("VisibilityVsPlainLoop/ours")->Apply(Sizes);
BENCHMARK(PlainLoop)->Name("VisibilityVsPlainLoop/reference")->Apply(Sizes);
BENCHMARK(CheckedCameraFrames<UncachedWorld>)->Name("VisibilityVsBulletDbvt/ours")->Apply(Sizes);
BENCHMARK(CheckedCameraFrames<BulletWorld>)->Name("VisibilityVsBulletDbvt/reference")->Apply(Sizes);
// The gain of the sightings kept for later frames, which Bullet's tree does not keep.
BENCHMARK(CameraFrames<World>)->Name("VisibilityCaching/ours")->Apply(Sizes);
BENCHMARK(CameraFrames<UncachedWorld>)->Name("VisibilityCaching/reference")->Apply(Sizes);
BENCHMARK(MovingElements<UncachedWorld>)->Name("MovingElements/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(MovingElements<BulletWorld>)->Name("MovingElements/reference")->Unit(benchmark::kMicrosecond);
} // namespace
