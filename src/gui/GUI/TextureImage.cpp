/*
 * Lets scripts read and rewrite the pixels of a texture. PushTextureCopy gives a table over a
 * clone of the texture's properties; its GetImage loads the image file into a PixelImage table
 * with SetPixel, and its Update uploads such an image into the copy's display texture. Images and
 * copies reach C++ only through pointers that the live-object registry still holds.
 */
#include "gui/GUI/TextureImage.h"

#include "core/LUA/Binding.h"
#include "core/SYS/File.h"
#include "core/SYS/Paths.h"
#include "display/Image.h"
#include "display/Texture.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"

#include <cmath>
#include <gc/gc_cpp.h>

namespace GUI
{
namespace
{
// An image scripts hold; leaves the registry of live objects when collected.
class PixelImage : public DPY::Image, public gc_cleanup
{
public:
    // Leaving the registry keeps Update from accepting a table whose image has been collected.
    ~PixelImage() override { LUA::LiveObjects::Remove(static_cast<DPY::Image*>(this)); }
};

// A Lua number as the integer it truncates to; 0 when it has none.
int64_t TruncatedNumber(lua_State* state, int index)
{
    const double value = LUA::GetCheckedArgument<double>(state, index);
    // 9e18 stays below the int64 range, so the cast is defined; NaN, infinities and larger values
    // give 0, and -3.7 gives -3.
    return std::isfinite(value) && std::fabs(value) < 9.0e18 ? int64_t(value) : 0;
}

int SetPixel(lua_State* state)
{
    DPY::Image* image = LUA::GetCheckedObject<DPY::Image>(state);
    const int64_t x = TruncatedNumber(state, 2);
    const int64_t y = TruncatedNumber(state, 3);
    // The color wraps to 32 bits, so -1 becomes 0xFFFFFFFF; coordinates outside the image change
    // nothing.
    const uint32_t color = uint32_t(TruncatedNumber(state, 4));
    if (x >= 0 && y >= 0 && x < int64_t(image->width) && y < int64_t(image->height))
        image->SetPixel(uint32_t(x), uint32_t(y), color);
    return 0;
}

void PushPixelImage(lua_State* state, DPY::Image* image)
{
    LuaPlus::LuaObject table;
    table.AssignNewTable(LuaPlus::LuaState::CastState(state));
    LUA::PublishObject<DPY::Image>(table, image);
    table.Register("SetPixel", &SetPixel);
    table.Push(state);
}

int GetImage(lua_State* state)
{
    const Texture* copy = LUA::GetCheckedObject<Texture>(state);
    std::string path;
    if (!SYS::ResolveDataPath(copy->Properties->GetPath(), path) || !SYS::FileExists(path))
    {
        lua_pushnil(state);
        return 1;
    }
    DPY::Image* image = LoadImage(path);
    // A file that fails to load leaves a 0 by 0 image, which scripts get as nil.
    if (image->width == 0 || image->height == 0)
        lua_pushnil(state);
    else
        PushPixelImage(state, image);
    return 1;
}

int Update(lua_State* state)
{
    const Texture* copy = LUA::GetCheckedObject<Texture>(state);
    void* object = nullptr;
    if (lua_type(state, 2) == LUA_TTABLE)
    {
        lua_getfield(state, 2, "__object");
        object = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(state, -1) : nullptr;
        lua_pop(state, 1);
    }
    if (copy->DisplayTexture && LUA::LiveObjects::Contains(object, LUA::TypeTagOf<DPY::Image>()))
        copy->DisplayTexture->UpdateFromImage(*static_cast<DPY::Image*>(object));
    return 0;
}
} // namespace

DPY::Image* LoadImage(const std::string& path)
{
    PixelImage* image = new PixelImage;
    image->LoadFromFile(path);
    return image;
}

uint32_t GetPixel(const SPM::V2d& point, const DPY::Image& image)
{
    // The negated test also rejects NaN; the point (3.7, 0.2) reads pixel (3, 0).
    if (!(point.x >= 0.0f && point.x < float(image.width) && point.y >= 0.0f && point.y < float(image.height)))
        return 0;
    return image.GetPixel(uint32_t(std::floor(point.x)), uint32_t(std::floor(point.y)));
}

void PushTextureCopy(lua_State* state, const Texture* original)
{
    if (!original || !original->Properties)
    {
        lua_pushnil(state);
        return;
    }
    // The clone keeps a script's changes off the definition that other textures share.
    Texture* copy = Texture::Create(original->Properties->Clone());
    LuaPlus::LuaObject table;
    table.AssignNewTable(LuaPlus::LuaState::CastState(state));
    LUA::PublishObject<Texture>(table, copy);
    table.Register("GetImage", &GetImage);
    table.Register("Update", &Update);
    table.Push(state);
}
} // namespace GUI
