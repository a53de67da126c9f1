/*
 * Locates ".sha" files under the texture handler's folders and turns the first readable one into a
 * definition, built by the factory registered for the file's "type" word. Create handles cache
 * misses: it tries each existing candidate in folder order and falls back to a "diffuse"
 * definition named after a texture of the same name.
 */
#include "display/ShaderDefHandler.h"

#include "core/SYS/File.h"
#include "core/SYS/Option.h"
#include "core/SYS/Paths.h"
#include "display/TextureHandler.h"

namespace DPY
{
void ShaderDefHandler::RegisterFactory(const std::string& type, std::unique_ptr<ShaderDefFactory> factory)
{
    // Map assignment destroys any factory previously registered under the same word.
    factories_[type] = std::move(factory);
}

void ShaderDefHandler::UnregisterFactory(const std::string& type)
{
    factories_.erase(type);
}

std::string ShaderDefHandler::FindShaderFile(const std::string& name) const
{
    const TextureHandler* textures = TextureHandler::InstancePointer();
    // Without a texture handler there are no folders to search, so the result is empty.
    return textures ? FindShaderFileIn(textures->Directories(), name) : std::string();
}

std::string ShaderDefHandler::FindShaderFileIn(const std::vector<std::string>& directories, const std::string& name)
{
    const std::vector<std::string> found = ExistingShaderFiles(directories, name);
    return found.empty() ? std::string() : found.front();
}

std::vector<std::string> ShaderDefHandler::ExistingShaderFiles(const std::vector<std::string>& directories,
                                                               const std::string& name)
{
    std::vector<std::string> found;
    if (name.empty())
        return found;
    // For example, name "metal" with folder "data" is resolved as "data/Shaders/metal.sha".
    const std::string relative = "Shaders/" + name + ".sha";
    for (const std::string& directory : directories)
    {
        std::string path;
        // Refused paths are reported once; the other folders would refuse the name too.
        if (!SYS::ResolveDataPath(directory.empty() ? relative : directory + "/" + relative, path))
            break;
        if (SYS::FileExists(path))
            found.push_back(path);
    }
    return found;
}

DPY_ShaderDef* ShaderDefHandler::ReadShaderFile(const std::string& path, const std::string& name) const
{
    SYS_Option option;
    if (!option.Open(path, SYS::kOptionReadExisting))
        return nullptr;
    DPY_ShaderDef* definition = nullptr;
    if (option.SetSection("Shader"))
    {
        // A missing "type" looks up the empty word.
        const auto factory = factories_.find(option.GetString("type", ""));
        if (factory != factories_.end())
            definition = factory->second->Create();
    }
    if (!definition)
        definition = new DPY_ShaderDef;
    // The definition is deleted on failure, so a factory-made object is not left behind.
    if (!definition->Read(option))
    {
        delete definition;
        return nullptr;
    }
    // Set after Read so that the requested name, not the file's "name" key, names the definition.
    definition->name = name;
    return definition;
}

DPY_ShaderDef* ShaderDefHandler::Create(const std::string& name)
{
    if (name.empty())
        return nullptr;
    const TextureHandler* textures = TextureHandler::InstancePointer();
    if (textures)
        for (const std::string& path : ExistingShaderFiles(textures->Directories(), name))
            if (DPY_ShaderDef* definition = ReadShaderFile(path, name))
                return definition;
    // For a non-empty name the result is never null.
    return new DPY_ShaderDef(name);
}
} // namespace DPY
