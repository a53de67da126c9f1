/*
 * Gives each point of a volume a power per material from images stretched over the volume's x and
 * z range, and blends those powers into a debug colour. ReadLayers builds one LayerMaterialDef per
 * "layer" element, and each loads its own image. GetPowerOf answers for one attribute, GetColor
 * for all layers. RenderTriangles draws the debug lists that are stored on the object.
 */
#include "simulation/animation/LayeredMaterial.h"

#include "PHY/DebugDrawing.h"
#include "core/SYS/Paths.h"
#include "core/XML/Dom.h"
#include "display/Image.h"
#include "gui/GUI/TextureImage.h"
#include "math/CLN/GeometricObject.h"

#include <algorithm>

namespace LSD
{
namespace
{
// Red, green, blue of each layer's debug colour, in layer order.
constexpr uint32_t kLayerPalette[][3] = {{255, 0, 0},    {0, 255, 0},   {0, 0, 255},   {255, 95, 255},
                                         {255, 255, 87}, {150, 65, 15}, {87, 255, 255}};
} // namespace

void LayerMaterialDef::Read(const xercesc::DOMElement* element, const std::string& folder)
{
    std::string name;
    // When the resolved path is not found, image keeps its previous value, which is null on a
    // freshly made layer.
    XML::GetAttribute(element, "name", name);
    std::string path;
    if (SYS::ResolveDataPath(folder + name, path))
        image = GUI::LoadImage(path);
    XML::GetAttribute(element, "attribute", attribute);
}

float LayerMaterialDef::GetPower(const SPM::V3d& point, const CLN::Volume_ABC& volume) const
{
    if (!image || !volume.Contains(point))
        return 0.0f;
    const SPM::V3d size = volume.GetSize();
    SPM::V3d minimum, maximum;
    volume.GetBounds(minimum, maximum);
    // The volume's x and z ranges are stretched over the image, and y plays no part. For example,
    // a volume from x 0 to 100 with a 512-pixel-wide image sends x 50 to column 256.
    const float x = (point.x - minimum.x) * (float(image->width) / size.x);
    const float y = (point.z - minimum.z) * (float(image->height) / size.z);
    // A 32-bit pixel's alpha would otherwise be taken for the power.
    uint32_t value = GUI::GetPixel(SPM::V2d(x, y), *image) & 0x00FFFFFFu;
    // Example: masked 0x402010 has a red byte, so it shifts to 0x40, then fails the green test,
    // giving 64/255. Masked 0x002010 shifts by 8 to 0x20.
    if (value & 0x00FF0000u)
        value >>= 16;
    if (value & 0x0000FF00u)
        value >>= 8;
    return float(std::min<uint32_t>(value, 255)) / 255.0f;
}

void LayeredMaterialDef::RenderTriangles()
{
    // The transform is set before the stored index, vertex and colour lists are handed to
    // AddTriangles.
    PHY::SetDebugWorldTransform(worldMatrix);
    AddTriangles(debugIndices, debugVertices, debugColours);
}

void LayeredMaterialDef::ReadLayers(const xercesc::DOMElement* element, const std::string& folder)
{
    // Layers are appended, so a second read keeps the earlier layers ahead of the new ones.
    for (auto* layer = XML::FindChildElement(element, "layer"); layer;
         layer = XML::FindNextSiblingElement(layer, "layer"))
    {
        layers.push_back(std::make_unique<LayerMaterialDef>());
        layers.back()->Read(layer, folder);
    }
}

float LayeredMaterialDef::GetPowerOf(const std::string& attributeName, const SPM::V3d& point,
                                     const CLN::Volume_ABC& volume) const
{
    for (const auto& layer : layers)
        if (layer->attribute == attributeName)
            return layer->GetPower(point, volume);
    return 0.0f;
}

uint32_t LayeredMaterialDef::GetColor(const SPM::V3d& point, const CLN::Volume_ABC& volume) const
{
    // Channels merge bitwise, not by sum. Layer 0 at power 0.5 sets red to 127 (127.5 truncated),
    // and later layers OR their bits into whatever is already set.
    uint32_t colour = 0xFF000000u;
    const size_t paletteSize = std::size(kLayerPalette);
    for (size_t k = 0; k < layers.size(); ++k)
    {
        const float power = layers[k]->GetPower(point, volume);
        const uint32_t* rgb = kLayerPalette[k % paletteSize];
        colour |= uint32_t(float(rgb[0]) * power) << 16 | uint32_t(float(rgb[1]) * power) << 8 |
                  uint32_t(float(rgb[2]) * power);
    }
    return colour;
}
} // namespace LSD
