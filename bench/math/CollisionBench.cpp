/*
 * Compares the engine's collision code with ODE-style reference routines on the same inputs. It
 * times overlap tests and contact generation for 1024 pairs of oriented boxes, and frustum
 * classification of 1024 spheres and 1024 axis-aligned boxes. Each input set comes from a
 * fixed-seed generator built once in a function-local static, so every run and both sides see
 * identical data. A pair is always entries 2n and 2n+1. The reference classifiers answer 0 for
 * outside, 1 for inside and 2 for crossing a plane.
 */
#include "math/CLN/IntersectionCalculator.h"
#include "math/CLN/IntersectionTester.h"
#include "math/CLN/OdeReference.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <random>
#include <vector>

namespace
{
// 1024 pairs means 2048 boxes in BoxPairs; the culling scene also uses this count for its spheres
// and boxes.
constexpr int kPairs = 1024;

struct BoxPairs
{
    BoxPairs()
    {
        // The fixed seed makes the boxes the same on every run.
        std::mt19937 random(2024u);
        std::uniform_real_distribution<float> position(-1.2f, 1.2f);
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
        // Positions stay within ±1.2 while sizes reach 2, so boxes sit close enough that
        // overlapping pairs are common.
        std::uniform_real_distribution<float> size(0.2f, 2.0f);
        for (int n = 0; n < 2 * kPairs; ++n)
        {
            SPM::Mtx3 turn;
            turn.SetPitchYawRoll(angle(random), angle(random), angle(random));
            CLN::OBox box;
            box.Set(turn, {size(random), size(random), size(random)},
                    {position(random), position(random), position(random)});
            boxes.push_back(box);
            // Each OdeBox is built from the same OBox just pushed, so boxes[i] and odeBoxes[i] are
            // always the same geometry.
            odeBoxes.emplace_back(box);
        }
    }
    std::vector<CLN::OBox> boxes;
    std::vector<OdeBox> odeBoxes;
};

const BoxPairs& Pairs()
{
    static const BoxPairs pairs;
    return pairs;
}

void OBoxOverlap_ours(benchmark::State& state)
{
    const auto& boxes = Pairs().boxes;
    CLN::IntersectionTester tester;
    for (auto _ : state)
        for (int n = 0; n < kPairs; ++n)
        {
            // The tester leaves its answer in its Intersect member; the one tester is reused for
            // every pair.
            tester.VisitOBoxOBox(boxes[2 * n], boxes[2 * n + 1]);
            benchmark::DoNotOptimize(tester.Intersect);
        }
}
BENCHMARK(OBoxOverlap_ours)->Name("OBoxOverlap/ours");

void OBoxOverlap_reference(benchmark::State& state)
{
    const auto& boxes = Pairs().odeBoxes;
    for (auto _ : state)
        for (int n = 0; n < kPairs; ++n)
            benchmark::DoNotOptimize(OdeBoxesTouch(boxes[2 * n], boxes[2 * n + 1]));
}
BENCHMARK(OBoxOverlap_reference)->Name("OBoxOverlap/reference");

void BoxContacts_ours(benchmark::State& state)
{
    const auto& boxes = Pairs().boxes;
    CLN::IntersectionCalculator calculator;
    for (auto _ : state)
        for (int n = 0; n < kPairs; ++n)
        {
            calculator.VisitOBoxOBox(boxes[2 * n], boxes[2 * n + 1]);
            // The calculator's Contacts member holds the result of the last visited pair.
            benchmark::DoNotOptimize(calculator.Contacts.data());
        }
}
BENCHMARK(BoxContacts_ours)->Name("BoxContacts/ours");

void BoxContacts_reference(benchmark::State& state)
{
    const auto& boxes = Pairs().odeBoxes;
    // These buffers are reused for every pair and never cleared between calls.
    dContactGeom contacts[8];
    dVector3 normal;
    for (auto _ : state)
        for (int n = 0; n < kPairs; ++n)
            benchmark::DoNotOptimize(OdeBoxContacts(boxes[2 * n], boxes[2 * n + 1], contacts, normal));
}
BENCHMARK(BoxContacts_reference)->Name("BoxContacts/reference");

// A box-shaped frustum and volumes scattered in and around it.
struct CullingScene
{
    CullingScene()
    {
        // The reference planes are normal n with w = -50, so s = n·c + 50. For n = (1,0,0), a
        // sphere is outside when x < -50 - r; for n = (-1,0,0), when x > 50 + r. Together the six
        // planes bound the cube [-50, 50]^3 with inward normals, and frustum.Plane gets the same
        // normals and offsets.
        const SPM::V3d normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int k = 0; k < 6; ++k)
        {
            frustum.Plane[k] = SPM::Plane(normals[k], -50.0f);
            planes[k] = glm::vec4(normals[k].x, normals[k].y, normals[k].z, -50.0f);
        }
        std::mt19937 random(7u);
        // Centres range over ±80 against the cube's ±50, so the volumes include ones inside,
        // outside and crossing.
        std::uniform_real_distribution<float> position(-80.0f, 80.0f);
        std::uniform_real_distribution<float> size(0.5f, 10.0f);
        for (int n = 0; n < kPairs; ++n)
        {
            const SPM::V3d center(position(random), position(random), position(random));
            const SPM::V3d extent(size(random), size(random), size(random));
            // The sphere takes only the x extent as its radius.
            spheres.emplace_back(center, extent.x);
            CLN::AABox box;
            box.Set(extent, center);
            boxes.push_back(box);
        }
    }
    CLN::Frustum frustum;
    glm::vec4 planes[6];
    std::vector<CLN::Sphere> spheres;
    std::vector<CLN::AABox> boxes;
};

const CullingScene& Scene()
{
    static const CullingScene scene;
    return scene;
}

void ClassifySphere_ours(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    for (auto _ : state)
        for (const CLN::Sphere& sphere : scene.spheres)
            benchmark::DoNotOptimize(CLN::Frustum::ClassifySphere(scene.frustum, sphere));
}
BENCHMARK(ClassifySphere_ours)->Name("ClassifySphere/ours");

// The same three-way answer as a plain loop over glm planes.
int ClassifySphereReference(const glm::vec4 (&planes)[6], const glm::vec3& center, float radius)
{
    // The result starts as inside. Any plane the sphere lies wholly behind returns 0 at once. A
    // plane within the radius marks it crossing, but the loop goes on because a later plane can
    // still reject it. Example: centre (55,0,0) with r = 10 gives s = -5 on the -x plane, so the
    // answer is 2.
    int result = 1;
    for (const glm::vec4& plane : planes)
    {
        const float s = glm::dot(glm::vec3(plane), center) - plane.w;
        if (s < -radius)
            return 0;
        if (s <= radius)
            result = 2;
    }
    return result;
}

void ClassifySphere_reference(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    for (auto _ : state)
        for (const CLN::Sphere& sphere : scene.spheres)
            benchmark::DoNotOptimize(ClassifySphereReference(
                scene.planes, glm::vec3(sphere.Center.x, sphere.Center.y, sphere.Center.z), sphere.Radius));
}
BENCHMARK(ClassifySphere_reference)->Name("ClassifySphere/reference");

void ClassifyAABox_ours(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    for (auto _ : state)
        for (const CLN::AABox& box : scene.boxes)
            benchmark::DoNotOptimize(CLN::Frustum::ClassifyAABox(box, scene.frustum));
}
BENCHMARK(ClassifyAABox_ours)->Name("ClassifyAABox/ours");

// The usual nearest and farthest corner test per plane, after the same bounding-sphere exit.
int ClassifyBoxReference(const glm::vec4 (&planes)[6], const glm::vec3& center, const glm::vec3& half, float radius)
{
    // The sphere test decides the box outright when it answers 0 or 1. Widening the radius by
    // 0.0001 sends boxes whose bounding sphere just touches a plane on to the exact per-plane test
    // below.
    const int bySphere = ClassifySphereReference(planes, center, radius + 0.0001f);
    if (bySphere != 2)
        return bySphere;
    int result = 1;
    for (const glm::vec4& plane : planes)
    {
        const glm::vec3 normal(plane);
        const float s = glm::dot(normal, center) - plane.w;
        // reach is the box's half-size projected on the normal, Σ|n_i|·h_i; for n = (1,0,0) and
        // half (3,4,5) it is 3. Because the test below uses <, s == reach counts as inside.
        const float reach = glm::dot(glm::abs(normal), half);
        if (s < -reach)
            return 0;
        if (s < reach)
            result = 2;
    }
    return result;
}

void ClassifyAABox_reference(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    for (auto _ : state)
        for (const CLN::AABox& box : scene.boxes)
        {
            // The engine box's centre, half size and bounding-sphere radius are converted to glm
            // for the reference.
            const SPM::V3d& c = box.GetCenter();
            benchmark::DoNotOptimize(ClassifyBoxReference(scene.planes, glm::vec3(c.x, c.y, c.z),
                                                          glm::vec3(box.HalfSize.x, box.HalfSize.y, box.HalfSize.z),
                                                          box.BoundingSphere.Radius));
        }
}
BENCHMARK(ClassifyAABox_reference)->Name("ClassifyAABox/reference");
} // namespace
