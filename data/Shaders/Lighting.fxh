// The lighting of the lit effects on the built-in transform, with the fog of
// the frame: the surface's colours come from the shader definition's
// constants. Their "Shadows" families also take the directional light away
// where the shadow map hides the surface from the light.
#include "DPY_DX9.fxh"

// The shadow map's stage and its filtering come from the shadow map's macros.
#ifndef SHADOW_SAMPLER_REGISTER
#define SHADOW_SAMPLER_REGISTER 5
#endif
#define SAMPLER_AT(stage) register(s##stage)
#define SAMPLER_REGISTER(stage) SAMPLER_AT(stage)

float4 g_cMaterialDiffuse = { 1, 1, 1, 1 };
float4 g_cMaterialEmissive = { 0, 0, 0, 0 };
sampler ShadowMap : SAMPLER_REGISTER(SHADOW_SAMPLER_REGISTER);

// The surface's colour without the directional light (ambient, back light, emissive) in
// COLOR0, the directional light's share in COLOR1, so that a shadow can take the latter away.
void LitVS(float4 clipPosition : r_ClipPosition, float3 viewPosition : r_ViewPosition,
           float3 viewNormal : r_ViewNormal, float2 texcoord : TEXCOORD0, out float4 position : POSITION,
           out float2 uv : TEXCOORD0, out float4 unlit : COLOR0, out float4 direct : COLOR1, out float fog : FOG)
{
    position = clipPosition;
    uv = texcoord;
    float front = dot(normalize(viewNormal), -g_vLightDirection);
    float3 rest = g_cLightAmbient.rgb + g_LightDirectionalBackColor.rgb * saturate(-front);
    unlit = float4(rest * g_cMaterialDiffuse.rgb + g_cMaterialEmissive.rgb, g_cMaterialDiffuse.a);
    direct = float4(g_cLightDirectional.rgb * saturate(front) * g_cMaterialDiffuse.rgb, 0);
    fog = 1 / exp(viewPosition.z * g_FogParameters.x);
}

// The same, with the position in the light's clip space.
void LitShadowsVS(float4 clipPosition : r_ClipPosition, float3 viewPosition : r_ViewPosition,
                  float3 viewNormal : r_ViewNormal, float2 texcoord : TEXCOORD0, out float4 position : POSITION,
                  out float2 uv : TEXCOORD0, out float4 unlit : COLOR0, out float4 direct : COLOR1,
                  out float fog : FOG, out float4 light : TEXCOORD1)
{
    LitVS(clipPosition, viewPosition, viewNormal, texcoord, position, uv, unlit, direct, fog);
    light = mul(float4(viewPosition, 1), g_mViewToLightProj);
}

// 1 where the light reaches the surface, 0 in its shadow; PCF averages four taps.
float Lightness(float4 light)
{
    // Light clip space to the shadow map's texels: y down, half-texel centres.
    float2 texcoord = light.xy / light.w * float2(0.5, -0.5) + 0.5 + 0.5 / g_ShadowMapSize.xy;
    float depth = light.z / light.w - g_DepthBias.x;
#ifdef ENABLE_SHADOW_PCF
    float2 texel = 1 / g_ShadowMapSize.xy;
    float4 taps = float4(tex2D(ShadowMap, texcoord).r, tex2D(ShadowMap, texcoord + float2(texel.x, 0)).r,
                         tex2D(ShadowMap, texcoord + float2(0, texel.y)).r, tex2D(ShadowMap, texcoord + texel).r);
    return dot(step(depth, taps), float4(0.25, 0.25, 0.25, 0.25));
#else
    return step(depth, tex2D(ShadowMap, texcoord).r);
#endif
}
