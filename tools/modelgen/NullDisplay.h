#pragma once

#include <string>

namespace ModelGen
{
// The display as the game starts it, over the recording null device in a hidden offscreen
// window: enough to load models with their meshes, textures and shaders outside the game.
// Textures are searched in the folder given, relative to the data folder the process works in.
class NullDisplay
{
public:
    explicit NullDisplay(const std::string& texturesFolder);
    ~NullDisplay();
    NullDisplay(const NullDisplay&) = delete;
    NullDisplay& operator=(const NullDisplay&) = delete;

    // False, with a report, when the device could not be made.
    bool IsReady() const { return ready_; }

private:
    bool ready_ = false;
};
} // namespace ModelGen
