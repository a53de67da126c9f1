#include "math/SPM/Mtx4.h"
#include "math/SPM/Quat.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <random>
#include <vector>

namespace
{
constexpr int kCount = 1024;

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
    std::vector<SPM::Mtx4> m(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        m[i].rot.SetPitchYawRoll(float(i), float(2 * i), float(3 * i));
        m[i].pos = {float(i), 1.0f, -float(i)};
    }
    std::vector<SPM::Mtx4> world(kCount);
    for (auto _ : state)
    {
        world[0] = m[0];
        for (int i = 1; i < kCount; ++i)
            world[i].Multiply(m[i], world[i - 1]);
        benchmark::DoNotOptimize(world.data());
    }
}
BENCHMARK(Product_ours)->Name("Mtx4Product/ours");

void Product_reference(benchmark::State& state)
{
    std::vector<glm::mat4> m(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        SPM::Mtx3 r;
        r.SetPitchYawRoll(float(i), float(2 * i), float(3 * i));
        m[i] = glm::mat4(r.right.x, r.right.y, r.right.z, 0.0f, r.up.x, r.up.y, r.up.z, 0.0f, r.at.x, r.at.y, r.at.z,
                         0.0f, float(i), 1.0f, -float(i), 1.0f);
    }
    std::vector<glm::mat4> world(kCount);
    for (auto _ : state)
    {
        world[0] = m[0];
        for (int i = 1; i < kCount; ++i)
            world[i] = world[i - 1] * m[i];
        benchmark::DoNotOptimize(world.data());
    }
}
BENCHMARK(Product_reference)->Name("Mtx4Product/reference");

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
