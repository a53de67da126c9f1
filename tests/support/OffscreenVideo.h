#pragma once

#include <cstdlib>

// Window tests run on SDL's offscreen driver unless the caller chose another.
inline void UseOffscreenVideo()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}
