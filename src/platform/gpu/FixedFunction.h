#pragma once

#include "platform/gpu/Types.h"

#include <cstddef>
#include <string>

namespace GPU
{
class Device;

// Everything of the device state that changes the generated shaders; one
// program is made per distinct key and kept.
struct FixedFunctionKey
{
    struct Stage
    {
        uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        uint8_t texCoordSet, cameraNormal, transformCount, textured, cube;
    };

    uint8_t transformed, blendMatrices, indexed, normal, diffuse, specular;
    uint8_t lighting, lightMask, normalize, colorVertex, diffuseSource, ambientSource, emissiveSource;
    uint8_t specularEnable, fog, alphaFunc, depthFixup, stageCount, texCoordSets;
    uint8_t texCoordFloats[8];
    Stage stages[kMaxStages];

    bool operator==(const FixedFunctionKey& other) const;
};

struct FixedFunctionKeyHash
{
    size_t operator()(const FixedFunctionKey& key) const;
};

// Fog read from the specular alpha of pre-transformed vertices.
constexpr uint8_t kFogFromSpecular = 4;

// The key of the device's current state for its vertex format; depthFixup when
// the context cannot clip depth to 0..1 itself.
FixedFunctionKey MakeFixedFunctionKey(const Device& device, bool depthFixup);

// GLSL 330 of the key. Attributes: 0 position, 1 weights, 2 packed indices,
// 3 normal, 4 diffuse, 5 specular, 6 + n texture set n.
std::string FixedFunctionVertexShader(const FixedFunctionKey& key);
std::string FixedFunctionFragmentShader(const FixedFunctionKey& key);

// GLSL lines that take the Direct3D clip position in gl_Position to GL's (reads uViewport
// and uLineDepthBias).
std::string ClipFixups(bool depthFixup);
// Moves the depth by uLineDepthBias, which the device sets to the depth bias for lines and
// points: GL's polygon offset moves polygons only.
std::string LineDepthBias();
// Depth from Direct3D's 0..w to GL's -w..w, for contexts that cannot clip depth to 0..1.
std::string DepthFixup();
// Discards the fragment whose colour's alpha fails the alpha function against uAlphaRef; empty for none.
std::string AlphaTest(uint8_t alphaFunc, const std::string& color);
} // namespace GPU
