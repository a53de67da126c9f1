#include "math/CLN/ConvexHullBuilder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

namespace
{
constexpr float kRadius = 10.0f;

// Points spread through a ball: many of them inside, a hull of a few hundred vertices.
std::vector<float> BallCloud(int count)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<float> xyz;
    while (int(xyz.size()) < 3 * count)
    {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        if (x * x + y * y + z * z <= 1.0f)
            xyz.insert(xyz.end(), {x * kRadius, y * kRadius, z * kRadius});
    }
    return xyz;
}

// Points on a sphere's surface, as a model's own vertices lie: nearly every one is on the hull.
std::vector<float> SurfaceCloud(int count)
{
    std::mt19937 random(6);
    std::normal_distribution<float> coordinate;
    std::vector<float> xyz;
    while (int(xyz.size()) < 3 * count)
    {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length > 0.0001f)
            xyz.insert(xyz.end(), {x / length * kRadius, y / length * kRadius, z / length * kRadius});
    }
    return xyz;
}

std::vector<float> Cloud(const benchmark::State& state)
{
    const int count = int(state.range(0));
    return state.range(1) == 0 ? BallCloud(count) : SurfaceCloud(count);
}

// The builder adds a point only when it rises above every face below it by more than a thousandth of
// the cloud's diagonal, measured in the unit box the cloud is scaled to; both clouds fill a cube, so
// in the cloud's own units that is a thousandth of the cube's diagonal.
double GrowingTolerance()
{
    return 0.001 * std::sqrt(3.0) * 2.0 * kRadius;
}

void Hull_ours(benchmark::State& state)
{
    const std::vector<float> xyz = Cloud(state);
    CLN::ConvexHullDesc desc;
    desc.VertexCount = unsigned(xyz.size() / 3);
    desc.Vertices = xyz.data();
    desc.MaxVertices = 0;
    CLN::ConvexHullBuilder builder;
    unsigned vertices = 0;
    for (auto _ : state)
    {
        CLN::ConvexHullResult result;
        if (!builder.Build(desc, result))
            state.SkipWithError("no hull");
        vertices = result.VertexCount;
        benchmark::DoNotOptimize(result.Indices.data());
    }
    state.counters["vertices"] = vertices;
}

void Hull_reference(benchmark::State& state)
{
    const std::vector<float> xyz = Cloud(state);
    std::vector<coordT> points(xyz.begin(), xyz.end());
    char options[64];
    std::snprintf(options, sizeof options, "qhull Qt W%g", GrowingTolerance());
    unsigned vertices = 0;
    for (auto _ : state)
    {
        qhT context;
        qhT* qh = &context;
        QHULL_LIB_CHECK
        qh_zero(qh, stderr);
        const int error = qh_new_qhull(qh, 3, int(points.size() / 3), points.data(), False, options, nullptr, stderr);
        if (error)
            state.SkipWithError("qhull failed");
        vertices = unsigned(qh->num_vertices);
        benchmark::DoNotOptimize(qh->num_facets);
        qh_freeqhull(qh, !qh_ALL);
        int curlong, totlong;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
    state.counters["vertices"] = vertices;
}

// (points, cloud): cloud 0 fills a ball, 1 covers a sphere.
void Clouds(benchmark::internal::Benchmark* benchmark)
{
    for (int cloud : {0, 1})
        for (int count : {1000, 10000, 100000})
            benchmark->Args({count, cloud});
    benchmark->ArgNames({"points", "surface"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(Hull_ours)->Name("Hull/ours")->Apply(Clouds);
BENCHMARK(Hull_reference)->Name("Hull/reference")->Apply(Clouds);
} // namespace
