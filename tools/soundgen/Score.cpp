/*
 * Turns score text into interleaved float samples. ParseScore reads one line at a time, drops
 * anything after "#", and acts on the first word: rate, channels and bits set fields of the shared
 * Samples, while tone and rest append frames to its vector. Settings only affect the lines after
 * them, so a tone uses whatever rate and channel count are in force when it is read.
 */
#include "soundgen/Score.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace SoundGen
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kFadeSeconds = 0.005;

double Wave(const std::string& wave, double phase, uint32_t& noise)
{
    const double cycle = phase - std::floor(phase);
    if (wave == "square")
        return cycle < 0.5 ? 1.0 : -1.0;
    if (wave == "saw")
        return 2.0 * cycle - 1.0;
    if (wave == "noise")
    {
        // A fixed generator, so that the same score gives the same file.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, span 0 to just under 2, so the result
        // lies in -1..1.
        return double(noise >> 8) / double(1u << 23) - 1.0;
    }
    return std::sin(2.0 * kPi * cycle);
}

bool AddTone(std::istringstream& line, Samples& samples)
{
    std::string wave;
    double frequency = 0.0;
    double seconds = 0.0;
    double amplitude = 0.5;
    if (!(line >> wave >> frequency >> seconds) || seconds <= 0.0)
        return false;
    int only = -1;
    std::string word;
    // The first optional word is read as the amplitude unless it is "only". strtod must use up the
    // whole word, so "0.5x" fails the line.
    if (line >> word && word != "only")
    {
        char* end = nullptr;
        amplitude = std::strtod(word.c_str(), &end);
        if (*end != '\0')
            return false;
        word.clear();
        line >> word;
    }
    if (!word.empty() && (word != "only" || !(line >> only) || only < 0 || only >= samples.channels))
        return false;
    if (wave != "sine" && wave != "square" && wave != "saw" && wave != "noise")
        return false;
    const size_t count = size_t(seconds * samples.rate);
    const double fade = kFadeSeconds * samples.rate;
    // The state is seeded afresh for each tone, so noise tones of the same length repeat the same
    // sequence.
    uint32_t noise = 22222u;
    for (size_t i = 0; i < count; ++i)
    {
        // The tone ramps linearly at both ends. At 22050 Hz the fade is 110.25 samples, so sample
        // 55 plays at about half amplitude and the last sample at 1/110.25.
        const double envelope = std::fmin(1.0, std::fmin(double(i) / fade, double(count - i) / fade));
        const double value = amplitude * envelope * Wave(wave, frequency * double(i) / samples.rate, noise);
        for (int channel = 0; channel < samples.channels; ++channel)
            samples.frames.push_back(only < 0 || only == channel ? float(value) : 0.0f);
    }
    return true;
}
} // namespace

bool ParseScore(const std::string& text, Samples& samples, std::string& error)
{
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number)
    {
        std::istringstream line(raw.substr(0, raw.find('#')));
        std::string command;
        if (!(line >> command))
            continue;
        bool ok = false;
        if (command == "rate")
            ok = bool(line >> samples.rate) && samples.rate > 0;
        else if (command == "channels")
            ok = bool(line >> samples.channels) && samples.channels > 0 && samples.channels <= 8;
        else if (command == "bits")
            ok = bool(line >> samples.bits) && (samples.bits == 8 || samples.bits == 16);
        else if (command == "tone")
            ok = AddTone(line, samples);
        else if (command == "rest")
        {
            double seconds = 0.0;
            ok = bool(line >> seconds) && seconds >= 0.0;
            samples.frames.resize(samples.frames.size() + size_t(seconds * samples.rate) * samples.channels, 0.0f);
        }
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": " + raw;
            return false;
        }
    }
    return true;
}
} // namespace SoundGen
