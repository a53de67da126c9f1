// Segments cast on a 50,000-triangle terrain: our triangle tree against ODE's
// trimesh-ray collision and Bullet's btBvhTriangleMeshShape, all keeping the
// closest hit on either face.
#include "model/TriangleTree.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <memory>
#include <ode/ode.h>
#include <random>
#include <vector>

namespace
{
// The terrain is a grid of 200 by 125 unit quads: 201 x 126 = 25,326 vertices and 25,000 quads,
// split in two triangles each for 50,000 triangles.
constexpr int kColumns = 200;
constexpr int kRows = 125;
constexpr int kSegments = 100000;

struct Scene
{
    Scene()
    {
        // A fixed seed of 5 gives every run and every benchmark in the file the same heights and
        // the same segments.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> height(-1.0f, 1.0f);
        // Vertices are laid row by row with x fastest, one unit apart, at a random height in [-1,
        // 1], as three floats each.
        for (int y = 0; y <= kRows; ++y)
            for (int x = 0; x <= kColumns; ++x)
                positions.insert(positions.end(), {float(x), float(y), height(random)});
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
            {
                // a is the quad's lower-left vertex and a row holds kColumns + 1 = 201 vertices,
                // so for x = 0, y = 0 the triangles are (0, 1, 202) and (0, 202, 201).
                const int a = y * (kColumns + 1) + x;
                faces.insert(faces.end(), {a, a + 1, a + kColumns + 2, a, a + kColumns + 2, a + kColumns + 1});
            }
        // Picking-like segments from above down through the terrain, a few from below.
        std::uniform_real_distribution<float> across(-10.0f, float(kColumns) + 10.0f);
        // The ranges reach 10 units past each edge of the grid, so some segments end off the
        // terrain and miss it.
        std::uniform_real_distribution<float> along(-10.0f, float(kRows) + 10.0f);
        std::uniform_real_distribution<float> up(2.0f, 40.0f);
        for (int i = 0; i < kSegments; ++i)
        {
            // Every tenth segment (i = 0, 10, 20, ...) starts below at z in [-40, -2] and ends
            // above; the rest go downwards, so each crosses the whole [-1, 1] height band.
            const float sign = i % 10 == 0 ? -1.0f : 1.0f;
            const SPM::V3d from(across(random), along(random), sign * up(random));
            const SPM::V3d to(across(random), along(random), -sign * up(random));
            SPM::V3d direction = to - from;
            // The length is taken before Normalize, so Origin + Direction * Length is the
            // segment's end.
            const float length = direction.Length();
            direction.Normalize();
            segments.push_back({from, direction, length});
        }
    }
    // Built on the first call and shared by all benchmarks; that call comes before each timed
    // loop, so generation is never timed.
    static const Scene& Get()
    {
        static const Scene scene;
        return scene;
    }
    // Three floats per vertex and three indices per triangle in the flat arrays.
    uint32_t VertexCount() const { return uint32_t(positions.size() / 3); }
    uint32_t FaceCount() const { return uint32_t(faces.size() / 3); }

    struct Segment
    {
        SPM::V3d Origin;
        SPM::V3d Direction;
        float Length;
    };
    std::vector<float> positions;
    std::vector<int32_t> faces;
    std::vector<Segment> segments;
};

void TriangleTreeCasts(benchmark::State& state)
{
    const Scene& scene = Scene::Get();
    MDL::TriangleTree tree;
    // The tree is built once, before timing; only the casts are measured.
    tree.Build(scene.positions.data(), scene.VertexCount(), scene.faces.data(), scene.FaceCount());
    for (auto _ : state)
    {
        int hits = 0;
        MDL::RayHit hit;
        for (const Scene::Segment& s : scene.segments)
            hits += tree.CastRay(s.Origin, s.Direction, s.Length, hit);
        // Using the hit count keeps the casts from being optimised away.
        benchmark::DoNotOptimize(hits);
    }
}

void OdeTrimeshRayCasts(benchmark::State& state)
{
    const Scene& scene = Scene::Get();
    dInitODE2(0);
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    // The index count is faces.size(), all 150,000 indices, with a stride of one triangle.
    dGeomTriMeshDataBuildSingle(data, scene.positions.data(), 3 * sizeof(float), int(scene.VertexCount()),
                                scene.faces.data(), int(scene.faces.size()), 3 * sizeof(int32_t));
    // No space is used: the ray and mesh are tested directly with dCollide.
    dGeomID mesh = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
    dGeomID ray = dCreateRay(nullptr, 1.0);
    // Backface culling off and closest hit on, so the nearest hit on either face is reported, as
    // the other two sides do.
    dGeomRaySetFirstContact(ray, 0);
    dGeomRaySetBackfaceCull(ray, 0);
    dGeomRaySetClosestHit(ray, 1);
    for (auto _ : state)
    {
        int hits = 0;
        dContactGeom contact;
        for (const Scene::Segment& s : scene.segments)
        {
            // One ray geom serves every segment, reset to its length, origin and direction each
            // time.
            dGeomRaySetLength(ray, s.Length);
            dGeomRaySet(ray, s.Origin.x, s.Origin.y, s.Origin.z, s.Direction.x, s.Direction.y, s.Direction.z);
            // At most one contact is asked for, so each segment adds 0 or 1.
            hits += dCollide(ray, mesh, 1, &contact, sizeof(contact));
        }
        benchmark::DoNotOptimize(hits);
    }
    dGeomDestroy(ray);
    dGeomDestroy(mesh);
    dGeomTriMeshDataDestroy(data);
    dCloseODE();
}

// Keeps the closest hit: returning the hit fraction shortens the rest of the cast.
class ClosestTriangle : public btTriangleRaycastCallback
{
public:
    // Flags of 0 leave backfaces unfiltered, so hits on both faces are reported.
    ClosestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
    btScalar reportHit(const btVector3&, btScalar hitFraction, int, int triangleIndex) override
    {
        // m_hitFraction still holds the best fraction so far when this runs, so a hit no farther
        // replaces the face; on a tie the later triangle wins.
        if (hitFraction <= m_hitFraction)
            face = triangleIndex;
        return hitFraction;
    }
    // Stays -1 when nothing is hit, which is how the caller counts hits.
    int face = -1;
};

void BulletBvhCasts(benchmark::State& state)
{
    const Scene& scene = Scene::Get();
    // The data is copied into btScalar and int arrays, since btScalar may be double; this happens
    // before timing.
    std::vector<btScalar> vertices(scene.positions.begin(), scene.positions.end());
    std::vector<int> indices(scene.faces.begin(), scene.faces.end());
    btTriangleIndexVertexArray array(int(scene.FaceCount()), indices.data(), 3 * sizeof(int), int(scene.VertexCount()),
                                     vertices.data(), 3 * sizeof(btScalar));
    // Passing true asks for quantized bounds; the tree is built here, before timing.
    btBvhTriangleMeshShape shape(&array, true);
    for (auto _ : state)
    {
        int hits = 0;
        for (const Scene::Segment& s : scene.segments)
        {
            // Bullet casts between two points, so the end is rebuilt from the origin, direction
            // and length.
            const SPM::V3d end = s.Origin + s.Direction * s.Length;
            const btVector3 from(s.Origin.x, s.Origin.y, s.Origin.z);
            const btVector3 to(end.x, end.y, end.z);
            // A fresh callback per segment restarts the hit fraction and face.
            ClosestTriangle callback(from, to);
            shape.performRaycast(&callback, from, to);
            hits += callback.face >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
} // namespace

// The same tree benchmark is registered under both names, so each reference has its own run beside
// it.
BENCHMARK(TriangleTreeCasts)->Name("SegmentsVsOdeTrimesh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(OdeTrimeshRayCasts)->Name("SegmentsVsOdeTrimesh/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(TriangleTreeCasts)->Name("SegmentsVsBulletBvh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BulletBvhCasts)->Name("SegmentsVsBulletBvh/reference")->Unit(benchmark::kMillisecond);
