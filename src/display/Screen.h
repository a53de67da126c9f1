#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SYS_Window;

// One mode the display offers the rest of the system after start-up.
struct DPY_ScreenMode
{
    static constexpr uint32_t kWindowed = 0x10;

    uint32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depthBits = 0;
};

// The display settings: the start-up writes the request, the display writes back
// what it really opened.
struct DPY_Screen
{
    bool windowed = true;
    bool fullScreenVerticalSync = false;
    bool useModeList = true;
    bool fixedSizeWindow = false;
    bool hiddenWindow = false;
    int32_t width = 640;
    int32_t height = 480;
    uint16_t depthBits = 16;
    // Highest type to try (below 2: none); after device creation the type in use.
    uint16_t multisampleType = 1;
    std::vector<DPY_ScreenMode> modes;
    int32_t chosenMode = 0;
    SYS_Window* window = nullptr;
    std::string title = "Zeph Application";
};

namespace DPY
{
extern DPY_Screen Screen;
} // namespace DPY
