/*
 * Owns the OpenAL device and context, the sound descriptions and the name-keyed buffer cache, and
 * drives the emitter groups and the streaming thread. Init opens a named or default device, falls
 * back to a silent loopback output when the default will not open, creates and activates the
 * context, resets the listener and hooks activation and per-frame callbacks. The destructor undoes
 * this in the order the resources depend on each other. Buffers are built from descriptions in
 * Create, with a silent fallback buffer standing in for unknown or silent sounds, and the cache
 * and description changes take the stream manager's lock against the streaming thread.
 */
#include "sound/SoundManager.h"

#include "core/LUA/LiveObjects.h"
#include "core/SYS/File.h"
#include "core/SYS/GlobalSignals.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "math/SPM/V3d.h"
#include "sound/NullOutput.h"
#include "sound/RawAudioBuffer.h"
#include "sound/SoundBufferProperties.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundPaths.h"

#include <AL/al.h>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace SND
{
namespace
{
bool IsFinite(const SPM::V3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ReportLine(const char* text)
{
    SYS::ReportMessage(text, SYS::Message, 0);
}

const char* Text(const ALchar* text)
{
    return text ? text : "";
}

// Without a sound card the audio libraries under OpenAL print lines of their own while the
// default device is tried; the null output's one line says what matters.
ALCdevice* OpenWithoutLibraryNoise(const SoundManager::DeviceOpener& open)
{
    // Flushed first so text already buffered for standard error is written before the stream is
    // pointed at the null device.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Standard error is only redirected when both descriptors opened; otherwise the device is
    // opened with the messages left visible.
    const bool silenced = saved >= 0 && sink >= 0 && dup2(sink, STDERR_FILENO) >= 0;
    ALCdevice* device = open(nullptr);
    // Restored only after a successful redirect, so a failed dup never overwrites the real
    // standard error.
    if (silenced)
        dup2(saved, STDERR_FILENO);
    if (saved >= 0)
        close(saved);
    if (sink >= 0)
        close(sink);
    return device;
}
} // namespace

SoundManager::SoundManager() : deviceOpener_([](const char* name) { return alcOpenDevice(name); }) {}

SoundManager::~SoundManager()
{
    // Nothing may run beside the teardown.
    streamManager_.Stop();
    // Disconnected before emitters go so the per-frame callback cannot touch the stream manager or
    // null output during teardown.
    frameConnection_.disconnect();
    emitterManager_.StopAll();
    activationConnection_.disconnect();
    LUA::LiveObjects::Remove(this);
    preloadedBuffers_.clear();
    descriptions_.clear();
    // Sources and buffers go while their context is still current.
    emitterManager_.ReleaseAll();
    ResourceManager::Clear();
    delete fallbackBuffer_;
    fallbackBuffer_ = nullptr;
    streamManager_.DeleteRetiredBuffers();
    if (context_)
    {
        // The context is released from current before it is destroyed; the device closes last
        // since the context lives on it.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_)
        alcCloseDevice(device_);
}

void SoundManager::Shutdown()
{
    streamManager_.Stop();
}

int SoundManager::Remove(const std::string& name)
{
    const auto lock = streamManager_.Acquire();
    preloadedBuffers_.erase(name);
    return ResourceManager::Remove(name);
}

void SoundManager::Clear()
{
    const auto lock = streamManager_.Acquire();
    preloadedBuffers_.clear();
    ResourceManager::Clear();
}

SoundBuffer_ABC* SoundManager::Get(const std::string& name)
{
    const auto lock = streamManager_.Acquire();
    return ResourceManager::Get(name);
}

StreamManager::Lock SoundManager::LockStreams()
{
    const SoundManager* manager = InstancePointer();
    return manager ? manager->streamManager_.Acquire() : StreamManager::Lock();
}

void SoundManager::SetDeviceOpener(DeviceOpener opener, std::vector<ALCint> contextAttributes)
{
    deviceOpener_ = std::move(opener);
    contextAttributes_ = std::move(contextAttributes);
}

void SoundManager::Init(const std::string& deviceName)
{
    if (device_)
        return;
    ReportLine("---------------------");
    ReportLine("SoundManager Init.");
    // Clears any pending OpenAL error so the check after setup reports only errors raised by this
    // initialisation.
    alGetError();
    std::vector<ALCint> attributes = contextAttributes_;
    if (deviceName.empty())
    {
        device_ = OpenWithoutLibraryNoise(deviceOpener_);
        // Only the default device gets the silent fallback; a named device that fails to open
        // leads straight to the error report.
        if (!device_)
            OpenNullOutput(attributes);
    }
    else
        device_ = deviceOpener_(deviceName.c_str());
    if (!device_)
    {
        SYS::Report(SYS::Error, 0, "Can't create OpenAL context");
        ReportLine("---------------------");
    }
    else
    {
        // OpenAL attribute lists end with a 0 entry; an empty list is passed as null so the device
        // picks its own settings.
        if (!attributes.empty())
            attributes.push_back(0);
        context_ = alcCreateContext(device_, attributes.empty() ? nullptr : attributes.data());
        if (!context_)
        {
            // A device without a context is closed and forgotten, so a later Init retries from
            // scratch instead of returning early.
            alcCloseDevice(device_);
            device_ = nullptr;
            nullOutput_.reset();
        }
    }
    if (context_)
    {
        alcMakeContextCurrent(context_);
        // Inverse-distance gain clamped between reference and maximum distance, the model the
        // groups' distance and rolloff settings feed.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        SetListenerPosition(SPM::V3d(0.0f, 0.0f, 0.0f));
        SetListenerVelocity(SPM::V3d(0.0f, 0.0f, 0.0f));
        SetListenerOrientation(SPM::V3d(0.0f, 0.0f, 1.0f), SPM::V3d(0.0f, 1.0f, 0.0f));
        ReportDevices();
        if (alGetError() != AL_NO_ERROR)
            SYS::Report(SYS::Error, 0, "Unknown error in OpenAL initialisation");
        activationConnection_ =
            SYS::ConnectOnActivate([this](bool active, SYS::WindowHandle) { OnActivation(active); });
        frameConnection_ = SYS::ConnectOnFrame(
            [this]
            {
                streamManager_.DeleteRetiredBuffers();
                if (nullOutput_)
                    nullOutput_->Render();
            });
    }
    // Started even when no device opened, so streaming code still has a running thread to talk to.
    streamManager_.Start();
    // A buffer from an earlier failed start is left to the collector: emitters may still hold it.
    fallbackBuffer_ = new RawAudioBuffer(nullptr);
}

void SoundManager::OpenNullOutput(std::vector<ALCint>& attributes)
{
    device_ = NullOutput::OpenLoopbackDevice();
    if (!device_)
        return;
    // The loopback device needs its own attributes, replacing the ones configured through
    // SetDeviceOpener.
    attributes = NullOutput::ContextAttributes();
    nullOutput_ = std::make_unique<NullOutput>(device_);
    const char* text = "The default sound device cannot be opened: sound plays to a silent output.";
    SYS::ReportMessage(text, SYS::Warning, 0);
    std::fprintf(stderr, "%s\n", text);
}

void SoundManager::ReportDevices()
{
    ReportLine("Devices list:");
    // The device list is a run of strings each ending in a zero byte, closed by an empty one; each
    // step skips a name plus its terminator.
    if (const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER))
        for (const ALCchar* name = names; *name; name += std::string(name).size() + 1)
            SYS::Report(SYS::Message, 0, "    %s", name);
    SYS::Report(SYS::Message, 0, "Default sound device: %s", Text(alcGetString(device_, ALC_DEFAULT_DEVICE_SPECIFIER)));
    SYS::Report(SYS::Message, 0, "Current sound device: %s", Text(alcGetString(device_, ALC_DEVICE_SPECIFIER)));
    SYS::Report(SYS::Message, 0, "Sound Context Renderer: %s - version %s", Text(alGetString(AL_RENDERER)),
                Text(alGetString(AL_VERSION)));
    SYS::Report(SYS::Message, 0, "Sound Context Vendor: %s", Text(alGetString(AL_VENDOR)));
    SYS::Report(SYS::Message, 0, "Sound Context Extensions: %s", Text(alGetString(AL_EXTENSIONS)));
    ReportLine("---------------------");
}

void SoundManager::SetListenerPosition(const SPM::V3d& position)
{
    // Non-finite values are dropped before reaching the 2D groups or OpenAL, leaving the previous
    // listener position in place.
    if (!IsFinite(position))
        return;
    // 2D groups sit on the listener so their emitters keep a fixed distance of zero from it.
    emitterManager_.SetPositionOf2DGroups(position);
    alListener3f(AL_POSITION, position.x, position.y, position.z);
}

void SoundManager::SetListenerVelocity(const SPM::V3d& velocity)
{
    if (!IsFinite(velocity))
        return;
    emitterManager_.SetVelocityOf2DGroups(velocity);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
}

void SoundManager::SetListenerOrientation(const SPM::V3d& at, const SPM::V3d& up)
{
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void SoundManager::OnActivation(bool)
{
    // The bool argument is not used: emitters resume when the system is not suspended or a loading
    // screen is drawing, and pause otherwise.
    if (!SYS::IsSuspended() || SYS::LoadingScreenDrawing)
        emitterManager_.ForEachEmitter([](SoundEmitter& emitter) { emitter.ResumeAfterDeactivation(); });
    else
        emitterManager_.ForEachEmitter([](SoundEmitter& emitter) { emitter.PauseForDeactivation(); });
}

std::string SoundManager::FindSoundFile(const std::string& root, const std::string& file) const
{
    // With search roots A then B, this tries A joined with root/file, then B, and returns
    // root/file itself when neither holds the file.
    const std::string relative = JoinSoundPath(root, file);
    for (const std::string& searchRoot : searchRoots)
    {
        const std::string path = JoinSoundPath(searchRoot, relative);
        if (SYS::FileExists(path))
            return path;
    }
    return relative;
}

std::string SoundManager::FindFile(const std::string& root, const std::string& file)
{
    const SoundManager* manager = InstancePointer();
    return manager ? manager->FindSoundFile(root, file) : JoinSoundPath(root, file);
}

size_t SoundManager::WholeSoundLimit()
{
    const SoundManager* manager = InstancePointer();
    return manager ? manager->wholeSoundLimit : kDefaultWholeSoundLimit;
}

SoundBuffer_ABC* SoundManager::Create(const std::string& name)
{
    // With loading off a miss yields null without a report.
    if (!loadingOn)
        return nullptr;
    SoundBufferProperties* description = GetDescription(name);
    if (description)
    {
        if (SoundBuffer_ABC* buffer = description->CreateBuffer())
        {
            // Kept in preloadedBuffers_ so the buffer outlives the cache's own references.
            if (preloadOn)
                preloadedBuffers_[name] = buffer;
            return buffer;
        }
        // A description that produces no buffer but is silent gets the shared silent buffer rather
        // than a failure report.
        if (description->IsSilent())
            return fallbackBuffer_;
    }
    SYS::Report(SYS::Message, 0, " %s: Unable to load sound", name.c_str());
    return nullptr;
}

SoundBuffer_ABC* SoundManager::GetOrFallback(const std::string& name)
{
    SoundBuffer_ABC* buffer = Get(name);
    return buffer ? buffer : fallbackBuffer_;
}

SoundBufferProperties* SoundManager::GetDescription(const std::string& name) const
{
    const auto found = descriptions_.find(name);
    return found == descriptions_.end() ? nullptr : found->second;
}

SoundBufferProperties* SoundManager::CreateSoundBuffer(const std::string& name, const std::string& root,
                                                       const std::string& path, bool loop, bool stream)
{
    // An existing description of the name wins; the new arguments are ignored and null says
    // nothing was made.
    if (GetDescription(name))
        return nullptr;
    // A root or path that SYS::StaysInsideFolder refuses is reported like a load failure.
    if (!SYS::StaysInsideFolder(root) || !SYS::StaysInsideFolder(path))
    {
        SYS::Report(SYS::Message, 0, " %s: Unable to load sound", name.c_str());
        return nullptr;
    }
    auto* description = new BasicSoundProperties;
    description->SetName(name);
    description->SetRoot(NormalizeSoundPath(root));
    description->SetFile(NormalizeSoundPath(path));
    description->loop = loop;
    description->stream = stream;
    StoreDescription(description);
    return description;
}

void SoundManager::StoreDescription(SoundBufferProperties* description)
{
    const auto lock = streamManager_.Acquire();
    descriptions_[description->GetName()] = description;
    // Loads the buffer at once through the cache so it is ready before its first play.
    if (preloadOn)
        Get(description->GetName());
}

void SoundManager::ReleaseSoundBuffer(const std::string& name)
{
    const auto lock = streamManager_.Acquire();
    Remove(name);
    descriptions_.erase(name);
}

void SoundManager::PlaySoundOnGroup(const std::string& sound, const std::string& group)
{
    // Stealing means a full group cuts off its earliest-started emitter instead of dropping the
    // new sound.
    SoundEmitter* emitter = emitterManager_.GetOrCreateGroup(group)->GetEmitter(true);
    if (!emitter || !emitter->HasValidSource())
        return;
    // Rewound before the buffer changes so the new sound starts from its beginning; an unknown
    // name plays the silent fallback buffer.
    emitter->Rewind();
    emitter->SetBuffer(GetOrFallback(sound));
    emitter->Play();
}

void SoundManager::StopAll()
{
    emitterManager_.StopAll();
}

void SoundManager::Reset()
{
    const auto lock = streamManager_.Acquire();
    // Stopped before release so no emitter is destroyed mid-play.
    emitterManager_.StopAll();
    emitterManager_.ReleaseAll();
    // Empties the cache and the preloaded buffers but leaves descriptions, so sounds can be loaded
    // again by name.
    Clear();
}

void SoundManager::SetPreloading(bool preload)
{
    const auto lock = streamManager_.Acquire();
    preloadOn = preload;
    // Turning preloading off drops the strong references; the cache may then let those buffers go.
    if (!preload)
        preloadedBuffers_.clear();
}
} // namespace SND
