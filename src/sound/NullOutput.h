#pragma once

#include <AL/alc.h>
#include <AL/alext.h>
#include <chrono>
#include <vector>

namespace SND
{
// Stands in for a sound card when none opens: OpenAL's loopback device, mixed once a
// frame for the real time that passed and the samples dropped, so that sounds still
// end and streams still drain while nothing is heard.
class NullOutput
{
public:
    // Few mono samples keep the mixing cheap; nobody listens.
    static constexpr ALCint kRate = 8000;

    // OpenAL's loopback device, which mixes only when asked; null where OpenAL has none.
    static ALCdevice* OpenLoopbackDevice();
    // The format a context on the loopback device must be given.
    static std::vector<ALCint> ContextAttributes();

    explicit NullOutput(ALCdevice* device);

    // Mixes the time since the last call, a second at most, and drops it.
    void Render();
    // Mixes that many seconds and drops them.
    void Render(double seconds);

private:
    LPALCRENDERSAMPLESSOFT render_;
    ALCdevice* device_;
    std::chrono::steady_clock::time_point last_;
    // The part of a sample left over by the last call, so that time is not lost.
    double pending_ = 0.0;
    std::vector<float> samples_;
};
} // namespace SND
