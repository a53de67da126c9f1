/*
 * Keeps the GUI's named textures. TextureManager builds each one from the first matching
 * definition in the loaded resource files, and the lookup functions map names and Lua arguments
 * onto that cache, falling back to two placeholders that share one 8 by 8 repeating region.
 * LoadDisplayTexture fetches the image behind a definition from the display's cache at full size.
 */
#include "gui/GUI/TextureHandler.h"

#include "core/LUA/LiveObjects.h"
#include "display/Image.h"
#include "display/TextureHandler.h"
#include "gui/GUI/FilePaths.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"

#include <lua.hpp>

namespace GUI
{
Texture* EmptyTexture = nullptr;
Texture* MissingTexture = nullptr;

namespace
{
void CreatePlaceholders()
{
    auto* properties = new RepeatableBlockTextureProperties;
    properties->Name = "(null)";
    properties->SetRect(0, 0, 8, 8, 0);

    // The empty texture never gets an image, so drawing it does nothing.
    EmptyTexture = new Texture;
    EmptyTexture->Properties = properties;

    auto* checkerboard = new DPY::TextureDX9;
    checkerboard->CreateFromGuiImage(*DPY::Image::CreateCheckerboard(0xFFFF0000, 0xFF000000));
    // Point filtering keeps the checker squares sharp; SetTexture then sizes the texture to the 8
    // by 8 region, which repeats over any destination.
    checkerboard->SetFilter(DPY::kFilterPoint);
    MissingTexture = new Texture;
    MissingTexture->Properties = properties;
    MissingTexture->SetTexture(checkerboard);
}
} // namespace

TextureManager::TextureManager()
{
    if (!EmptyTexture || !MissingTexture)
        CreatePlaceholders();
}

Texture* TextureManager::Create(const std::string& name)
{
    const ResourceFileHandler* files = ResourceFileHandler::InstancePointer();
    // Each texture wraps the shared definition itself; without a resource handler or a definition,
    // CreateFailed answers, here with null.
    if (TextureProperties* definition = files ? files->FindTextureDefinition(name) : nullptr)
        return Texture::Create(definition);
    return CreateFailed(name);
}

Texture* TextureManager::CreateFailed(const std::string&)
{
    return nullptr;
}

TextureHandler::TextureHandler()
{
    ResourceFileHandler::Instance();
}

TextureHandler::~TextureHandler()
{
    ResourceFileHandler::Release();
    Clear();
}

Texture* FindTexture(const std::string& name)
{
    if (name == "nil")
        return EmptyTexture;
    TextureHandler* textures = TextureHandler::InstancePointer();
    Texture* texture = textures ? textures->Get(name) : nullptr;
    return texture ? texture : MissingTexture;
}

Texture* TextureFromPropertyValue(const std::string& name)
{
    Texture* texture = FindTexture(name);
    // A property set to "nil" thus clears the texture instead of drawing the empty one.
    return texture == EmptyTexture ? nullptr : texture;
}

Texture* TextureFromLuaArgument(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TSTRING)
        return FindTexture(lua_tostring(state, index));
    if (lua_type(state, index) != LUA_TTABLE)
        return nullptr;
    lua_getfield(state, index, "__object");
    void* object = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(state, -1) : nullptr;
    lua_pop(state, 1);
    // Only a pointer that the live-object registry holds under the Texture tag is cast, so a
    // collected or foreign object gives null.
    return LUA::LiveObjects::Contains(object, LUA::TypeTagOf<Texture>()) ? static_cast<Texture*>(object) : nullptr;
}

DPY::AbstractTexture* LoadDisplayTexture(const std::string& path)
{
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    if (!textures)
        return nullptr;
    const std::string folder = ParentFolder(path) + "/";
    textures->AddDirectory(folder);
    // The reduction and interface settings are saved and restored around the lookup, so the GUI
    // image loads unreduced without changing later loads; the folder is searched for this call
    // only.
    const uint32_t savedReduction = textures->reductionCount;
    const bool savedInterface = textures->interfaceTextures;
    textures->reductionCount = 0;
    textures->interfaceTextures = true;
    DPY::AbstractTexture* texture = textures->Get(FileStem(path));
    textures->reductionCount = savedReduction;
    textures->interfaceTextures = savedInterface;
    if (texture)
    {
        texture->SetFilter(DPY::kFilterBilinear);
        texture->SetWrap(3);
    }
    textures->RemoveDirectoryNormalized(folder);
    return texture;
}
} // namespace GUI
