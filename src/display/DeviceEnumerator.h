#pragma once

#include "platform/gpu/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace DPY
{
// Vertex processing kinds, weakest first.
enum VertexProcessing : int32_t
{
    kSoftwareVertexProcessing = 0,
    kMixedVertexProcessing = 1,
    kHardwareVertexProcessing = 2,
    kPureHardwareVertexProcessing = 3,
};

struct DepthMultisampleConflict
{
    GPU::Format depthFormat;
    uint32_t multisampleType;
};

// Adapter format, back-buffer format and windowed state a device accepts, with what goes with them.
struct FormatCombination
{
    uint32_t adapterOrdinal = 0;
    GPU::DeviceType deviceType = GPU::DEVTYPE_HAL;
    GPU::Format adapterFormat = GPU::FMT_UNKNOWN;
    GPU::Format backBufferFormat = GPU::FMT_UNKNOWN;
    bool windowed = false;
    std::vector<GPU::Format> depthStencilFormats;
    std::vector<uint32_t> multisampleTypes;
    std::vector<uint32_t> multisampleQualities;
    std::vector<DepthMultisampleConflict> conflicts;
    std::vector<int32_t> vertexProcessingKinds;
    std::vector<uint32_t> presentationIntervals;
};

struct DeviceRecord
{
    uint32_t adapterOrdinal = 0;
    GPU::DeviceType deviceType = GPU::DEVTYPE_HAL;
    GPU::Caps caps;
    std::vector<std::unique_ptr<FormatCombination>> combinations;
};

struct AdapterRecord
{
    uint32_t adapterOrdinal = 0;
    GPU::AdapterIdentifier identifier;
    std::vector<GPU::DisplayMode> displayModes;
    std::vector<GPU::Format> formats;
    std::vector<std::unique_ptr<DeviceRecord>> devices;
};

// Colour bits per channel and alpha bits of a colour format (0 for others).
uint32_t ColorChannelBits(GPU::Format format);
uint32_t AlphaChannelBits(GPU::Format format);
uint32_t DepthBits(GPU::Format format);
uint32_t StencilBits(GPU::Format format);

// The tree of adapters, their modes, device types and the format combinations
// each accepts, within the caller's limits.
class DeviceEnumerator
{
public:
    using ConfirmCallback = std::function<bool(const GPU::Caps&, int32_t vertexProcessing, GPU::Format adapterFormat,
                                               GPU::Format backBufferFormat)>;

    // E_FAIL without object, E_OUTOFMEMORY when a list cannot grow, else S_OK.
    GPU::HRESULT Enumerate();
    void Clear();

    GPU::Object* object = nullptr;
    std::vector<std::unique_ptr<AdapterRecord>> adapters;
    ConfirmCallback confirm;
    uint32_t minimumFullScreenWidth = 640;
    uint32_t minimumFullScreenHeight = 480;
    uint32_t minimumColorChannelBits = 5;
    uint32_t minimumAlphaChannelBits = 0;
    uint32_t minimumDepthBits = 15;
    uint32_t minimumStencilBits = 0;
    bool usesDepthBuffer = false;
    bool usesMixedVertexProcessing = false;
    bool requiresWindowed = false;
    bool requiresFullScreen = false;
    std::vector<GPU::Format> allowedAdapterFormats;

private:
    void EnumerateDevices(AdapterRecord& adapter);
    void EnumerateCombinations(DeviceRecord& device, const std::vector<GPU::Format>& adapterFormats);
    void BuildDepthStencilList(FormatCombination& combination) const;
    void BuildMultisampleList(FormatCombination& combination) const;
    void BuildConflictList(FormatCombination& combination) const;
    void BuildVertexProcessingList(const DeviceRecord& device, FormatCombination& combination) const;
    void BuildPresentationIntervalList(const DeviceRecord& device, FormatCombination& combination) const;
    bool Accepts(const GPU::Caps& caps, int32_t kind, const FormatCombination& combination) const;
};
} // namespace DPY
