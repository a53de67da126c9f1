
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
row_major float4x3 g_Bones[2] : register(c20);
float g_fScale < string UIName = "Scale"; > = 0.5;
float4 g_cTint = { 1, -0.5, 0.25, 1e1 };
static float kHalf = 0.5;
bool g_bFlag = true;
texture g_tDiffuse : DIFFUSE;
sampler DiffuseSampler = sampler_state { Texture = <g_tDiffuse>; MinFilter = Linear; AddressU = Wrap; };
sampler CubeSampler : register(s3);
string g_Name = "skip me";
struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };
VS_OUT VS(float4 pos : POSITION, uniform int bones, out float fog : FOG) { VS_OUT o = (VS_OUT)0; o.pos = pos; fog = 1; return o; }
float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(DiffuseSampler, uv) * texCUBE(CubeSampler, uv.xyy); }
VertexShader g_vs = compile vs_1_1 VS(2);
vertexfragment VS_frag = compile_fragment vs_2_0 VS(1);
technique Main < string Group = "x"; >
{
    pass P0 { ZEnable = true; AlphaBlendEnable = FALSE; VertexShader = (g_vs); PixelShader = compile ps_2_0 PS(); }
    pass { Texture[1] = <g_tDiffuse>; CullMode = None; PixelShader = asm { ps_1_1 tex t0 mov r0, t0 }; }
}
technique Second { pass One { VertexShader = NULL; } }
