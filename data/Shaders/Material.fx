// A lit, textured material.
#include "Lighting.fxh"

sampler DiffuseMap : register(s0);

float4 MaterialPS(float2 uv : TEXCOORD0, float4 unlit : COLOR0, float4 direct : COLOR1) : COLOR
{
    return tex2D(DiffuseMap, uv) * (unlit + direct);
}

float4 MaterialShadowsPS(float2 uv : TEXCOORD0, float4 unlit : COLOR0, float4 direct : COLOR1,
                         float4 light : TEXCOORD1) : COLOR
{
    return tex2D(DiffuseMap, uv) * (unlit + direct * Lightness(light));
}

vertexfragment Material_vs_1_1_ps_2_0 = compile_fragment vs_1_1 LitVS();
pixelfragment Material_ps_2_0 = compile_fragment ps_2_0 MaterialPS();
vertexfragment MaterialShadows_vs_1_1_ps_2_0 = compile_fragment vs_1_1 LitShadowsVS();
pixelfragment MaterialShadows_ps_2_0 = compile_fragment ps_2_0 MaterialShadowsPS();
