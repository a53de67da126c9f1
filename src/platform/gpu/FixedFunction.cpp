/*
 * Generates GLSL 330 vertex and fragment shaders that reproduce the fixed-function pipeline from
 * the device's render states and texture-stage states. MakeFixedFunctionKey copies every state
 * that changes the generated code into a FixedFunctionKey. That key is compared and hashed byte by
 * byte, so it can serve as a hash-map key. FixedFunctionVertexShader and
 * FixedFunctionFragmentShader turn a key into source text and must be given the same key, because
 * the fragment shader reads vDiffuse, vSpecular, vFog and one vTexN for each recorded stage that
 * the vertex shader writes. DepthFixup, LineDepthBias, ClipFixups and AlphaTest are exported
 * snippets that these shaders also use.
 */
#include "platform/gpu/FixedFunction.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/Resources.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace GPU
{
namespace
{
// Fog is off unless fog is enabled. Pre-transformed vertices take their fog factor from the
// specular alpha. Otherwise the low two bits of the vertex fog mode select the formula.
uint8_t StageFogMode(const Device& device, bool transformed)
{
    if (!device.State(RS_FOGENABLE))
        return FOG_NONE;
    if (transformed)
        return kFogFromSpecular;
    return static_cast<uint8_t>(device.State(RS_FOGVERTEXMODE) & 3);
}

// Only the selector bits are read, so modifier bits outside TA_SELECTMASK are ignored. The texture
// name is written into a thread_local buffer, so callers must copy it before the next call on the
// same thread, as the fragment shader does by wrapping it in std::string.
const char* ArgumentText(uint8_t argument, int stage)
{
    static thread_local char text[16];
    switch (argument & TA_SELECTMASK)
    {
    case TA_DIFFUSE:
        return "vDiffuse";
    case TA_TEXTURE:
        std::snprintf(text, sizeof text, "tex%d", stage);
        return text;
    case TA_TFACTOR:
        return "uTFactor";
    case 4:
        return "vSpecular";
    // Anything unrecognised, including the current-colour selector, reads the running result of
    // the earlier stages.
    default:
        return "current";
    }
}

// The operation on two arguments, as a GLSL expression over the given component selector.
std::string Operation(uint8_t op, const std::string& a1, const std::string& a2, const std::string& textureAlpha)
{
    switch (op)
    {
    case TOP_SELECTARG1:
        return a1;
    case TOP_SELECTARG2:
        return a2;
    case TOP_MODULATE2X:
        return "clamp(2.0 * " + a1 + " * " + a2 + ", 0.0, 1.0)";
    case TOP_ADD:
        return "clamp(" + a1 + " + " + a2 + ", 0.0, 1.0)";
    // mix(a2, a1, alpha) yields arg1 when the texture alpha is 1 and arg2 when it is 0.
    case TOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", " + textureAlpha + ")";
    // Any operation not listed above falls back to a plain product of the two arguments.
    default:
        return a1 + " * " + a2;
    }
}

// A vertex colour replaces the material only when colour-vertex is on and the layout actually
// carries that colour. For example, diffuseSource MCS_COLOR1 with no diffuse in the vertex format
// still yields uMatDiffuse.
std::string MaterialSource(uint8_t source, const FixedFunctionKey& key, const char* material)
{
    if (key.colorVertex && source == MCS_COLOR1 && key.diffuse)
        return "aDiffuse";
    if (key.colorVertex && source == MCS_COLOR2 && key.specular)
        return "aSpecular";
    return material;
}

// nullptr means never pass, which AlphaTest turns into an unconditional discard. An empty string
// covers always and unknown values, and means no test is emitted.
const char* Comparison(uint8_t function)
{
    switch (function)
    {
    case CMP_NEVER:
        return nullptr;
    case CMP_LESS:
        return "<";
    case CMP_EQUAL:
        return "==";
    case CMP_LESSEQUAL:
        return "<=";
    case CMP_GREATER:
        return ">";
    case CMP_NOTEQUAL:
        return "!=";
    case CMP_GREATEREQUAL:
        return ">=";
    default:
        return "";
    }
}

// Missing components of a texture coordinate: 1 for the first, 0 after, so that
// a 2D coordinate meets the translation in the matrix's third row.
std::string ExpandedTexCoord(uint32_t set, uint32_t floats)
{
    const std::string name = "aTexCoord" + std::to_string(set);
    switch (floats)
    {
    case 1:
        return "vec4(" + name + ".x, 1.0, 0.0, 0.0)";
    case 2:
        return "vec4(" + name + ".xy, 1.0, 0.0)";
    case 3:
        return "vec4(" + name + ".xyz, 1.0)";
    default:
        return name;
    }
}
} // namespace

// This compares the whole object, padding included, so a key must be zero-filled before its fields
// are set, as MakeFixedFunctionKey does. Otherwise equal states could differ in padding bytes.
bool FixedFunctionKey::operator==(const FixedFunctionKey& other) const
{
    return std::memcmp(this, &other, sizeof *this) == 0;
}

// A byte-wise FNV-1a hash over the same bytes that operator== compares, so keys that are equal
// always hash alike.
size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    size_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof key; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

FixedFunctionKey MakeFixedFunctionKey(const Device& device, bool depthFixup)
{
    FixedFunctionKey key;
    // Zeroing first makes padding and every field left unset deterministic, which both the
    // equality test and the hash rely on.
    std::memset(&key, 0, sizeof key);
    const VertexLayout layout = DescribeVertex(device.Fvf());
    key.transformed = layout.transformed;
    key.normal = layout.normalOffset >= 0;
    key.diffuse = layout.diffuseOffset >= 0;
    key.specular = layout.specularOffset >= 0;
    key.texCoordSets = static_cast<uint8_t>(layout.texCoordSets);
    for (uint32_t set = 0; set < layout.texCoordSets; ++set)
        key.texCoordFloats[set] = static_cast<uint8_t>(layout.texCoordFloats[set]);
    key.depthFixup = depthFixup;
    if (!layout.transformed)
    {
        const uint32_t blendWeights = device.State(RS_VERTEXBLEND);
        // Up to three weights are read; the last matrix takes what they leave.
        if (blendWeights >= 1 && blendWeights <= 3 && layout.weights >= blendWeights)
        {
            key.blendMatrices = static_cast<uint8_t>(blendWeights + 1);
            key.indexed = device.State(RS_INDEXEDVERTEXBLENDENABLE) && layout.packedIndices;
        }
        key.lighting = device.State(RS_LIGHTING) != 0;
        if (key.lighting)
        {
            // Only directional lights get a bit. Enabled lights of any other type contribute
            // nothing to the generated lighting.
            for (uint32_t index = 0; index < kMaxLights; ++index)
                if (device.LightEnabled(index) && device.LightAt(index).Type == LIGHT_DIRECTIONAL)
                    key.lightMask |= static_cast<uint8_t>(1u << index);
            key.normalize = device.State(RS_NORMALIZENORMALS) != 0;
            key.colorVertex = device.State(RS_COLORVERTEX) != 0;
            key.diffuseSource = static_cast<uint8_t>(device.State(RS_DIFFUSEMATERIALSOURCE));
            key.ambientSource = static_cast<uint8_t>(device.State(RS_AMBIENTMATERIALSOURCE));
            key.emissiveSource = static_cast<uint8_t>(device.State(RS_EMISSIVEMATERIALSOURCE));
        }
    }
    key.specularEnable = device.State(RS_SPECULARENABLE) != 0;
    key.fog = StageFogMode(device, layout.transformed);
    // alphaFunc stays 0 when the test is off or the function is always, and AlphaTest then emits
    // nothing.
    if (device.State(RS_ALPHATESTENABLE) && device.State(RS_ALPHAFUNC) != CMP_ALWAYS)
        key.alphaFunc = static_cast<uint8_t>(device.State(RS_ALPHAFUNC));
    // Recording stops at the first disabled colour operation. stageCount ends one past the last
    // recorded stage, so later stages are ignored even if they are set.
    for (uint32_t stage = 0; stage < kMaxStages; ++stage)
    {
        if (device.StageState(stage, TSS_COLOROP) == TOP_DISABLE)
            break;
        FixedFunctionKey::Stage& s = key.stages[stage];
        s.colorOp = static_cast<uint8_t>(device.StageState(stage, TSS_COLOROP));
        s.colorArg1 = static_cast<uint8_t>(device.StageState(stage, TSS_COLORARG1));
        s.colorArg2 = static_cast<uint8_t>(device.StageState(stage, TSS_COLORARG2));
        s.alphaOp = static_cast<uint8_t>(device.StageState(stage, TSS_ALPHAOP));
        s.alphaArg1 = static_cast<uint8_t>(device.StageState(stage, TSS_ALPHAARG1));
        s.alphaArg2 = static_cast<uint8_t>(device.StageState(stage, TSS_ALPHAARG2));
        const uint32_t index = device.StageState(stage, TSS_TEXCOORDINDEX);
        // The low three bits pick the coordinate set. The high sixteen bits select generation, and
        // camera-space normals are honoured only for untransformed vertices, which have a
        // view-space normal.
        s.texCoordSet = static_cast<uint8_t>(index & 7);
        s.cameraNormal = (index & 0xFFFF0000u) == TSS_TCI_CAMERASPACENORMAL && !layout.transformed;
        const uint32_t count = device.StageState(stage, TSS_TEXTURETRANSFORMFLAGS);
        // Only two- or three-component transforms are kept. Every other flag value means the
        // coordinates pass through untransformed.
        s.transformCount = static_cast<uint8_t>(count == TTFF_COUNT2 || count == TTFF_COUNT3 ? count : 0);
        const Texture* texture = device.StageTexture(stage);
        s.textured = texture != nullptr;
        s.cube = texture && texture->IsCube();
        key.stageCount = static_cast<uint8_t>(stage + 1);
    }
    return key;
}

// Attribute locations are fixed: 0 to 5 for position, weights, indices, normal and the two
// colours, then 6 plus the set number for each texture coordinate.
std::string FixedFunctionVertexShader(const FixedFunctionKey& key)
{
    std::ostringstream s;
    s << "#version 330 core\n"
         "layout(location = 0) in vec4 aPosition;\n";
    if (key.blendMatrices)
        s << "layout(location = 1) in vec4 aWeights;\n";
    if (key.indexed)
        s << "layout(location = 2) in vec4 aIndices;\n";
    if (key.normal)
        s << "layout(location = 3) in vec3 aNormal;\n";
    if (key.diffuse)
        s << "layout(location = 4) in vec4 aDiffuse;\n";
    if (key.specular)
        s << "layout(location = 5) in vec4 aSpecular;\n";
    for (int set = 0; set < key.texCoordSets; ++set)
        s << "layout(location = " << 6 + set << ") in vec4 aTexCoord" << set << ";\n";
    s << "uniform mat4 uWorldView[" << (key.blendMatrices ? kMaxWorldMatrices : 1) << "];\n"
      << "uniform mat4 uProjection;\n"
         "uniform vec4 uViewport;\n"
         "uniform float uLineDepthBias;\n"
         "uniform vec2 uDepthRange;\n"
         "uniform vec4 uFog;\n"
         "uniform vec4 uAmbient;\n"
         "uniform vec4 uMatDiffuse, uMatAmbient, uMatEmissive;\n"
         "uniform vec3 uLightDir[8];\n"
         "uniform vec4 uLightDiffuse[8], uLightAmbient[8];\n"
         "uniform mat4 uTexTransform[8];\n"
         "out vec4 vDiffuse;\nout vec4 vSpecular;\nout float vFog;\n";
    for (int stage = 0; stage < key.stageCount; ++stage)
        s << "out vec4 vTex" << stage << ";\n";
    s << "void main()\n{\n"
         "    vec3 viewPos = vec3(0.0);\n"
         "    vec3 viewNormal = vec3(0.0);\n";
    if (key.transformed)
    {
        // Screen pixels (centres on integers) through the viewport into clip space.
        s << "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
             "    float z = (aPosition.z - uDepthRange.x) / max(uDepthRange.y - uDepthRange.x, 1e-6);\n"
             "    gl_Position = vec4(ndc * w, z * w, w);\n"
          << LineDepthBias();
    }
    else
    {
        s << "    vec4 position = vec4(aPosition.xyz, 1.0);\n";
        if (key.blendMatrices)
        {
            s << "    float weights[4];\n"
                 "    float last = 1.0;\n";
            // With three matrices the weights become w0, w1 and 1-w0-w1, so they always sum to
            // one. Indices are stored as floats and rounded to the nearest integer.
            for (int i = 0; i + 1 < key.blendMatrices; ++i)
                s << "    weights[" << i << "] = aWeights[" << i << "];\n    last -= aWeights[" << i << "];\n";
            s << "    weights[" << key.blendMatrices - 1 << "] = last;\n"
              << "    mat4 worldView = mat4(0.0);\n";
            for (int i = 0; i < key.blendMatrices; ++i)
            {
                const std::string index =
                    key.indexed ? "int(aIndices[" + std::to_string(i) + "] + 0.5)" : std::to_string(i);
                s << "    worldView += uWorldView[" << index << "] * weights[" << i << "];\n";
            }
        }
        else
            s << "    mat4 worldView = uWorldView[0];\n";
        s << "    viewPos = (worldView * position).xyz;\n";
        if (key.normal)
            s << "    viewNormal = mat3(worldView) * aNormal;\n";
        if (key.normal && key.normalize)
            s << "    viewNormal = normalize(viewNormal);\n";
        // The depth fixup is left out here and added once below, so transformed and untransformed
        // vertices both receive it.
        s << "    gl_Position = uProjection * vec4(viewPos, 1.0);\n" << ClipFixups(false);
    }
    if (key.depthFixup)
        s << DepthFixup();
    s << "    vec4 diffuseIn = " << (key.diffuse ? "aDiffuse" : "vec4(1.0)") << ";\n"
      << "    vec4 specularIn = " << (key.specular ? "aSpecular" : "vec4(0.0)") << ";\n";
    // The lit colour is emissive, plus material ambient times global ambient, plus each
    // directional light's ambient and clamped N·L diffuse term. Alpha comes from the diffuse
    // material, and specular is zero while lighting is on.
    if (key.lighting)
    {
        s << "    vec4 matDiffuse = " << MaterialSource(key.diffuseSource, key, "uMatDiffuse") << ";\n"
          << "    vec4 matAmbient = " << MaterialSource(key.ambientSource, key, "uMatAmbient") << ";\n"
          << "    vec4 matEmissive = " << MaterialSource(key.emissiveSource, key, "uMatEmissive") << ";\n"
          << "    vec3 lit = matEmissive.rgb + matAmbient.rgb * uAmbient.rgb;\n";
        for (int light = 0; light < kMaxLights; ++light)
            if (key.lightMask & (1 << light))
                s << "    lit += matAmbient.rgb * uLightAmbient[" << light << "].rgb + matDiffuse.rgb * uLightDiffuse["
                  << light << "].rgb * max(dot(viewNormal, -uLightDir[" << light << "]), 0.0);\n";
        s << "    vDiffuse = vec4(clamp(lit, 0.0, 1.0), matDiffuse.a);\n"
             "    vSpecular = vec4(0.0);\n";
    }
    else
        s << "    vDiffuse = diffuseIn;\n    vSpecular = specularIn;\n";
    // vFog is the fraction of the surface colour kept, so 1 means no fog. The distance is the
    // absolute view-space depth.
    switch (key.fog)
    {
    case FOG_LINEAR:
        s << "    vFog = clamp((uFog.y - abs(viewPos.z)) * uFog.w, 0.0, 1.0);\n";
        break;
    case FOG_EXP:
        s << "    vFog = clamp(exp(-abs(viewPos.z) * uFog.z), 0.0, 1.0);\n";
        break;
    case FOG_EXP2:
        s << "    float fogDistance = abs(viewPos.z) * uFog.z;\n"
             "    vFog = clamp(exp(-fogDistance * fogDistance), 0.0, 1.0);\n";
        break;
    case kFogFromSpecular:
        s << "    vFog = " << (key.specular ? "aSpecular.a" : "1.0") << ";\n";
        break;
    default:
        s << "    vFog = 1.0;\n";
        break;
    }
    for (int stage = 0; stage < key.stageCount; ++stage)
    {
        const FixedFunctionKey::Stage& st = key.stages[stage];
        // A stage whose set index is beyond the available sets reads the constant (0,0,0,1).
        std::string source = "vec4(0.0, 0.0, 0.0, 1.0)";
        if (st.cameraNormal)
            source = "vec4(viewNormal, 1.0)";
        else if (st.texCoordSet < key.texCoordSets)
            source = ExpandedTexCoord(st.texCoordSet, key.texCoordFloats[st.texCoordSet]);
        if (st.transformCount == TTFF_COUNT2)
            s << "    vTex" << stage << " = vec4((uTexTransform[" << stage << "] * " << source << ").xy, 0.0, 1.0);\n";
        else if (st.transformCount == TTFF_COUNT3)
            s << "    vTex" << stage << " = vec4((uTexTransform[" << stage << "] * " << source << ").xyz, 1.0);\n";
        else
            s << "    vTex" << stage << " = " << source << ";\n";
    }
    s << "}\n";
    return s.str();
}

// This maps depth from the 0 to w range onto -w to w. For example, z=0 becomes -w and z=w stays w.
std::string DepthFixup()
{
    return "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
}

std::string LineDepthBias()
{
    return "    gl_Position.z += uLineDepthBias * gl_Position.w;\n";
}

// Adding w over the viewport size shifts by half a pixel after the divide, since one pixel spans
// 2/size in normalized coordinates.
std::string ClipFixups(bool depthFixup)
{
    // Targets are stored top row first, and pixel centres sit on integers.
    return std::string("    gl_Position.y = -gl_Position.y;\n"
                       "    gl_Position.xy += gl_Position.w / uViewport.zw;\n") +
           LineDepthBias() + (depthFixup ? DepthFixup() : "");
}

// Alpha is scaled to 0 to 255 and rounded before comparison with uAlphaRef. For example, 0.5 gives
// floor(127.5+0.5) = 128.
std::string AlphaTest(uint8_t alphaFunc, const std::string& color)
{
    if (!alphaFunc)
        return {};
    const char* comparison = Comparison(alphaFunc);
    if (!comparison)
        return "    discard;\n";
    if (!*comparison)
        return {};
    return "    if (!(floor(" + color + ".a * 255.0 + 0.5) " + comparison + " uAlphaRef))\n        discard;\n";
}

std::string FixedFunctionFragmentShader(const FixedFunctionKey& key)
{
    std::ostringstream s;
    s << "#version 330 core\n"
         "in vec4 vDiffuse;\nin vec4 vSpecular;\nin float vFog;\n";
    for (int stage = 0; stage < key.stageCount; ++stage)
        s << "in vec4 vTex" << stage << ";\n";
    for (int stage = 0; stage < key.stageCount; ++stage)
        s << "uniform " << (key.stages[stage].cube ? "samplerCube" : "sampler2D") << " uSampler" << stage << ";\n";
    s << "uniform vec4 uTFactor;\n"
         "uniform vec4 uFogColor;\n"
         "uniform float uAlphaRef;\n"
         "out vec4 fragColor;\n"
         "void main()\n{\n"
         "    vec4 current = vDiffuse;\n";
    for (int stage = 0; stage < key.stageCount; ++stage)
    {
        const FixedFunctionKey::Stage& st = key.stages[stage];
        const std::string tex = "tex" + std::to_string(stage);
        // A stage without a texture reads opaque white, so its texture arguments and texture alpha
        // act as 1.
        if (st.textured)
            s << "    vec4 " << tex << " = texture(uSampler" << stage << ", vTex" << stage << (st.cube ? ".xyz" : ".xy")
              << ");\n";
        else
            s << "    vec4 " << tex << " = vec4(1.0);\n";
        const std::string c1 = std::string(ArgumentText(st.colorArg1, stage)) + ".rgb";
        const std::string c2 = std::string(ArgumentText(st.colorArg2, stage)) + ".rgb";
        s << "    vec3 color" << stage << " = " << Operation(st.colorOp, c1, c2, tex + ".a") << ";\n";
        // When the alpha operation is disabled, the alpha from the earlier stages passes through
        // unchanged.
        if (st.alphaOp == TOP_DISABLE)
            s << "    float alpha" << stage << " = current.a;\n";
        else
        {
            const std::string a1 = std::string(ArgumentText(st.alphaArg1, stage)) + ".a";
            const std::string a2 = std::string(ArgumentText(st.alphaArg2, stage)) + ".a";
            s << "    float alpha" << stage << " = " << Operation(st.alphaOp, a1, a2, tex + ".a") << ";\n";
        }
        s << "    current = vec4(color" << stage << ", alpha" << stage << ");\n";
    }
    // Specular is added after every stage, fog is applied after that, and the alpha test runs
    // last, on the final colour.
    if (key.specularEnable)
        s << "    current.rgb = min(current.rgb + vSpecular.rgb, vec3(1.0));\n";
    if (key.fog)
        s << "    current.rgb = mix(uFogColor.rgb, current.rgb, vFog);\n";
    s << AlphaTest(key.alphaFunc, "current") << "    fragColor = current;\n}\n";
    return s.str();
}
} // namespace GPU
