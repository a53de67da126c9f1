#include "DPY_DX9.fxh"

void Error_VS(float4 clipPosition : r_ClipPosition, out float4 position : POSITION, out float4 screen : TEXCOORD0)
{
    position = clipPosition;
    screen = clipPosition;
}

float4 Error_PS(float4 screen : TEXCOORD0) : COLOR
{
    // Clip space to the surface's texture coordinates, then to pixels of the surface.
    float2 texcoord = screen.xy / screen.w * g_TexcoordScreenTransform.xy + g_TexcoordScreenTransform.zw;
    float2 pixel = texcoord * g_Viewport.xy * 0.5 / abs(g_TexcoordScreenTransform.xy);
    float2 square = floor((pixel + 0.5) / 16);
    return fmod(square.x + square.y, 2) < 0.5 ? float4(1, 0, 0, 1) : float4(0, 1, 0, 1);
}

vertexfragment Error_vs_1_1_ps_2_0 = compile_fragment vs_1_1 Error_VS();
pixelfragment Error_ps_2_0 = compile_fragment ps_2_0 Error_PS();
