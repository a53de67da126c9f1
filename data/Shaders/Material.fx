// A lit, textured material on the built-in transform, with the fog of the
// frame: its own colours come from the shader definition's constants.
#include "DPY_DX9.fxh"

float4 g_cMaterialDiffuse = { 1, 1, 1, 1 };
float4 g_cMaterialEmissive = { 0, 0, 0, 0 };
sampler DiffuseMap : register(s0);

void MaterialVS(float4 clipPosition : r_ClipPosition, float3 viewPosition : r_ViewPosition,
                float3 viewNormal : r_ViewNormal, float2 texcoord : TEXCOORD0, out float4 position : POSITION,
                out float2 uv : TEXCOORD0, out float4 lit : COLOR0, out float fog : FOG)
{
    position = clipPosition;
    uv = texcoord;
    float front = dot(normalize(viewNormal), -g_vLightDirection);
    float3 light = g_cLightAmbient.rgb + g_cLightDirectional.rgb * saturate(front) +
                   g_LightDirectionalBackColor.rgb * saturate(-front);
    lit = float4(light * g_cMaterialDiffuse.rgb + g_cMaterialEmissive.rgb, g_cMaterialDiffuse.a);
    fog = 1 / exp(viewPosition.z * g_FogParameters.x);
}

float4 MaterialPS(float2 uv : TEXCOORD0, float4 lit : COLOR0) : COLOR
{
    return tex2D(DiffuseMap, uv) * lit;
}

vertexfragment Material_vs_1_1_ps_2_0 = compile_fragment vs_1_1 MaterialVS();
pixelfragment Material_ps_2_0 = compile_fragment ps_2_0 MaterialPS();
