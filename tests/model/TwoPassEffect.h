#pragma once

// A D3DX effect of two passes, for optimising draw calls over the null device.
#include "display/OptimizeMeshShaderStrategy.h"
#include "display/VertexBuffer.h"

#include <gtest/gtest.h>

namespace ZephTest
{
constexpr const char* kTwoPassEffect = R"(#include "DPY_DX9.fxh"
float4 PassVS(float4 position : POSITION) : POSITION { return mul(position, g_mWorldViewProjection); }
float4 PassPS() : COLOR { return g_MultipassMask; }
technique Two
{
    pass A { VertexShader = compile vs_1_1 PassVS(); PixelShader = compile ps_2_0 PassPS(); }
    pass B { VertexShader = compile vs_1_1 PassVS(); PixelShader = compile ps_2_0 PassPS(); }
}
)";

// The null device leaves the processed positions as filled here: the first vertices all count.
inline void MarkProcessedVertices(uint32_t count)
{
    DPY_VertexBuffer& positions = DPY::OptimizeMeshShaderStrategy::PositionBuffer();
    auto* floats = static_cast<float*>(positions.Lock(0, 0));
    ASSERT_NE(floats, nullptr);
    for (uint32_t i = 0; i < count; ++i)
        floats[i * 3] = 1.0f;
    positions.Unlock();
}
} // namespace ZephTest
