// Streaming: 16 sources each playing its own stream of a 20-second Ogg Vorbis
// tune through 10 s of loopback rendering, refilled every 100 ms. Ours: streamed
// buffers bound to 16 emitters and one streaming pass per 100 ms; reference:
// alure 1.2's streams of the same file, the same chunk size and buffer count,
// with alurePlaySourceStream and one alureUpdate per 100 ms. Both render the
// same samples on the same device. A second reference: libvorbisfile's ov_read
// filling the same buffers, queued and refilled by hand.
#include "SweptTone.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/XML/Platform.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"
#include "soundgen/SoundWriters.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alure.h>
#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace
{
constexpr int kStreams = 16;
constexpr ALCint kRate = 44100;
// 44100 / 10 = 4410 frames, which is 100 ms per rendered chunk, so kChunks = 100 chunks render 10
// s of sound.
constexpr int kChunkFrames = kRate / 10;
constexpr int kChunks = 100;

// The device name is ignored. If the loopback extension is absent, this returns null, Ready() is
// then false and every streaming benchmark skips.
ALCdevice* OpenLoopback(const char*)
{
    const auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

// A sound manager on a stereo loopback device, its thread stopped so that the
// benchmark runs the passes, and the tune described as a streamed sound.
class StreamSetup
{
public:
    StreamSetup()
    {
        SYS::InitializeFileSystem();
        XML::Initialize();
        // Each % becomes a random hex digit, so separate runs write their tune to separate
        // folders.
        folder_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-bench-%%%%-%%%%");
        boost::filesystem::create_directories(folder_);
        tune = (folder_ / "tune.ogg").string();
        // The tune lasts 20 s while each iteration renders only 10 s, so no stream reaches the end
        // of the file during a timed pass.
        std::ofstream(tune, std::ios::binary) << SoundGen::EncodeOgg(ZephBench::SweptTone(kRate, 20.0), 0.4f);
        // The resource file names the sound 'tune', points it at the Ogg file beside it and gives
        // it the stream property.
        std::ofstream((folder_ / "tune.xml").string())
            << "<RCC><qresource><sound name='tune'><file>tune.ogg</file>"
               "<property name='stream'>true</property></sound></qresource></RCC>";
        manager = &SND::SoundManager::Instance();
        // The attributes ask for stereo float output at kRate, which matches the two floats per
        // frame that samples_ holds. The opener is given before Init.
        manager->SetDeviceOpener(OpenLoopback, {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                                ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate});
        manager->Init("");
        // Refills then happen only when Streams_ours calls RunPass, one pass after each rendered
        // chunk.
        manager->GetStreamManager().Stop();
        manager->LoadSoundFile((folder_ / "tune.xml").string());
        // The render entry point is looked up on the manager's device. It is null if the device or
        // the extension is missing, and Ready() checks for that.
        render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(Device(), "alcRenderSamplesSOFT"));
        // Two floats per frame: 4410 * 2 = 8820 floats for each 100 ms chunk.
        samples_.resize(size_t(kChunkFrames) * 2);
    }
    // The manager singleton is released before the folder is removed. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    ~StreamSetup()
    {
        SND::SoundManager::Release();
        boost::system::error_code error;
        boost::filesystem::remove_all(folder_, error);
    }

    ALCdevice* Device() const { return manager->GetDevice(); }
    bool Ready() const { return Device() && render_; }
    // Mixes 100 ms of every playing source into samples_. This rendering is the work that all
    // three streaming benchmarks share.
    void RenderChunk()
    {
        render_(Device(), samples_.data(), kChunkFrames);
        benchmark::DoNotOptimize(samples_.data());
    }

    SND::SoundManager* manager = nullptr;
    std::string tune;

private:
    boost::filesystem::path folder_;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    std::vector<float> samples_;
};

// A function-local static, built by whichever benchmark runs first and shared by all of them until
// the program exits.
StreamSetup& Setup()
{
    static StreamSetup setup;
    return setup;
}

void Streams_ours(benchmark::State& state)
{
    StreamSetup& setup = Setup();
    if (!setup.Ready())
        return state.SkipWithError("no loopback device");
    SND::SoundEmitterGroup* group = setup.manager->GetEmitterManager().GetOrCreateGroup("bench");
    group->SetMaxSounds(0);
    std::vector<SND::SoundEmitter*> emitters;
    // The emitters are taken and reserved once, outside the timed loop, and reused in every
    // iteration.
    for (int i = 0; i < kStreams; ++i)
    {
        emitters.push_back(group->GetEmitter(false));
        emitters.back()->Reserve();
    }
    for (auto _ : state)
    {
        for (SND::SoundEmitter* emitter : emitters)
            emitter->PlaySound("tune");
        for (int chunk = 0; chunk < kChunks; ++chunk)
        {
            setup.RenderChunk();
            // One streaming pass per 100 ms chunk, which is the same rhythm as one alureUpdate per
            // chunk in the reference.
            setup.manager->GetStreamManager().RunPass();
        }
        // After 100 chunks, about 10 s should have played. Only the first emitter is checked,
        // against a margin of 0.1 s.
        if (emitters[0]->GetPlayTime() < 9.9f)
            state.SkipWithError("the streams did not keep up");
        for (SND::SoundEmitter* emitter : emitters)
            emitter->SetBuffer(nullptr);
    }
}

void Streams_reference(benchmark::State& state)
{
    StreamSetup& setup = Setup();
    if (!setup.Ready())
        return state.SkipWithError("no loopback device");
    // Makes the 0x20000 chunk length given to alureCreateStreamFromFile count bytes rather than
    // microseconds.
    alureStreamSizeIsMicroSec(AL_FALSE);
    ALuint sources[kStreams];
    alGenSources(kStreams, sources);
    for (auto _ : state)
    {
        std::vector<alureStream*> streams;
        ALuint buffers[kStreams][4];
        for (ALuint source : sources)
        {
            // One stream is pushed per source, so streams.size() is the index of the current
            // source and selects its own row of four buffers.
            ALuint* own = buffers[streams.size()];
            alGenBuffers(4, own);
            // 0x20000 = 131072 bytes per chunk and four buffers, the same sizes that VorbisQueue
            // uses.
            streams.push_back(alureCreateStreamFromFile(setup.tune.c_str(), 0x20000, 4, own));
            if (!streams.back() || !alurePlaySourceStream(source, streams.back(), 4, 0, nullptr, nullptr))
                return state.SkipWithError("alure did not stream the file");
        }
        for (int chunk = 0; chunk < kChunks; ++chunk)
        {
            setup.RenderChunk();
            alureUpdate();
        }
        ALfloat offset = 0.0f;
        // The offset is only read and kept alive. Unlike the other two benchmarks, this one does
        // not check it.
        alGetSourcef(sources[0], AL_SEC_OFFSET, &offset);
        benchmark::DoNotOptimize(offset);
        for (size_t i = 0; i < streams.size(); ++i)
        {
            // The source is stopped without running a callback and its queue detached, and then
            // the stream is destroyed together with the four buffers that were generated for it in
            // this iteration.
            alureStopSource(sources[i], AL_FALSE);
            alSourcei(sources[i], AL_BUFFER, 0);
            alureDestroyStream(streams[i], 4, buffers[i]);
        }
    }
    alDeleteSources(kStreams, sources);
}

// The plain form: per source, the file opened with libvorbisfile and four buffers of the same size
// as ours filled by ov_read, queued, and refilled as they are played, once per 100 ms.
class VorbisQueue
{
public:
    // Buffers are generated even when the file fails to open, so the destructor always has names
    // to delete. Each buffer that Fill manages to fill is queued before play starts.
    VorbisQueue(const std::string& path, ALuint source) : source_(source), bytes_(kFillBytes)
    {
        opened_ = ov_fopen(path.c_str(), &file_) == 0;
        alGenBuffers(kBuffers, buffers_);
        if (!opened_)
            return;
        // Passing -1 asks for the current logical bitstream, whose channel count and rate every
        // Fill then uses.
        channels_ = ov_info(&file_, -1)->channels;
        rate_ = ov_info(&file_, -1)->rate;
        for (ALuint buffer : buffers_)
            if (Fill(buffer))
                alSourceQueueBuffers(source_, 1, &buffer);
        alSourcePlay(source_);
    }
    ~VorbisQueue()
    {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteBuffers(kBuffers, buffers_);
        if (opened_)
            ov_clear(&file_);
    }
    VorbisQueue(const VorbisQueue&) = delete;
    VorbisQueue& operator=(const VorbisQueue&) = delete;

    // Each processed buffer is unqueued and filled again. At the end of the file Fill returns
    // false and the buffer is left unqueued, so the queue shrinks until the source stops.
    void Refill()
    {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            if (Fill(buffer))
                alSourceQueueBuffers(source_, 1, &buffer);
        }
    }
    bool Playing() const
    {
        ALint playing = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &playing);
        // A file that failed to open never counts as playing.
        return opened_ && playing == AL_PLAYING;
    }
    // Seconds of sound decoded.
    double Decoded() const { return double(decoded_) / (2.0 * channels_ * rate_); }

private:
    static constexpr int kBuffers = 4;
    // 131072 bytes of 16-bit stereo at 44100 Hz is about 0.74 s, so four buffers hold about 3 s of
    // sound.
    static constexpr int kFillBytes = 0x20000;

    bool Fill(ALuint buffer)
    {
        int filled = 0, section = 0;
        while (filled < kFillBytes)
        {
            // The arguments ask for little-endian, 2-byte, signed samples. ov_read may return
            // fewer bytes than asked, so the loop keeps reading until the buffer is full, or until
            // read is 0 at the end of the file or negative on an error.
            const long read = ov_read(&file_, bytes_.data() + filled, kFillBytes - filled, 0, 2, 1, &section);
            if (read <= 0)
                break;
            filled += int(read);
        }
        // Nothing is uploaded when nothing was read, and a false result keeps the caller from
        // queuing an empty buffer.
        if (filled == 0)
            return false;
        alBufferData(buffer, channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, bytes_.data(), filled, rate_);
        decoded_ += filled;
        return true;
    }

    ALuint source_;
    OggVorbis_File file_{};
    bool opened_ = false;
    int channels_ = 1;
    long rate_ = 1;
    long long decoded_ = 0;
    ALuint buffers_[kBuffers] = {};
    std::vector<char> bytes_;
};

void Streams_vorbisfile(benchmark::State& state)
{
    StreamSetup& setup = Setup();
    if (!setup.Ready())
        return state.SkipWithError("no loopback device");
    ALuint sources[kStreams];
    alGenSources(kStreams, sources);
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<VorbisQueue>> queues;
        for (ALuint source : sources)
            queues.push_back(std::make_unique<VorbisQueue>(setup.tune, source));
        for (int chunk = 0; chunk < kChunks; ++chunk)
        {
            setup.RenderChunk();
            for (auto& queue : queues)
                queue->Refill();
        }
        // Rendering 10 s needs at least 10 s decoded. At 16-bit stereo and 44100 Hz that is
        // 1,764,000 bytes. Only the first queue is checked.
        if (!queues[0]->Playing() || queues[0]->Decoded() < 10.0)
            state.SkipWithError("the plain streams did not keep up");
    }
    alDeleteSources(kStreams, sources);
}

BENCHMARK(Streams_ours)->Name("Streams16/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Streams_reference)->Name("Streams16/reference")->Unit(benchmark::kMillisecond);
// Streams_ours is registered twice so that each reference has its own run under the same pair
// name.
BENCHMARK(Streams_ours)->Name("Streams16Vorbisfile/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Streams_vorbisfile)->Name("Streams16Vorbisfile/reference")->Unit(benchmark::kMillisecond);
} // namespace
