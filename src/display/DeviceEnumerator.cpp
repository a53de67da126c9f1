/*
 * Builds a tree of usable display configurations: adapters, their device types, and for each
 * device the adapter and back-buffer format combinations. Each combination lists its depth-stencil
 * formats, multisample types, conflicts, vertex-processing kinds and presentation intervals.
 * Enumerate filters each adapter's modes by minimum size and channel depth, then passes the
 * surviving formats through EnumerateDevices and EnumerateCombinations; each Build step fills one
 * list of a combination. A level left empty is dropped: a combination lacking a needed depth
 * format, a multisample type or a vertex-processing kind, a device with no combination, an adapter
 * with no device. Every query goes through object, which must be set before Enumerate.
 */
#include "display/DeviceEnumerator.h"

#include <algorithm>
#include <new>
#include <tuple>

namespace DPY
{
using namespace GPU;

// The width of the narrowest colour channel: R5G6B5 gives 5 although green has 6, and R3G3B2 gives
// 2; unlisted formats give 0 and fail any nonzero minimum.
uint32_t ColorChannelBits(Format format)
{
    switch (format)
    {
    case FMT_R8G8B8:
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        return 8;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
        return 5;
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
        return 4;
    case FMT_R3G3B2:
    case FMT_A8R3G3B2:
        return 2;
    case FMT_A2B10G10R10:
    case FMT_A2R10G10B10:
        return 10;
    default:
        return 0;
    }
}

// Formats without alpha, X variants included, give 0.
uint32_t AlphaChannelBits(Format format)
{
    switch (format)
    {
    case FMT_A8R8G8B8:
    case FMT_A8R3G3B2:
        return 8;
    case FMT_A1R5G5B5:
        return 1;
    case FMT_A4R4G4B4:
        return 4;
    case FMT_A2B10G10R10:
    case FMT_A2R10G10B10:
        return 2;
    default:
        return 0;
    }
}

// Stencil bits are not counted: D24S8 gives 24.
uint32_t DepthBits(Format format)
{
    switch (format)
    {
    case FMT_D16:
        return 16;
    case FMT_D15S1:
        return 15;
    case FMT_D24X8:
    case FMT_D24S8:
    case FMT_D24X4S4:
        return 24;
    case FMT_D32:
        return 32;
    default:
        return 0;
    }
}

// Depth-only formats give 0.
uint32_t StencilBits(Format format)
{
    switch (format)
    {
    case FMT_D15S1:
        return 1;
    case FMT_D24S8:
        return 8;
    case FMT_D24X4S4:
        return 4;
    default:
        return 0;
    }
}

HRESULT DeviceEnumerator::Enumerate()
{
    if (!object)
        return E_FAIL;
    try
    {
        // Previous results are cleared so that repeated calls do not accumulate.
        Clear();
        allowedAdapterFormats = {FMT_X8R8G8B8, FMT_X1R5G5B5, FMT_R5G6B5, FMT_A2R10G10B10};
        for (uint32_t ordinal = 0; ordinal < object->GetAdapterCount(); ++ordinal)
        {
            auto adapter = std::make_unique<AdapterRecord>();
            adapter->adapterOrdinal = ordinal;
            object->GetAdapterIdentifier(ordinal, 0, &adapter->identifier);
            for (Format format : allowedAdapterFormats)
            {
                const uint32_t count = object->GetAdapterModeCount(ordinal, format);
                for (uint32_t index = 0; index < count; ++index)
                {
                    DisplayMode mode;
                    object->EnumAdapterModes(ordinal, format, index, &mode);
                    // With minimumColorChannelBits 8, every R5G6B5 and X1R5G5B5 mode is dropped
                    // here.
                    if (mode.Width < minimumFullScreenWidth || mode.Height < minimumFullScreenHeight ||
                        ColorChannelBits(mode.Format) < minimumColorChannelBits)
                        continue;
                    adapter->displayModes.push_back(mode);
                    // Each surviving format is kept once, in first-seen order; this list is what
                    // EnumerateDevices pairs with back-buffer formats.
                    if (std::find(adapter->formats.begin(), adapter->formats.end(), mode.Format) ==
                        adapter->formats.end())
                        adapter->formats.push_back(mode.Format);
                }
            }
            // Width compares first, then height, format and refresh rate, so 1024x768 precedes
            // 1280x720.
            std::sort(adapter->displayModes.begin(), adapter->displayModes.end(),
                      [](const DisplayMode& a, const DisplayMode& b) {
                          return std::make_tuple(a.Width, a.Height, uint32_t(a.Format), a.RefreshRate) <
                                 std::make_tuple(b.Width, b.Height, uint32_t(b.Format), b.RefreshRate);
                      });
            EnumerateDevices(*adapter);
            // Dropping adapters without devices means a position in adapters need not equal the
            // ordinal; adapterOrdinal keeps it.
            if (!adapter->devices.empty())
                adapters.push_back(std::move(adapter));
        }
    }
    catch (const std::bad_alloc&)
    {
        // Adapters stored before the allocation failure stay in adapters.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void DeviceEnumerator::Clear()
{
    adapters.clear();
    allowedAdapterFormats.clear();
}

void DeviceEnumerator::EnumerateDevices(AdapterRecord& adapter)
{
    // A type whose caps cannot be read is skipped, and one that yields no combination is dropped.
    for (DeviceType type : {DEVTYPE_HAL, DEVTYPE_SW, DEVTYPE_REF})
    {
        auto device = std::make_unique<DeviceRecord>();
        device->adapterOrdinal = adapter.adapterOrdinal;
        device->deviceType = type;
        if (Failed(object->GetDeviceCaps(adapter.adapterOrdinal, type, &device->caps)))
            continue;
        EnumerateCombinations(*device, adapter.formats);
        if (!device->combinations.empty())
            adapter.devices.push_back(std::move(device));
    }
}

void DeviceEnumerator::EnumerateCombinations(DeviceRecord& device, const std::vector<Format>& adapterFormats)
{
    static const Format kBackBufferFormats[] = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_A2R10G10B10,
                                                FMT_R5G6B5,   FMT_A1R5G5B5, FMT_X1R5G5B5};
    for (Format adapterFormat : adapterFormats)
        for (Format backBufferFormat : kBackBufferFormats)
        {
            // With minimumAlphaChannelBits 1, only A8R8G8B8, A2R10G10B10 and A1R5G5B5 remain.
            if (AlphaChannelBits(backBufferFormat) < minimumAlphaChannelBits)
                continue;
            // Full screen is tried before windowed; requiresWindowed and requiresFullScreen each
            // remove one of the two.
            for (bool windowed : {false, true})
            {
                if ((!windowed && requiresWindowed) || (windowed && requiresFullScreen))
                    continue;
                if (Failed(object->CheckDeviceType(device.adapterOrdinal, device.deviceType, adapterFormat,
                                                   backBufferFormat, windowed)))
                    continue;
                auto combination = std::make_unique<FormatCombination>();
                combination->adapterOrdinal = device.adapterOrdinal;
                combination->deviceType = device.deviceType;
                combination->adapterFormat = adapterFormat;
                combination->backBufferFormat = backBufferFormat;
                combination->windowed = windowed;
                // Without a depth buffer the list stays empty, which also leaves the conflict list
                // empty.
                if (usesDepthBuffer)
                {
                    BuildDepthStencilList(*combination);
                    if (combination->depthStencilFormats.empty())
                        continue;
                }
                BuildMultisampleList(*combination);
                if (combination->multisampleTypes.empty())
                    continue;
                // Needs the depth and multisample lists filled first; conflicts never drop a
                // combination.
                BuildConflictList(*combination);
                BuildVertexProcessingList(device, *combination);
                if (combination->vertexProcessingKinds.empty())
                    continue;
                // Not a filter: this list always holds the default interval.
                BuildPresentationIntervalList(device, *combination);
                device.combinations.push_back(std::move(combination));
            }
        }
}

void DeviceEnumerator::BuildDepthStencilList(FormatCombination& combination) const
{
    for (Format format : {FMT_D16, FMT_D15S1, FMT_D24X8, FMT_D24S8, FMT_D24X4S4, FMT_D32})
    {
        // Formats below the minimums are skipped before the device is queried.
        if (DepthBits(format) < minimumDepthBits || StencilBits(format) < minimumStencilBits)
            continue;
        // The format must be usable as a depth-stencil surface with the adapter format and also
        // match this back-buffer format.
        if (Succeeded(object->CheckDeviceFormat(combination.adapterOrdinal, combination.deviceType,
                                                combination.adapterFormat, USAGE_DEPTHSTENCIL, RTYPE_SURFACE,
                                                format)) &&
            Succeeded(object->CheckDepthStencilMatch(combination.adapterOrdinal, combination.deviceType,
                                                     combination.adapterFormat, combination.backBufferFormat,
                                                     format)))
            combination.depthStencilFormats.push_back(format);
    }
}

void DeviceEnumerator::BuildMultisampleList(FormatCombination& combination) const
{
    // Types 0 to 16 are tried; multisampleQualities runs parallel, entry i holding the quality
    // count of multisampleTypes[i].
    for (uint32_t type = 0; type <= 16; ++type)
    {
        uint32_t qualities = 0;
        if (Succeeded(object->CheckDeviceMultiSampleType(combination.adapterOrdinal, combination.deviceType,
                                                         combination.backBufferFormat, combination.windowed, type,
                                                         &qualities)))
        {
            combination.multisampleTypes.push_back(type);
            combination.multisampleQualities.push_back(qualities);
        }
    }
}

// Lists each depth format and multisample type pair that the depth format cannot use in this
// windowed mode.
void DeviceEnumerator::BuildConflictList(FormatCombination& combination) const
{
    for (Format depth : combination.depthStencilFormats)
        for (uint32_t type : combination.multisampleTypes)
            if (Failed(object->CheckDeviceMultiSampleType(combination.adapterOrdinal, combination.deviceType, depth,
                                                          combination.windowed, type, nullptr)))
                combination.conflicts.push_back({depth, type});
}

bool DeviceEnumerator::Accepts(const Caps& caps, int32_t kind, const FormatCombination& combination) const
{
    // Without a confirm callback every kind is accepted.
    return !confirm || confirm(caps, kind, combination.adapterFormat, combination.backBufferFormat);
}

// Pure, hardware and mixed need hardware transform and lighting; pure also needs a pure device,
// mixed needs usesMixedVertexProcessing, and software is checked on every device; kinds are
// appended in that order.
void DeviceEnumerator::BuildVertexProcessingList(const DeviceRecord& device, FormatCombination& combination) const
{
    const Caps& caps = device.caps;
    if (caps.DevCaps & DEVCAPS_HWTRANSFORMANDLIGHT)
    {
        if ((caps.DevCaps & DEVCAPS_PUREDEVICE) && Accepts(caps, kPureHardwareVertexProcessing, combination))
            combination.vertexProcessingKinds.push_back(kPureHardwareVertexProcessing);
        if (Accepts(caps, kHardwareVertexProcessing, combination))
            combination.vertexProcessingKinds.push_back(kHardwareVertexProcessing);
        if (usesMixedVertexProcessing && Accepts(caps, kMixedVertexProcessing, combination))
            combination.vertexProcessingKinds.push_back(kMixedVertexProcessing);
    }
    if (Accepts(caps, kSoftwareVertexProcessing, combination))
        combination.vertexProcessingKinds.push_back(kSoftwareVertexProcessing);
}

// Windowed combinations never get intervals two to four; the default is always added, and the
// others only when set in PresentationIntervals.
void DeviceEnumerator::BuildPresentationIntervalList(const DeviceRecord& device,
                                                     FormatCombination& combination) const
{
    for (uint32_t interval : {PRESENT_INTERVAL_IMMEDIATE, PRESENT_INTERVAL_DEFAULT, PRESENT_INTERVAL_ONE,
                              PRESENT_INTERVAL_TWO, PRESENT_INTERVAL_THREE, PRESENT_INTERVAL_FOUR})
    {
        const bool beyondOne = interval == PRESENT_INTERVAL_TWO || interval == PRESENT_INTERVAL_THREE ||
                               interval == PRESENT_INTERVAL_FOUR;
        if (combination.windowed && beyondOne)
            continue;
        if (interval == PRESENT_INTERVAL_DEFAULT || (device.caps.PresentationIntervals & interval))
            combination.presentationIntervals.push_back(interval);
    }
}
} // namespace DPY
