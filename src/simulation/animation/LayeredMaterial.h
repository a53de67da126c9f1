#pragma once

#include "PHY/TriangleRenderable.h"
#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace CLN
{
class Volume_ABC;
}
namespace DPY
{
class Image;
}

namespace LSD
{
// One image spread over an island's extent in x and z, giving the power of a material (an
// attribute name) at each point of the ground.
class LayerMaterialDef : public PHY::TriangleRenderable
{
public:
    // "name" is the image, loaded from folder + name inside the data and home folders (an image
    // that does not load gives power 0 everywhere); "attribute" the attribute it feeds.
    void Read(const xercesc::DOMElement* element, const std::string& folder);
    // In [0, 1]; 0 outside the volume. The colour bytes of the pixel under the point give the
    // power (alpha is ignored): the highest non-zero byte of red, green, blue, as read from red down.
    float GetPower(const SPM::V3d& point, const CLN::Volume_ABC& volume) const;

    // Collected: the image keeps itself alive through this reference.
    DPY::Image* image = nullptr;
    std::string attribute;
};

// The layers of an element definition's "LayeredMaterial" and the debug triangles of its island.
class LayeredMaterialDef : public PHY::TriangleRenderable
{
public:
    LayeredMaterialDef() = default;
    LayeredMaterialDef(const LayeredMaterialDef&) = delete;
    LayeredMaterialDef& operator=(const LayeredMaterialDef&) = delete;

    void RenderTriangles() override;

    // Each "layer" child of element, in order.
    void ReadLayers(const xercesc::DOMElement* element, const std::string& folder);
    // The power of the first layer feeding that attribute; 0 when none does.
    float GetPowerOf(const std::string& attributeName, const SPM::V3d& point, const CLN::Volume_ABC& volume) const;
    // Each layer's palette colour scaled by its power, OR-ed into opaque black; past the seventh
    // layer the palette starts again.
    uint32_t GetColor(const SPM::V3d& point, const CLN::Volume_ABC& volume) const;

    std::vector<std::unique_ptr<LayerMaterialDef>> layers;
    SPM::Mtx4 worldMatrix{};
    std::vector<SPM::V3d> debugVertices;
    std::vector<uint32_t> debugColours;
    std::vector<uint32_t> debugIndices;
};
} // namespace LSD
