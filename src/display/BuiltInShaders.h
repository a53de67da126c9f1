#pragma once

#include <cstddef>

namespace DPY
{
// An HLSL source built into the program, under its resource number: the vertex
// transform and fog fragments every programmable effect links with, and the
// error shaders. Each includes "DPY_DX9.fxh".
struct BuiltInShader
{
    int resource;
    const char* name;
    const char* text;
};

// Null for a number that names no built-in source.
const BuiltInShader* FindBuiltInShader(int resource);
// All of them, in the order the fragment pool gathers them: 20225, 20226, 20224.
const BuiltInShader* BuiltInShaders(size_t* count);
} // namespace DPY
