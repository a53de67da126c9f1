/*
 * Drives an OpenAL Soft loopback device at wall-clock pace by rendering its mono float mix into a
 * buffer of its own.
 */
#include "sound/NullOutput.h"

#include <algorithm>

namespace SND
{
ALCdevice* NullOutput::OpenLoopbackDevice()
{
    // The loopback extension's entry is looked up without a device; when it is absent, no device
    // is opened and the result is null.
    const auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

std::vector<ALCint> NullOutput::ContextAttributes()
{
    // Mono float at kRate means one float per sample, so samples_ holds one second of mix.
    return {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate};
}

NullOutput::NullOutput(ALCdevice* device)
    : render_(reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"))),
      device_(device), last_(std::chrono::steady_clock::now()), samples_(kRate)
{
}

void NullOutput::Render()
{
    const auto now = std::chrono::steady_clock::now();
    Render(std::chrono::duration<double>(now - last_).count());
    last_ = now;
}

void NullOutput::Render(double seconds)
{
    if (!render_ || !(seconds > 0.0))
        return;
    // The gap is capped at one second, and the fraction left after truncation stays in pending_
    // for the next call; a call never renders more than kRate samples, the size of samples_.
    pending_ += std::min(seconds, 1.0) * kRate;
    const auto count = static_cast<ALCsizei>(std::min(pending_, double(kRate)));
    pending_ -= count;
    render_(device_, samples_.data(), count);
}
} // namespace SND
