// Shadows: "DepthShadow" writes the depth seen from the light into a float
// target; "DepthShadowReceiver" darkens what that depth hides from the light.
#include "DPY_DX9.fxh"

// The shadow map's stage and its filtering come from the shadow map's macros.
#ifndef SHADOW_SAMPLER_REGISTER
#define SHADOW_SAMPLER_REGISTER 5
#endif
#define SAMPLER_AT(stage) register(s##stage)
#define SAMPLER_REGISTER(stage) SAMPLER_AT(stage)
sampler ShadowMap : SAMPLER_REGISTER(SHADOW_SAMPLER_REGISTER);

float Lightness(float2 texcoord, float depth)
{
    return depth - g_DepthBias.x > tex2D(ShadowMap, texcoord).r ? 0 : 1;
}

void DepthShadowVS(float4 clipPosition : r_ClipPosition, out float4 position : POSITION,
                   out float2 depth : TEXCOORD0)
{
    position = clipPosition;
    depth = clipPosition.zw;
}

float4 DepthShadowPS(float2 depth : TEXCOORD0) : COLOR
{
    return depth.x / depth.y;
}

void DepthShadowReceiverVS(float4 clipPosition : r_ClipPosition, float3 viewPosition : r_ViewPosition,
                           float3 viewNormal : r_ViewNormal, out float4 position : POSITION,
                           out float4 light : TEXCOORD0, out float4 lit : COLOR0)
{
    position = clipPosition;
    light = mul(float4(viewPosition, 1), g_mViewToLightProj);
    float diffuse = saturate(dot(normalize(viewNormal), -g_vLightDirection));
    lit = float4(g_cLightDirectional.rgb * diffuse, 1);
}

float4 DepthShadowReceiverPS(float4 light : TEXCOORD0, float4 lit : COLOR0) : COLOR
{
    // Light clip space to the shadow map's texels: y down, half-texel centres.
    float2 texcoord = light.xy / light.w * float2(0.5, -0.5) + 0.5 + 0.5 / g_ShadowMapSize.xy;
    float depth = light.z / light.w;
#ifdef ENABLE_SHADOW_PCF
    float2 texel = 1 / g_ShadowMapSize.xy;
    float lightness = (Lightness(texcoord, depth) + Lightness(texcoord + float2(texel.x, 0), depth) +
                       Lightness(texcoord + float2(0, texel.y), depth) + Lightness(texcoord + texel, depth)) / 4;
#else
    float lightness = Lightness(texcoord, depth);
#endif
    return float4(g_cLightAmbient.rgb + lit.rgb * lightness, 1);
}

vertexfragment DepthShadow_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DepthShadowVS();
pixelfragment DepthShadow_ps_2_0 = compile_fragment ps_2_0 DepthShadowPS();
vertexfragment DepthShadowReceiver_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DepthShadowReceiverVS();
pixelfragment DepthShadowReceiver_ps_2_0 = compile_fragment ps_2_0 DepthShadowReceiverPS();
