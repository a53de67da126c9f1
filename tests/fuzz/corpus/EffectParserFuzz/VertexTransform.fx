#include "DPY_DX9.fxh"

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
