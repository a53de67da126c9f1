#pragma once

// A display over the recording null device for model tests, and the world matrices it received.
#include "MeshBuilder.h"
#include "display/NullDisplayFixture.h"

#include <cstring>
#include <utility>
#include <vector>

namespace ZephTest
{
// count vertices along x from 0, one apart, at height y, u rising by 0.1 a vertex.
inline std::vector<MeshVertex> Row(int count, float y = 0.0f)
{
    std::vector<MeshVertex> vertices;
    for (int i = 0; i < count; ++i)
        vertices.push_back({{float(i), y, 0}, {0, 0, 1}, float(i) * 0.1f, 0});
    return vertices;
}

class ModelDisplayTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        CreateDisplay();
        DPY_ShaderGlobalConstantStorage::Instance();
        driver = &DPY::Driver::Instance();
    }

    // Index, then translation, of every world matrix the device received since the log was cleared.
    std::vector<std::pair<uint32_t, SPM::V3d>> WorldMatrices()
    {
        std::vector<std::pair<uint32_t, SPM::V3d>> matrices;
        for (const GPU::Call& call : CallsNamed("SetTransform"))
            if (call.args[0] >= GPU::TS_WORLD)
                matrices.emplace_back(call.args[0] - GPU::TS_WORLD,
                                      SPM::V3d(FloatBits(call.args[13]), FloatBits(call.args[14]),
                                               FloatBits(call.args[15])));
        return matrices;
    }

    static float FloatBits(uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    DPY::Driver* driver = nullptr;
};
} // namespace ZephTest
