#pragma once

#include "display/ShaderConstants.h"

// The shader constant dictionary for one test, released at its end.
struct Dictionary
{
    Dictionary() : dictionary(DPY_ShaderConstantDictionary::Instance()) {}
    ~Dictionary() { DPY_ShaderConstantDictionary::Release(); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    DPY_ShaderConstantDictionary& dictionary;
};
