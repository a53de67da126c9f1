/*
 * Keeps a surface's viewport in step with its storage. The rectangle, either the caller's or the
 * whole surface, is clipped to the storage's full size, and that clipped viewport is what callers
 * read. Create, Resize and SetViewport each refresh the full size from DPY_SurfaceApi. The string
 * helpers turn configuration names into type and format codes.
 */
#include "display/Surface.h"

namespace
{
// {x, y, width, height} becomes edges: {10, 20, 100, 50} gives right 110 and bottom 70.
GPU::Rect ToCorners(const GUI::Rect& r)
{
    GPU::Rect corners;
    corners.left = r.x;
    corners.top = r.y;
    corners.right = r.x + r.width;
    corners.bottom = r.y + r.height;
    return corners;
}
} // namespace

DPY_Surface::DPY_Surface() : api_(new DPY_SurfaceApi) {}

DPY_Surface::~DPY_Surface()
{
    delete api_;
}

bool DPY_Surface::Create(int32_t multisampleType, uint32_t width, uint32_t height, int32_t formatCode, int32_t type)
{
    // A failed storage creation leaves type, rectangle and viewport as they were.
    if (!api_->Create(formatCode, width, height, type, multisampleType))
        return false;
    type_ = type;
    // A new surface drops any earlier caller rectangle, so the viewport covers all of it.
    customRectangle_ = false;
    ResetViewport();
    return true;
}

void DPY_Surface::ClipToSurface(const GUI::Rect& rectangle)
{
    const GUI::Rect clipped =
        GUI::Rect::Intersect(rectangle, GUI::Rect{0, 0, int32_t(fullWidth_), int32_t(fullHeight_)});
    viewport_.x = uint32_t(clipped.x);
    viewport_.y = uint32_t(clipped.y);
    viewport_.width = uint32_t(clipped.width);
    viewport_.height = uint32_t(clipped.height);
}

void DPY_Surface::ResetViewport()
{
    fullWidth_ = api_->FullWidth();
    fullHeight_ = api_->FullHeight();
    if (!customRectangle_)
        rectangle_ = GUI::Rect{0, 0, int32_t(fullWidth_), int32_t(fullHeight_)};
    ClipToSurface(rectangle_);
}

void DPY_Surface::Resize(uint32_t width, uint32_t height)
{
    // The storage's viewport is set to the whole new size before the full size is read back.
    const GPU::Rect corners = ToCorners(GUI::Rect{0, 0, int32_t(width), int32_t(height)});
    api_->SetViewport(&corners);
    // A device reset may have made the storage again at another size.
    fullWidth_ = api_->FullWidth();
    fullHeight_ = api_->FullHeight();
    if (customRectangle_)
        return;
    // Only width and height follow the new size; x and y keep their values.
    rectangle_.width = int32_t(width);
    rectangle_.height = int32_t(height);
    ClipToSurface(rectangle_);
}

void DPY_Surface::SetViewport(const GUI::Rect* rectangle)
{
    // With null, the current rectangle, custom or not, is applied again.
    if (rectangle)
    {
        rectangle_ = *rectangle;
        customRectangle_ = true;
    }
    ResetViewport();
    const GPU::Rect corners = ToCorners(rectangle_);
    api_->SetViewport(&corners);
}

int32_t DPY_Surface::TypeFromString(const std::string& name)
{
    static const struct
    {
        const char* name;
        int32_t type;
    } kTypes[] = {
        {"FbColor", DPY_SurfaceApi::kFbColor},
        {"FbDepth", DPY_SurfaceApi::kFbDepth},
        {"TextureTarget", DPY_SurfaceApi::kTextureTarget},
        {"Depth", DPY_SurfaceApi::kDepth},
        {"FbCopyDest", DPY_SurfaceApi::kFbCopyDest},
    };
    // Linear search over five names; case matters.
    for (const auto& entry : kTypes)
        if (name == entry.name)
            return entry.type;
    return DPY_SurfaceApi::kFbColor;
}

int32_t DPY_Surface::FormatFromString(const std::string& name)
{
    static const struct
    {
        const char* name;
        int32_t format;
    } kFormats[] = {
        {"RGB15", kRGB15},       {"RGB16", kRGB16},     {"RGB24", kRGB24},     {"RGBA16", kRGBA16},
        {"R4G4B4A4", kR4G4B4A4}, {"RGBA32", kRGBA32},   {"I8", kI8},           {"float32", kFloat32},
        {"depth16", kDepth16},   {"depth32", kDepth32}, {"depth24", kDepth24}, {"depth24stencil8", kDepth24Stencil8},
    };
    for (const auto& entry : kFormats)
        if (name == entry.name)
            return entry.format;
    return kRGBA32;
}
