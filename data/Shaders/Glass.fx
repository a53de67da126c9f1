// A lit surface seen through glass: the texture of stage 0 modulated by the
// glass texture of stage 1.
#include "Lighting.fxh"

sampler DiffuseMap : register(s0);
sampler GlassMap : register(s1);

float4 GlassPS(float2 uv : TEXCOORD0, float4 unlit : COLOR0, float4 direct : COLOR1) : COLOR
{
    return tex2D(DiffuseMap, uv) * tex2D(GlassMap, uv) * (unlit + direct);
}

float4 GlassShadowsPS(float2 uv : TEXCOORD0, float4 unlit : COLOR0, float4 direct : COLOR1,
                      float4 light : TEXCOORD1) : COLOR
{
    return tex2D(DiffuseMap, uv) * tex2D(GlassMap, uv) * (unlit + direct * Lightness(light));
}

vertexfragment Glass_vs_1_1_ps_2_0 = compile_fragment vs_1_1 LitVS();
pixelfragment Glass_ps_2_0 = compile_fragment ps_2_0 GlassPS();
vertexfragment GlassShadows_vs_1_1_ps_2_0 = compile_fragment vs_1_1 LitShadowsVS();
pixelfragment GlassShadows_ps_2_0 = compile_fragment ps_2_0 GlassShadowsPS();
