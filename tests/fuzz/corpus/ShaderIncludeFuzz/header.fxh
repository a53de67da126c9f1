#include "DPY_DX9.fxh"
#define A 1
#if A
float4 Lit() { return g_cLightAmbient; }
#endif
