#include "math/CLN/ConvexHullBuilder.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

namespace
{
// Points in a ball: many of them inside, a hull of a few hundred vertices.
std::vector<float> Cloud(int count)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<float> xyz;
    while (int(xyz.size()) < 3 * count)
    {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        if (x * x + y * y + z * z <= 1.0f)
            xyz.insert(xyz.end(), {x * 10.0f, y * 10.0f, z * 10.0f});
    }
    return xyz;
}

void Hull_ours(benchmark::State& state)
{
    const std::vector<float> xyz = Cloud(int(state.range(0)));
    CLN::ConvexHullDesc desc;
    desc.VertexCount = unsigned(xyz.size() / 3);
    desc.Vertices = xyz.data();
    desc.MaxVertices = 0;
    CLN::ConvexHullBuilder builder;
    for (auto _ : state)
    {
        CLN::ConvexHullResult result;
        if (!builder.Build(desc, result))
            state.SkipWithError("no hull");
        benchmark::DoNotOptimize(result.FaceCount);
    }
}
BENCHMARK(Hull_ours)->Name("Hull/ours")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void Hull_reference(benchmark::State& state)
{
    const std::vector<float> xyz = Cloud(int(state.range(0)));
    std::vector<coordT> points(xyz.begin(), xyz.end());
    for (auto _ : state)
    {
        qhT context;
        qhT* qh = &context;
        QHULL_LIB_CHECK
        qh_zero(qh, stderr);
        char options[] = "qhull Qt";
        const int error = qh_new_qhull(qh, 3, int(points.size() / 3), points.data(), False, options, nullptr, stderr);
        if (error)
            state.SkipWithError("qhull failed");
        benchmark::DoNotOptimize(qh->num_facets);
        qh_freeqhull(qh, !qh_ALL);
        int curlong, totlong;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
}
BENCHMARK(Hull_reference)->Name("Hull/reference")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
