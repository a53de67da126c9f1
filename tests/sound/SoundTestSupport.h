#pragma once

#include "core/SYS/DiskFileSystem.h"
#include "core/XML/Platform.h"
#include "sound/NullOutput.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"
#include "soundgen/SoundWriters.h"
#include "support/LogCapture.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ZephTest
{
// Sound tests play through OpenAL Soft's null back end: nothing reaches a speaker.
class NullSoundDriver : public testing::Environment
{
public:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 0); }
};
inline testing::Environment* const kNullSoundDriver = testing::AddGlobalTestEnvironment(new NullSoundDriver);

// Mono float samples at this rate on the loopback device: time moves only when
// a test renders.
constexpr ALCint kLoopbackRate = 22050;

inline ALCdevice* OpenLoopbackDevice(const char*)
{
    return SND::NullOutput::OpenLoopbackDevice();
}

// Renders count samples of the loopback device.
inline std::vector<float> RenderLoopback(ALCdevice* device, size_t count)
{
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    std::vector<float> samples(count);
    render(device, samples.data(), static_cast<ALCsizei>(count));
    return samples;
}

// A fresh folder as the current directory's stand-in, the disk file system,
// XML, every report gathered, and a sound manager started on a loopback device.
class SoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-snd-%%%%-%%%%");
        boost::filesystem::create_directories(folder_);
        SYS::InitializeFileSystem();
        ASSERT_TRUE(XML::Initialize());
        log_ = std::make_unique<LogCapture>(SYS::FatalError | SYS::Error | SYS::Warning | SYS::Message);
        manager_ = &SND::SoundManager::Instance();
        if (UsesLoopback())
        {
            manager_->SetDeviceOpener(OpenLoopbackDevice,
                                      {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                       ALC_FREQUENCY, kLoopbackRate});
            manager_->Init("");
            ASSERT_NE(manager_->GetDevice(), nullptr) << "the loopback device did not open";
        }
        log_->lines.clear();
    }

    void TearDown() override
    {
        SND::SoundManager::Release();
        log_.reset();
        SYS_DiskFileSystem::Release();
        boost::system::error_code error;
        boost::filesystem::remove_all(folder_, error);
    }

    virtual bool UsesLoopback() const { return true; }

    std::string Path(const std::string& name) const { return (folder_ / name).generic_string(); }

    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        boost::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    size_t CountLines(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : log_->lines)
            count += line.find(text) != std::string::npos;
        return count;
    }

    // A sound of that name from a one-file description file in the folder.
    void DescribeSound(const std::string& name, const std::string& file, const std::string& properties = "")
    {
        WriteFile("desc-" + name + ".xml", "<RCC><qresource><sound name=\"" + name + "\"><file>" + file + "</file>" +
                                               properties + "</sound></qresource></RCC>");
        manager_->LoadSoundFile(Path("desc-" + name + ".xml"));
    }

    boost::filesystem::path folder_;
    std::unique_ptr<LogCapture> log_;
    SND::SoundManager* manager_ = nullptr;
};

// A sound test whose streaming passes run when the test says: the thread is
// stopped, and Render runs one pass after every 100 ms rendered.
class StreamTest : public SoundTest
{
protected:
    static constexpr size_t kChunk = kLoopbackRate / 10;

    void SetUp() override
    {
        SoundTest::SetUp();
        manager_->GetStreamManager().Stop();
    }

    std::vector<float> Render(float seconds, bool passes = true)
    {
        std::vector<float> all;
        for (size_t chunks = size_t(seconds * 10.0f + 0.5f); chunks > 0; --chunks)
        {
            const std::vector<float> chunk = RenderLoopback(manager_->GetDevice(), kChunk);
            all.insert(all.end(), chunk.begin(), chunk.end());
            if (passes)
                manager_->GetStreamManager().RunPass();
        }
        return all;
    }

    // A new emitter of its own in the group "g".
    SND::SoundEmitter* NewEmitter()
    {
        SND::SoundEmitterGroup* group = manager_->GetEmitterManager().GetOrCreateGroup("g");
        group->SetMaxSounds(0);
        SND::SoundEmitter* emitter = group->GetEmitter(false);
        emitter->Reserve();
        return emitter;
    }

    void DescribeStream(const std::string& name, const std::string& file, bool loop = false)
    {
        DescribeSound(name, file,
                      std::string("<property name=\"stream\">true</property><property name=\"loop\">") +
                          (loop ? "true" : "false") + "</property>");
    }
};

// Frames of one value on every channel, in the score format's -1..1 range.
inline SoundGen::Samples ConstantSamples(int channels, int rate, size_t frames, float value)
{
    SoundGen::Samples samples;
    samples.channels = channels;
    samples.rate = rate;
    samples.frames.assign(frames * size_t(channels), value);
    return samples;
}
} // namespace ZephTest
