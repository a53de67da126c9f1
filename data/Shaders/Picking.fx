// Picking: every pixel of the object in the constant colour that names it.
#include "DPY_DX9.fxh"

void PickingVS(float4 clipPosition : r_ClipPosition, out float4 position : POSITION)
{
    position = clipPosition;
}

float4 PickingPS() : COLOR
{
    return g_cConstColor;
}

vertexfragment Picking_vs_1_1_ps_2_0 = compile_fragment vs_1_1 PickingVS();
pixelfragment Picking_ps_2_0 = compile_fragment ps_2_0 PickingPS();
// Shadows do not change the colour that names the object.
vertexfragment PickingShadows_vs_1_1_ps_2_0 = compile_fragment vs_1_1 PickingVS();
pixelfragment PickingShadows_ps_2_0 = compile_fragment ps_2_0 PickingPS();
