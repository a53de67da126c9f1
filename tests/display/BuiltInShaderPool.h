/*
 * Loads the built-in shader sources into effect descriptions, compiled with the display's include
 * handler, and then serves their fragments by name. Load must run first, because Find, LinkVertex
 * and CompilePixel search only what it put in sources. LinkVertex and CompilePixel both go through
 * Find, which returns the owning description with the fragment so the compiler works against that
 * fragment's own source. The pointers Find returns point into the sources vector, so they hold
 * only until Load resizes it again.
 */
#pragma once

#include "display/BuiltInShaders.h"
#include "display/D3DXIncludeDx9.h"
#include "platform/gpu/ShaderCompiler.h"

#include <string>
#include <vector>

// The built-in sources compiled as the fragment pool holds them, with the
// display's include handler.
class BuiltInShaderPool
{
public:
    // The messages of the sources that do not compile; empty when all do.
    std::string Load()
    {
        // One string gathers the report for all sources: each source that fails adds a line naming
        // it, and the loop goes on to the next.
        std::string errors;
        size_t count = 0;
        const DPY::BuiltInShader* shaders = DPY::BuiltInShaders(&count);
        // One description per built-in source, in the table's order, which is also the order Find
        // searches.
        sources.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (!compiler.ReadEffect(shaders[i].text, {}, &include, sources[i], errors))
                errors += std::string(shaders[i].name) + " does not compile\n";
        return errors;
    }

    const GPU::EffectFragment* Find(const std::string& name, const GPU::EffectDescription** owner) const
    {
        // Linear search over every fragment of every source. If two sources hold the same name,
        // the one loaded first wins. owner is written only on a match, so callers start it at
        // nullptr.
        for (const GPU::EffectDescription& source : sources)
            for (const GPU::EffectFragment& fragment : source.fragments)
                if (fragment.name == name)
                {
                    *owner = &source;
                    return &fragment;
                }
        return nullptr;
    }

    // Vertex fragments linked in order, for the last one's profile unless one is given.
    bool LinkVertex(const std::vector<std::string>& names, GPU::ShaderCode& code, std::string& errors,
                    std::string profile = {}) const
    {
        std::vector<GPU::ShaderCompiler::LinkedEntry> entries;
        // Without a given profile, each fragment overwrites it, so the link uses the profile of
        // the last name in the list.
        const bool given = !profile.empty();
        for (const std::string& name : names)
        {
            const GPU::EffectDescription* owner = nullptr;
            const GPU::EffectFragment* fragment = Find(name, &owner);
            if (!fragment)
            {
                // The first unknown name ends the call before anything is linked.
                errors += name + " is not in the pool\n";
                return false;
            }
            if (!given)
                profile = fragment->value.profile;
            // Each entry carries its owning description, so fragments from different sources can
            // be linked into one shader.
            entries.push_back({owner, {fragment->value.function, fragment->value.arguments}});
        }
        return compiler.Link(entries, profile, code, errors);
    }

    bool CompilePixel(const std::string& name, GPU::ShaderCode& code, std::string& errors) const
    {
        const GPU::EffectDescription* owner = nullptr;
        const GPU::EffectFragment* fragment = Find(name, &owner);
        if (!fragment)
        {
            errors += name + " is not in the pool\n";
            return false;
        }
        // The one fragment is compiled alone against its own source and for its own profile.
        return compiler.Compile(*owner, {fragment->value.function, fragment->value.arguments}, fragment->value.profile,
                                code, errors);
    }

    // Public, so tests can read effects of their own with the same compiler and include handler.
    GPU::ShaderCompiler compiler;
    DPY::D3DXIncludeDx9 include;
    std::vector<GPU::EffectDescription> sources;
};
