// The physics debug triangles, drawn unlit: their vertex colours modulated by
// the snow texture.
#include "DPY_DX9.fxh"

sampler Snow : register(s0);

void DebugSnowVS(float4 clipPosition : r_ClipPosition, float4 color : COLOR0, float2 texcoord : TEXCOORD0,
                 out float4 position : POSITION, out float4 diffuse : COLOR0, out float2 uv : TEXCOORD0)
{
    position = clipPosition;
    diffuse = color;
    uv = texcoord;
}

float4 DebugSnowPS(float4 diffuse : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(Snow, uv) * diffuse;
}

vertexfragment DebugSnow_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DebugSnowVS();
pixelfragment DebugSnow_ps_2_0 = compile_fragment ps_2_0 DebugSnowPS();
// Debug drawing shows no shadows.
vertexfragment DebugSnowShadows_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DebugSnowVS();
pixelfragment DebugSnowShadows_ps_2_0 = compile_fragment ps_2_0 DebugSnowPS();
