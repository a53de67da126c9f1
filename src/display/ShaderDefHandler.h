#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"
#include "display/ShaderDef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DPY
{
// Makes a new default definition of one kind, chosen by a ".sha" file's "type".
class ShaderDefFactory
{
public:
    virtual ~ShaderDefFactory() = default;
    virtual DPY_ShaderDef* Create() const = 0;
};

template <class Definition> class ShaderDefNewFactory : public ShaderDefFactory
{
public:
    DPY_ShaderDef* Create() const override { return new Definition; }
};

// The cache of shader definitions by name (case-insensitive), read from "Shaders/<name>.sha" in the
// texture folders; a name without a file becomes a one-texture "diffuse" definition.
class ShaderDefHandler : public SYS::ResourceManager<DPY_ShaderDef, std::string, SYS::CaseInsensitiveLess>,
                         public SYS::Singleton<ShaderDefHandler>
{
public:
    // The type word is compared case-sensitively; a second registration replaces the first.
    void RegisterFactory(const std::string& type, std::unique_ptr<ShaderDefFactory> factory);
    void UnregisterFactory(const std::string& type);

    // The first existing "<folder>/Shaders/<name>.sha" of the texture folders; empty when none.
    std::string FindShaderFile(const std::string& name) const;
    // The same over the given folders. A name leaving the data and home folders finds nothing and is reported.
    static std::string FindShaderFileIn(const std::vector<std::string>& directories, const std::string& name);
    // The definition a file gives, named name: made by the factory of its "type" (a plain one without),
    // then read; null when the file has no "Shader" section or cannot be opened.
    DPY_ShaderDef* ReadShaderFile(const std::string& path, const std::string& name) const;

protected:
    DPY_ShaderDef* Create(const std::string& name) override;

private:
    // The resolved candidates that exist, in folder order.
    static std::vector<std::string> ExistingShaderFiles(const std::vector<std::string>& directories,
                                                        const std::string& name);

    std::map<std::string, std::unique_ptr<ShaderDefFactory>> factories_;
};
} // namespace DPY
