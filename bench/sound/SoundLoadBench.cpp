// Loading whole sounds into OpenAL buffers: a WAV effect against ALUT's
// alutCreateBufferFromFile, an Ogg Vorbis tune against alure's
// alureCreateBufferFromFile. Both sides read the same file into a fresh buffer
// and give the old one back.
#include "SweptTone.h"
#include "core/SYS/DiskFileSystem.h"
#include "sound/RawAudioBuffer.h"
#include "soundgen/SoundWriters.h"

#include <AL/alc.h>
#include <AL/alure.h>
#include <AL/alut.h>
#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
// A two-second stereo effect at 44.1 kHz and a twenty-second stereo tune, both
// with content that does not compress away, in a temporary folder with an
// OpenAL context on the null device.
class SoundFiles
{
public:
    SoundFiles()
    {
        // The final 0 leaves an existing ALSOFT_DRIVERS untouched, so the null device is only a
        // default.
        setenv("ALSOFT_DRIVERS", "null", 0);
        device_ = alcOpenDevice(nullptr);
        // With no device there is no context; Ready then reports false and every benchmark stops
        // with an error.
        context_ = device_ ? alcCreateContext(device_, nullptr) : nullptr;
        alcMakeContextCurrent(context_);
        // ALUT is set up to use the context made above instead of opening its own.
        alutInitWithoutContext(nullptr, nullptr);
        SYS::InitializeFileSystem();
        // unique_path replaces each % with a random hex digit, so separate runs get separate
        // folders.
        folder_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-bench-%%%%-%%%%");
        boost::filesystem::create_directories(folder_);
        wav = Write("effect.wav", SoundGen::EncodeWav(ZephBench::SweptTone(44100, 2.0)));
        ogg = Write("tune.ogg", SoundGen::EncodeOgg(ZephBench::SweptTone(44100, 20.0), 0.4f));
    }
    ~SoundFiles()
    {
        boost::system::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        boost::filesystem::remove_all(folder_, error);
    }

    bool Ready() const { return context_ != nullptr; }

    std::string wav;
    std::string ogg;

private:
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (folder_ / name).string();
        // Written in binary so the encoded bytes reach the file unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    boost::filesystem::path folder_;
};

const SoundFiles& Files()
{
    // Built on first use and kept until exit, so all four benchmarks load the same two files.
    static const SoundFiles files;
    return files;
}

template <class Buffer> void LoadWhole(benchmark::State& state, const std::string& path)
{
    if (!Files().Ready())
        return state.SkipWithError("no OpenAL device");
    // One buffer object takes every load, so each iteration replaces the previous load's data.
    std::unique_ptr<Buffer> buffer(new Buffer(nullptr));
    for (auto _ : state)
    {
        buffer->LoadFile(path);
        benchmark::DoNotOptimize(buffer->GetALBuffer());
    }
    // An empty buffer after the loop means the last load failed.
    if (buffer->IsEmpty())
        state.SkipWithError("the file did not load");
}

template <class Create> void LoadReference(benchmark::State& state, const std::string& path, Create create)
{
    if (!Files().Ready())
        return state.SkipWithError("no OpenAL device");
    ALuint name = 0;
    for (auto _ : state)
    {
        // Deleting name 0 on the first pass does nothing in OpenAL, so no special case is needed.
        alDeleteBuffers(1, &name);
        name = create(path.c_str());
        benchmark::DoNotOptimize(name);
    }
    // ALUT and alure both return 0 on failure, so 0 here means the last load failed.
    if (name == 0)
        state.SkipWithError("the reference did not load the file");
    // The last buffer is released after the check.
    alDeleteBuffers(1, &name);
}

void WholeWav_ours(benchmark::State& state)
{
    LoadWhole<SND::WavBuffer>(state, Files().wav);
}

void WholeWav_reference(benchmark::State& state)
{
    LoadReference(state, Files().wav, alutCreateBufferFromFile);
}

void WholeOgg_ours(benchmark::State& state)
{
    LoadWhole<SND::OggBuffer>(state, Files().ogg);
}

void WholeOgg_reference(benchmark::State& state)
{
    LoadReference(state, Files().ogg, alureCreateBufferFromFile);
}

BENCHMARK(WholeWav_ours)->Name("WholeWav/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeWav_reference)->Name("WholeWav/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeOgg_ours)->Name("WholeOgg/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WholeOgg_reference)->Name("WholeOgg/reference")->Unit(benchmark::kMillisecond);
} // namespace
