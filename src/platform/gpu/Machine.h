#pragma once

#include "platform/gpu/Types.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace GPU
{
struct AdapterDescription
{
    std::string description = "Zeph adapter";
    std::string driver = "zeph";
    DisplayMode desktop{1920, 1080, 60, FMT_X8R8G8B8};
    std::vector<DisplayMode> modes;
};

// What a back end offers: adapters and modes, the device types with their
// capabilities, the formats each use accepts. The null back end also plays the
// results queued here, one per call, S_OK once a queue is empty.
struct Machine
{
    std::vector<AdapterDescription> adapters;
    // A device type without an entry has no capabilities to report.
    std::map<DeviceType, Caps> devices;
    std::set<Format> adapterFormats;
    std::set<Format> backBufferFormats;
    std::set<Format> textureFormats;
    std::set<Format> renderTargetFormats;
    std::set<Format> depthFormats;
    // Multisample types every format takes (0 and 1 included), unless the format has its own set.
    std::set<uint32_t> multisampleTypes{0, 1};
    std::map<Format, std::set<uint32_t>> multisampleByFormat;
    // Depth formats that cannot share a multisampled target.
    std::set<Format> depthFormatsWithoutMultisample;

    std::deque<HRESULT> createDeviceResults;
    std::deque<HRESULT> cooperativeLevelResults;
    std::deque<HRESULT> resetResults;
    std::deque<HRESULT> presentResults;
    std::set<ResourceType> failingCreations;

    // Caps of a Direct3D 9 class card as the GL back end reports them.
    static Caps HardwareCaps();
    // The GL back end's machine: SDL's modes (or the stand-in list), HAL only.
    static Machine Describe();
    // A plain one-adapter machine for tests: the stand-in modes, HAL, the GL formats.
    static Machine Standard();
};

// Takes the front result of a queue, S_OK when it is empty.
HRESULT TakeResult(std::deque<HRESULT>& queue);
} // namespace GPU
