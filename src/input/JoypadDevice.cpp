/*
 * Sizes both control tables with null places and fills the name tables that DeviceHelper looks
 * names up in. Binary numbers 0 to 31 are the buttons and 32 to 47 the hat directions; analogic
 * numbers 0 to 15 are axis halves, several with two spellings.
 */
#include "input/JoypadDevice.h"

namespace IPT
{
JoypadDevice_ABC::JoypadDevice_ABC()
{
    // Places stay null until controls are put in them; FillEmptyControls fills any still empty.
    binaryControls_.resize(kBinaryCount, nullptr);
    analogicControls_.resize(kAnalogicCount, nullptr);
    for (int32_t button = 0; button < 32; ++button)
        binaryNames_.emplace("BUTTON_" + std::to_string(button), button);
    // Each hat's four directions follow the buttons.
    const char* const directions[] = {"LEFT", "RIGHT", "UP", "DOWN"};
    for (int32_t hat = 0; hat < 4; ++hat)
        for (int32_t direction = 0; direction < 4; ++direction)
            binaryNames_.emplace("POV" + std::to_string(hat) + "_" + directions[direction], 32 + 4 * hat + direction);
    // Spellings with and without an underscore map to the same number, for example XLEFT and
    // X_LEFT both give 0.
    analogicNames_ = {{"XLEFT", 0},      {"X_LEFT", 0},         {"XRIGHT", 1},         {"X_RIGHT", 1},
                      {"YUP", 2},        {"Y_UP", 2},           {"YDOWN", 3},          {"Y_DOWN", 3},
                      {"ZFAR", 4},       {"Z_FAR", 4},          {"ZNEAR", 5},          {"Z_NEAR", 5},
                      {"ROT_XLEFT", 6},  {"ROT_XRIGHT", 7},     {"ROT_YUP", 8},        {"ROT_YDOWN", 9},
                      {"ROT_ZFAR", 10},  {"ROT_ZNEAR", 11},     {"SLIDER0_LEFT", 12},  {"SLIDER0_RIGHT", 13},
                      {"SLIDER1_LEFT", 14}, {"SLIDER1_RIGHT", 15}};
}
} // namespace IPT
