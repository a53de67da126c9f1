/*
 * Builds the machine descriptions the back ends report. Standard fills one adapter with a fixed
 * list of seven modes, the HAL capabilities and the format sets. Describe starts from Standard and
 * then overwrites the modes, the desktop mode, the driver and the description with what SDL
 * reports for display 0, but only when video is initialised. TakeResult serves the per-call result
 * queues that the null device and Object::CreateDevice consume.
 */
#include "platform/gpu/Machine.h"

#include <SDL.h>

namespace GPU
{
namespace
{
// Stand-ins when SDL lists no usable mode (the offscreen driver lists 0x0).
const DisplayMode kStandInModes[] = {
    {640, 480, 60, FMT_X8R8G8B8},   {800, 600, 60, FMT_X8R8G8B8},   {1024, 768, 60, FMT_X8R8G8B8},
    {1280, 720, 60, FMT_X8R8G8B8},  {1280, 1024, 60, FMT_X8R8G8B8}, {1600, 900, 60, FMT_X8R8G8B8},
    {1920, 1080, 60, FMT_X8R8G8B8},
};

// Maps an SDL pixel format to one of the two adapter formats the machine lists: 16 bits per pixel
// becomes FMT_R5G6B5, and every other depth, 24 and 32 included, becomes FMT_X8R8G8B8.
Format FormatOfSdl(uint32_t sdlFormat)
{
    return SDL_BITSPERPIXEL(sdlFormat) == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;
}

// Rejects a mode that is smaller than 640x480 in either direction, so a listed 0x0 mode is never
// kept, and 800x400 fails on its height.
bool Usable(const DisplayMode& mode)
{
    return mode.Width >= 640 && mode.Height >= 480;
}
} // namespace

HRESULT TakeResult(std::deque<HRESULT>& queue)
{
    // An empty queue means success, so a machine with nothing queued behaves as if it never fails.
    if (queue.empty())
        return S_OK;
    const HRESULT result = queue.front();
    queue.pop_front();
    return result;
}

Caps Machine::HardwareCaps()
{
    Caps caps;
    caps.DeviceType = DEVTYPE_HAL;
    caps.PresentationIntervals = PRESENT_INTERVAL_IMMEDIATE | PRESENT_INTERVAL_ONE;
    caps.DevCaps = DEVCAPS_HWTRANSFORMANDLIGHT;
    // Stream offsets are always there, so fog is never forced off.
    caps.DevCaps2 = DEVCAPS2_STREAMOFFSET;
    caps.VertexProcessingCaps = 0x3B;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 8192;
    caps.TextureFilterCaps = PTFILTERCAPS_MINFANISOTROPY;
    caps.MaxAnisotropy = 16;
    // Blend stages and simultaneous textures report the same count.
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = kMaxStages;
    caps.MaxActiveLights = kMaxLights;
    caps.MaxVertexBlendMatrices = 4;
    // Indices start at zero, so the highest index is one less than the number of world matrices.
    caps.MaxVertexBlendMatrixIndex = kMaxWorldMatrices - 1;
    caps.MaxStreams = 1;
    caps.VertexShaderVersion = VertexShaderVersion(2, 0);
    caps.PixelShaderVersion = PixelShaderVersion(2, 0);
    return caps;
}

Machine Machine::Standard()
{
    Machine machine;
    AdapterDescription adapter;
    // Copies the fixed mode list; Describe replaces it only when SDL yields at least one usable
    // mode.
    adapter.modes.assign(std::begin(kStandInModes), std::end(kStandInModes));
    machine.adapters.push_back(adapter);
    machine.devices[DEVTYPE_HAL] = HardwareCaps();
    machine.adapterFormats = {FMT_X8R8G8B8, FMT_R5G6B5};
    machine.backBufferFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5};
    machine.textureFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5, FMT_A4R4G4B4,
                              FMT_L8,       FMT_R8G8B8,   FMT_R32F,   FMT_DXT1,     FMT_DXT3,     FMT_DXT5};
    machine.renderTargetFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_R32F};
    machine.depthFormats = {FMT_D16, FMT_D24X8, FMT_D24S8, FMT_D32};
    // Core GL 3.3 guarantees four samples.
    machine.multisampleTypes = {0, 1, 2, 4};
    return machine;
}

Machine Machine::Describe()
{
    Machine machine = Standard();
    AdapterDescription& adapter = machine.adapters.front();
    // With video not initialised or no display, the Standard description is returned unchanged,
    // including its default desktop mode and names.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumVideoDisplays() > 0)
    {
        std::vector<DisplayMode> modes;
        const int count = SDL_GetNumDisplayModes(0);
        for (int index = 0; index < count; ++index)
        {
            SDL_DisplayMode sdl;
            // A mode that SDL fails to report is skipped, and the scan goes on.
            if (SDL_GetDisplayMode(0, index, &sdl) != 0)
                continue;
            DisplayMode mode{uint32_t(sdl.w), uint32_t(sdl.h), uint32_t(sdl.refresh_rate), FormatOfSdl(sdl.format)};
            if (Usable(mode))
                modes.push_back(mode);
        }
        // If every listed mode was too small, the fixed list stays, so enumeration still finds
        // modes.
        if (!modes.empty())
            adapter.modes = modes;
        SDL_DisplayMode desktop;
        // The desktop mode replaces the default only when it is at least 640x480, the same bound
        // that Usable applies.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w >= 640 && desktop.h >= 480)
            adapter.desktop = {uint32_t(desktop.w), uint32_t(desktop.h), uint32_t(desktop.refresh_rate),
                               FormatOfSdl(desktop.format)};
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL may return null when no driver is current, and the adapter then reports "none".
        adapter.driver = driver ? driver : "none";
        adapter.description = "OpenGL 3.3 core (" + adapter.driver + ")";
    }
    return machine;
}
} // namespace GPU
