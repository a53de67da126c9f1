#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"

#include <string>

struct lua_State;

namespace DPY
{
class AbstractTexture;
}

namespace GUI
{
class Texture;

// Draws nothing: what "nil" names.
extern Texture* EmptyTexture;
// The red and black checkerboard shown for names that nothing defines.
extern Texture* MissingTexture;

// GUI textures by name, made from the definitions of the loaded resource files; kept weakly.
class TextureManager : public SYS::ResourceManager<Texture, std::string, SYS::CaseInsensitiveLess>
{
public:
    // The first one makes the two placeholders, which live for the whole run.
    TextureManager();

protected:
    // A texture over the first definition of the name, searched in every live resource file.
    Texture* Create(const std::string& name) override;
    virtual Texture* CreateFailed(const std::string& name);
};

// The GUI's texture cache; holds the resource-file cache while it lives.
class TextureHandler : public TextureManager, public SYS::Singleton<TextureHandler>
{
public:
    TextureHandler();
    ~TextureHandler() override;
};

// The texture of a name for scripts and the simulation: "nil" gives the empty texture, a name
// nothing defines the missing-texture checkerboard.
Texture* FindTexture(const std::string& name);
// The texture of a ".ui" property value: null for "nil", the checkerboard for unknown names.
Texture* TextureFromPropertyValue(const std::string& name);
// The texture a Lua argument names (a string) or is (a texture object); null when it is neither.
Texture* TextureFromLuaArgument(lua_State* state, int index);

// A Lua method giving the texture argument 2 names or is to a setter; anything else changes nothing.
template <class W, void (W::*Set)(Texture*)> int SetTextureFromLua(W& widget, lua_State* state)
{
    if (Texture* texture = TextureFromLuaArgument(state, 2))
        (widget.*Set)(texture);
    return 0;
}

// The image of a GUI texture file, found through the display's texture cache by file stem in the
// file's own folder, at full size, filtered bilinear and clamped; null when it does not load.
DPY::AbstractTexture* LoadDisplayTexture(const std::string& path);
} // namespace GUI
