// Highlight: the selected object glows at its silhouette in the constant colour,
// pulsing with the global time.
#include "DPY_DX9.fxh"

void HighlightVS(float4 clipPosition : r_ClipPosition, float3 viewPosition : r_ViewPosition,
                 float3 viewNormal : r_ViewNormal, out float4 position : POSITION, out float4 rim : COLOR0)
{
    position = clipPosition;
    float facing = saturate(dot(normalize(-viewPosition), normalize(viewNormal)));
    float pulse = 0.75 + 0.25 * sin(g_vGlobalTime.x * 6.0);
    rim = float4(g_cConstColor.rgb, (1 - facing) * pulse);
}

float4 HighlightPS(float4 rim : COLOR0) : COLOR
{
    return rim;
}

vertexfragment Highlight_vs_1_1_ps_2_0 = compile_fragment vs_1_1 HighlightVS();
pixelfragment Highlight_ps_2_0 = compile_fragment ps_2_0 HighlightPS();
// The glow is drawn over the shadowed scene as it is.
vertexfragment HighlightShadows_vs_1_1_ps_2_0 = compile_fragment vs_1_1 HighlightVS();
pixelfragment HighlightShadows_ps_2_0 = compile_fragment ps_2_0 HighlightPS();
