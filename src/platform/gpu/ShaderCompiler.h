#pragma once

#include "platform/gpu/EffectParser.h"
#include "platform/gpu/ShaderCode.h"
#include "platform/gpu/Types.h"

#include <string>
#include <vector>

namespace GPU
{
class ShaderCache;

enum IncludeType : uint32_t
{
    INCLUDE_LOCAL = 0,
    INCLUDE_SYSTEM = 1,
};

// Serves the files an effect includes, as D3DX's include interface does.
class IncludeHandler
{
public:
    virtual HRESULT Open(IncludeType type, const char* name, const void* parent, const void** data,
                         uint32_t* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;

protected:
    virtual ~IncludeHandler() = default;
};

struct Macro
{
    std::string name, definition;
};

// An entry to compile: a function of the effect and the values of its uniform parameters.
struct ShaderEntry
{
    std::string function;
    std::vector<std::string> arguments;
};

// HLSL of Direct3D 9 effect files to the device's shader code: glslang's HLSL
// front end to SPIR-V, SPIRV-Cross to GLSL 330 with the globals in one float4
// register array laid out as Direct3D 9 allocates registers.
class ShaderCompiler
{
public:
    // Without a cache every compilation runs the whole toolchain.
    explicit ShaderCompiler(const ShaderCache* cache = nullptr);

    // The text with the macros defined and the includes read through the handler.
    bool Preprocess(const std::string& text, const std::vector<Macro>& macros, IncludeHandler* includes,
                    std::string& out, std::string& errors) const;
    // Preprocesses and parses an effect file.
    bool ReadEffect(const std::string& text, const std::vector<Macro>& macros, IncludeHandler* includes,
                    EffectDescription& effect, std::string& errors) const;
    // One function of the effect for a profile ("vs_2_0", "ps_2_0" ...).
    bool Compile(const EffectDescription& effect, const ShaderEntry& entry, const std::string& profile,
                 ShaderCode& code, std::string& errors) const;
    // Entries, of one effect or several, called one after the other from one generated
    // entry point; each later one takes its inputs from the earlier ones' outputs of the
    // same semantic, else from the vertex.
    struct LinkedEntry
    {
        const EffectDescription* effect;
        ShaderEntry entry;
    };
    bool Link(const std::vector<LinkedEntry>& entries, const std::string& profile, ShaderCode& code,
              std::string& errors) const;

    // What glslang is given for an entry or a link: plain HLSL and its entry point. The
    // merged effect of a link holds the globals of its parts.
    struct HlslEntry
    {
        std::string source, entryPoint;
    };
    bool EntrySource(const EffectDescription& effect, const ShaderEntry& entry, HlslEntry& hlsl,
                     std::string& errors) const;
    bool LinkSource(const std::vector<LinkedEntry>& entries, EffectDescription& merged, HlslEntry& hlsl,
                    std::string& errors) const;

    // The library versions that enter the cache key.
    static std::string Versions();

private:
    bool Translate(const EffectDescription& effect, const std::string& source, const std::string& entry,
                   const std::string& profile, ShaderCode& code, std::string& errors) const;

    const ShaderCache* cache_;
};
} // namespace GPU
