// Shadows: "DepthShadow" writes the depth seen from the light into a float
// target; "DepthShadowReceiver" darkens what that depth hides from the light
// (the shadow map's sampler and its test are the lit effects').
#include "Lighting.fxh"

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
    return float4(g_cLightAmbient.rgb + lit.rgb * Lightness(light), 1);
}

vertexfragment DepthShadow_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DepthShadowVS();
pixelfragment DepthShadow_ps_2_0 = compile_fragment ps_2_0 DepthShadowPS();
// The map is written the same way while shadows are on.
vertexfragment DepthShadowShadows_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DepthShadowVS();
pixelfragment DepthShadowShadows_ps_2_0 = compile_fragment ps_2_0 DepthShadowPS();
vertexfragment DepthShadowReceiver_vs_1_1_ps_2_0 = compile_fragment vs_1_1 DepthShadowReceiverVS();
pixelfragment DepthShadowReceiver_ps_2_0 = compile_fragment ps_2_0 DepthShadowReceiverPS();
