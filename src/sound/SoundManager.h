#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundDecoders.h"
#include "sound/SoundEmitterManager.h"
#include "sound/StreamManager.h"

#include <AL/alc.h>
#include <boost/signals2/connection.hpp>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace LuaPlus
{
class LuaState;
}
namespace SPM
{
struct V3d;
}

namespace SND
{
class NullOutput;
class SoundBufferProperties;

// The one way the rest of the system plays sound: the OpenAL device, the
// buffers by name (built from the descriptions of the sound description
// files), the emitter groups, the music and sound switches and volumes, the
// listener and the Lua table "SND". Main thread only, except the streaming
// thread's passes, which its operations keep out through the stream manager's lock.
class SoundManager : public SYS::ResourceManager<SoundBuffer_ABC, std::string, SYS::CaseInsensitiveLess>,
                     public SYS::Singleton<SoundManager>
{
public:
    // Opens the device of a name (null for the default one); tests hand a
    // loopback device in, with the context attributes it needs.
    using DeviceOpener = std::function<ALCdevice*(const char* name)>;

    SoundManager();
    ~SoundManager() override;

    // Stops the streaming thread while the instance is still reachable.
    void Shutdown() override;

    int Remove(const std::string& name) override;
    void Clear() override;
    // The cache's Get under the stream manager's lock: playlists load their
    // items from the streaming thread.
    SoundBuffer_ABC* Get(const std::string& name);

    // The stream manager's lock, or none without a sound manager.
    static StreamManager::Lock LockStreams();
    StreamManager& GetStreamManager() { return streamManager_; }

    // Opens OpenAL on the device of that name (the default one when empty; when that
    // does not open, a silent output, said in one line on standard error), makes the
    // silent fallback buffer and starts the streaming thread. Does nothing while a
    // device is open.
    void Init(const std::string& deviceName);
    void SetDeviceOpener(DeviceOpener opener, std::vector<ALCint> contextAttributes);
    ALCdevice* GetDevice() const { return device_; }
    // The silent output standing in for the default device; null while a device plays.
    NullOutput* GetNullOutput() const { return nullOutput_.get(); }

    void SetListenerPosition(const SPM::V3d& position);
    void SetListenerVelocity(const SPM::V3d& velocity);
    void SetListenerOrientation(const SPM::V3d& at, const SPM::V3d& up);
    // Pauses every emitter while the window is suspended, resumes them after.
    void OnActivation(bool active);

    // The first search root under which root/file exists, else root/file.
    std::string FindSoundFile(const std::string& root, const std::string& file) const;
    // The same through the manager when there is one.
    static std::string FindFile(const std::string& root, const std::string& file);
    // The manager's limit on a whole-file sound; the default without a manager.
    static size_t WholeSoundLimit();
    // A new description of a sound without one; null when the name has one.
    SoundBufferProperties* CreateSoundBuffer(const std::string& name, const std::string& root, const std::string& path,
                                             bool loop, bool stream);
    void ReleaseSoundBuffer(const std::string& name);
    // Stores the description under its name, replacing any, and loads it at
    // once when preloading.
    void StoreDescription(SoundBufferProperties* description);
    SoundBufferProperties* GetDescription(const std::string& name) const;

    // Reads a sound description file; a missing file is skipped silently, one
    // the parser rejects with a report.
    void LoadSoundFile(const std::string& path);
    void ReadSoundElements(const xercesc::DOMElement* element, const std::string& directory);
    // False, with a report naming the sound, for a file name the system cannot hold.
    static bool CheckFileName(const std::string& sound, const std::string& file);

    void PlaySoundOnGroup(const std::string& sound, const std::string& group);
    void StopAll();
    // Stops and destroys every group and empties the cache; descriptions stay.
    void Reset();
    // Empties the preloaded buffers when preloading is off.
    void SetPreloading(bool preload);

    SoundEmitterManager& GetEmitterManager() { return emitterManager_; }
    SoundBuffer_ABC* GetFallbackBuffer() const { return fallbackBuffer_; }
    // The buffer of a name, else the fallback buffer.
    SoundBuffer_ABC* GetOrFallback(const std::string& name);

    void RegisterLuaTable(LuaPlus::LuaState* state);
    // Turning music or sound off first stops what plays in those groups.
    void EnableMusic(bool on);
    void EnableSound(bool on);
    // The OpenAL listener's gain, on top of every source's.
    void SetListenerGain(float gain);
    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);

    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    bool musicOn = true;
    bool soundOn = true;
    bool loadingOn = true;
    bool preloadOn = false;
    // Bytes of samples a sound that does not stream may decode to.
    size_t wholeSoundLimit = kDefaultWholeSoundLimit;
    // Folders tried in front of a description's root, in order.
    std::list<std::string> searchRoots;

protected:
    SoundBuffer_ABC* Create(const std::string& name) override;

private:
    // The Lua functions of "SND" that are not plain member calls.
    void EnableSoundLoading(bool on) { loadingOn = on; }
    float GetListenerGain() const;
    float GetMusicVolume() const { return musicVolume; }
    float GetSoundVolume() const { return soundVolume; }
    void StopAllMusics();
    void StopAllSounds();
    bool IsMusicEnable() const { return musicOn; }
    bool IsSoundEnable() const { return soundOn; }
    int LuaGetEmitter(lua_State* state);
    int LuaCreateSoundBuffer(lua_State* state);

    // The silent output on device_, with the context attributes it needs.
    void OpenNullOutput(std::vector<ALCint>& attributes);
    void ReportDevices();

    // First, so that it ends last.
    StreamManager streamManager_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    DeviceOpener deviceOpener_;
    std::vector<ALCint> contextAttributes_;
    std::unique_ptr<NullOutput> nullOutput_;
    SoundEmitterManager emitterManager_;
    // Case-sensitive, unlike the cache.
    std::map<std::string, SoundBufferProperties*> descriptions_;
    SoundBuffer_ABC* fallbackBuffer_ = nullptr;
    // Strong references: the cache alone would let preloaded buffers go.
    std::map<std::string, SoundBuffer_ABC*> preloadedBuffers_;
    boost::signals2::scoped_connection activationConnection_;
    // Deletes the stream buffers that the streaming thread gave up, once a frame.
    boost::signals2::scoped_connection frameConnection_;
};
} // namespace SND
