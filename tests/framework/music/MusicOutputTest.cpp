// The engine's "PlayMusic" of the sample game's streamed music, heard through
// OpenAL Soft's wave writer in real time while the streaming thread refills.
// Its own program: OpenAL reads its configuration once per process.
#include "../GameFrameworkFixture.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/XML/Platform.h"
#include "sound/SoundManager.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace
{
namespace fs = boost::filesystem;
using GafTest::RunLua;

// The 16-bit samples of the "data" chunk of the wave writer's file.
std::vector<int16_t> ReadWaveSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t position = 12; position + 8 <= bytes.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + position + 4, 4);
        if (bytes.compare(position, 4, "data") == 0)
        {
            const size_t count = std::min<size_t>(size, bytes.size() - position - 8) / 2;
            std::vector<int16_t> samples(count);
            std::memcpy(samples.data(), bytes.data() + position + 8, count * 2);
            return samples;
        }
        position += 8 + size + (size & 1u);
    }
    return {};
}

TEST(MusicOutputTest, StreamedMusicReachesTheDeviceWithoutAHole)
{
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("zeph-music-%%%%-%%%%");
    fs::create_directories(folder);
    const std::string output = (folder / "out.wav").string();
    std::ofstream((folder / "alsoft.conf").string()) << "[general]\ndrivers = wave\nchannels = stereo\n"
                                                        "sample-type = int16\nfrequency = 44100\n"
                                                        "[wave]\nfile = "
                                                     << output << "\n";
    // Before OpenAL's first call: the wave writer instead of the null device.
    unsetenv("ALSOFT_DRIVERS");
    setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);

    SYS::InitializeFileSystem();
    ASSERT_TRUE(XML::Initialize());
    ZephTest::LogCapture log(SYS::Error | SYS::Warning);
    {
        GafTest::TestInitializer initializer;
        GafTest::Journal journal;
        GafTest::RecordingMenus menus{journal};
        SND::SoundManager& sound = SND::SoundManager::Instance();
        sound.Init("");
        ASSERT_NE(sound.GetDevice(), nullptr) << "the wave writer did not open";
        initializer.GamePath("Sounds") = ZEPH_DATA "/Sounds";
        initializer.GamePath("Music") = ZEPH_DATA "/Music";
        GafTest::RecordingEngine engine(initializer, &menus, journal);
        engine.SetUp();
        ASSERT_EQ(RunLua(initializer.LuaState(), "GameEngine:PlayMusic('voyage')"), "");
        // Four buffers hold about 6 s of this music: 4 s of play refill the first two.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        // The file is complete once the device is closed.
        SND::SoundManager::Release();
    }
    SYS_DiskFileSystem::Release();

    const std::vector<int16_t> samples = ReadWaveSamples(output);
    const auto loud = [](int16_t sample) { return sample > 16 || sample < -16; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    ASSERT_NE(first, samples.end()) << "no music was written";
    // Stereo frames at 44100 Hz.
    EXPECT_GT(last - first, 2 * 44100 * 3) << "at least 3 s of music";
    // A hole: 10 ms of silence inside the music.
    const long window = 2 * 441;
    long quietRun = 0;
    long longestQuiet = 0;
    for (auto sample = first; sample != last; ++sample)
    {
        quietRun = loud(*sample) ? 0 : quietRun + 1;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    EXPECT_LT(longestQuiet, window);
    for (const std::string& line : log.lines)
        ADD_FAILURE() << line;
    fs::remove_all(folder);
}
} // namespace
