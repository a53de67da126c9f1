// Water as a whole D3DX effect, in two families: "Ocean" draws waves in two
// passes split by the multipass mask, "Lake" a calm surface in one. A D3DX
// effect draws with its first technique that compiles, whatever technique its
// name asks for, so switching to shadows only compiles it again.
#include "DPY_DX9.fxh"

float g_fWaveHeight = 0.2;
float4 g_cWaterColor = { 0.1, 0.3, 0.5, 0.7 };
texture g_tWaves;
sampler Waves = sampler_state
{
    Texture = <g_tWaves>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct WaterVertex
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float fog : FOG;
};

WaterVertex WaterVS(float4 position : POSITION, float2 texcoord : TEXCOORD0, uniform bool waves)
{
    WaterVertex o;
    float4 moved = position;
    if (waves)
        moved.y += g_fWaveHeight * sin(position.x * 0.5 + g_vGlobalTime.x) * cos(position.z * 0.5 + g_vGlobalTime.x);
    o.position = mul(moved, g_mWorldViewProjection);
    o.uv = texcoord + g_vGlobalTime.x * float2(0.02, 0.01);
    o.fog = 1 / exp(mul(moved, g_mWorldView).z * g_FogParameters.x);
#ifdef OPTIMIZE_MESHSHADER
    // The optimiser reads x as whether the vertex counts in the pass: both passes shade the
    // whole surface, so each keeps every triangle.
    o.position = float4(1, 0, 0, 1);
#endif
    return o;
}

float4 WaterPS(float2 uv : TEXCOORD0) : COLOR
{
    float4 waves = tex2D(Waves, uv);
    // Pass 0 takes the mask's x, pass 1 its y: each pass adds its share.
    float share = dot(g_MultipassMask, float4(0.6, 0.4, 0, 0));
    return float4(g_cWaterColor.rgb * waves.rgb * share, g_cWaterColor.a);
}

technique Ocean
{
    pass Base
    {
        VertexShader = compile vs_1_1 WaterVS(true);
        PixelShader = compile ps_2_0 WaterPS();
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZWriteEnable = false;
    }
    pass Glints
    {
        VertexShader = compile vs_1_1 WaterVS(true);
        PixelShader = compile ps_2_0 WaterPS();
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        ZWriteEnable = false;
    }
}

technique Lake
{
    pass Surface
    {
        VertexShader = compile vs_1_1 WaterVS(false);
        PixelShader = compile ps_2_0 WaterPS();
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
