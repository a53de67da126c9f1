#include "DPY_DX9.fxh"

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
