/*
 * Keeps three HLSL sources as raw string literals in a static table keyed by resource number, and
 * serves them either by number or as the whole table. Every pointer handed out points into that
 * table, so it stays valid for the program's life and needs no freeing. The transform source turns
 * one function into ten fragments, one for each bone count from 0 to 4 and each of two shader
 * models, with each compile_fragment line fixing the bone count as a constant. The fog factor
 * 1/exp(z·density) equals exp(-z·density): at depth 10 and density 0.1 it is 1/e, about 0.37.
 */
#include "display/BuiltInShaders.h"

namespace DPY
{
namespace
{
// Skins and projects a vertex: with no bones through the world-view matrices,
// with N bones by N-1 weighted bones and the last taking what the weights leave.
const char* const kVertexTransform = R"(#include "DPY_DX9.fxh"

void VertexTransform_NBones(float4 position : POSITION,
                            float3 normal : NORMAL,
                            float4 weights : BLENDWEIGHT,
                            int4 indices : BLENDINDICES,
                            uniform int bones,
                            out float4 objectPosition : r_ObjectPosition,
                            out float3 objectNormal : r_ObjectNormal,
                            out float4 clipPosition : r_ClipPosition,
                            out float3 viewPosition : r_ViewPosition,
                            out float3 viewNormal : r_ViewNormal)
{
    objectPosition = position;
    objectNormal = normal;
    if (bones == 0)
    {
        viewPosition = mul(position, g_mWorldView).xyz;
        viewNormal = mul(normal, (float3x3)g_mWorldView);
        clipPosition = mul(position, g_mWorldViewProjection);
        return;
    }
    float last = 1;
    viewPosition = 0;
    viewNormal = 0;
    for (int bone = 0; bone < bones - 1; ++bone)
    {
        viewPosition += mul(position, g_mWorldViewMatrixArray[indices[bone]]) * weights[bone];
        viewNormal += mul(normal, (float3x3)g_mWorldViewMatrixArray[indices[bone]]) * weights[bone];
        last -= weights[bone];
    }
    viewPosition += mul(position, g_mWorldViewMatrixArray[indices[bones - 1]]) * last;
    viewNormal += mul(normal, (float3x3)g_mWorldViewMatrixArray[indices[bones - 1]]) * last;
    viewNormal = normalize(viewNormal);
    clipPosition = mul(float4(viewPosition, 1), g_mProjection);
}

vertexfragment VertexTransform_vs_1_1 = compile_fragment vs_1_1 VertexTransform_NBones(0);
vertexfragment VertexTransform_vs_2_0 = compile_fragment vs_2_0 VertexTransform_NBones(0);
vertexfragment VertexTransform_1Bone_vs_1_1 = compile_fragment vs_1_1 VertexTransform_NBones(1);
vertexfragment VertexTransform_1Bone_vs_2_0 = compile_fragment vs_2_0 VertexTransform_NBones(1);
vertexfragment VertexTransform_2Bones_vs_1_1 = compile_fragment vs_1_1 VertexTransform_NBones(2);
vertexfragment VertexTransform_2Bones_vs_2_0 = compile_fragment vs_2_0 VertexTransform_NBones(2);
vertexfragment VertexTransform_3Bones_vs_1_1 = compile_fragment vs_1_1 VertexTransform_NBones(3);
vertexfragment VertexTransform_3Bones_vs_2_0 = compile_fragment vs_2_0 VertexTransform_NBones(3);
vertexfragment VertexTransform_4Bones_vs_1_1 = compile_fragment vs_1_1 VertexTransform_NBones(4);
vertexfragment VertexTransform_4Bones_vs_2_0 = compile_fragment vs_2_0 VertexTransform_NBones(4);
)";

// The fog factor of Direct3D 9's exponential fog from the view-space depth.
const char* const kVertexFog = R"(#include "DPY_DX9.fxh"

void VertexFog(float3 viewPosition : r_ViewPosition, uniform bool fog, out float fogFactor : FOG)
{
    fogFactor = fog ? 1 / exp(viewPosition.z * g_FogParameters.x) : 1;
}

vertexfragment VertexNoFog_vs_1_1 = compile_fragment vs_1_1 VertexFog(false);
vertexfragment VertexNoFog_vs_2_0 = compile_fragment vs_2_0 VertexFog(false);
vertexfragment VertexNoFog_vs_3_0 = compile_fragment vs_3_0 VertexFog(false);
vertexfragment VertexFogExp_vs_1_1 = compile_fragment vs_1_1 VertexFog(true);
vertexfragment VertexFogExp_vs_2_0 = compile_fragment vs_2_0 VertexFog(true);
vertexfragment VertexFogExp_vs_3_0 = compile_fragment vs_3_0 VertexFog(true);
)";

// What an effect without shaders of its own draws: a red and green checkerboard
// of 16-pixel squares fixed to the screen.
const char* const kDefaultShaders = R"(#include "DPY_DX9.fxh"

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
)";

// The three resource numbers are distinct, so a lookup has at most one match. The entries are not
// in numeric order, so a lookup scans the whole table rather than searching by halving.
const BuiltInShader kBuiltInShaders[] = {
    {20225, "DPY_VertexTransform_DX9.fx", kVertexTransform},
    {20226, "DPY_VertexFog_DX9.fx", kVertexFog},
    {20224, "DPY_DefaultShaders_DX9.fx", kDefaultShaders},
};
} // namespace

// Scans the entries in table order and returns the matching entry's address, not a copy. Any other
// number, such as 20227, falls through to null.
const BuiltInShader* FindBuiltInShader(int resource)
{
    for (const BuiltInShader& shader : kBuiltInShaders)
        if (shader.resource == resource)
            return &shader;
    return nullptr;
}

// Writes the entry count through count, which must point at writable storage because it is written
// without a check. The count comes from the array's size (3 for the three entries), so it follows
// any added entry. Returns the first entry of the same table that FindBuiltInShader scans.
const BuiltInShader* BuiltInShaders(size_t* count)
{
    *count = sizeof kBuiltInShaders / sizeof kBuiltInShaders[0];
    return kBuiltInShaders;
}
} // namespace DPY
