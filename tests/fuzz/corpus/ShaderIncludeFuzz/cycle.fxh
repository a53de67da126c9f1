#include "other.fxh"
float4 x;
