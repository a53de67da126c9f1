#pragma once

#include "core/SYS/Window.h"
#include "core/XML/Platform.h"
#include "display/Image.h"
#include "display/Immediate2dQuad.h"
#include "display/NullDevice.h"
#include "display/TextureHandler.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/TextureHandler.h"
#include "support/LogCapture.h"
#include "support/OffscreenVideo.h"
#include "support/TemporaryDataFolder.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace ZephTest
{
// One display on the recording null device for the whole program, as the game has one for its
// whole run: the GUI's placeholder textures are made once, on the first device.
class RecordingDisplay : public testing::Environment
{
public:
    void SetUp() override
    {
        XML::Initialize();
        UseOffscreenVideo();
        window_ = std::make_unique<SYS_Window>(640, 480, "gui test", 0);
        ASSERT_TRUE(DPY::StartRecordingDevice(*window_));
    }
    void TearDown() override
    {
        DPY::StopRecordingDevice();
        window_.reset();
    }

private:
    std::unique_ptr<SYS_Window> window_;
};
inline testing::Environment* const kRecordingDisplay = testing::AddGlobalTestEnvironment(new RecordingDisplay);

// A fresh data folder and GUI caches for each test, the queued quads recorded from empty, and the
// log's errors gathered.
class GuiTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_.emplace();
        log_ = std::make_unique<LogCapture>(SYS::Error);
        GUI::FontHandler::Instance();
        Quads().ClearRecording();
    }

    void TearDown() override
    {
        GUI::FontHandler::Release();
        GUI::DefaultFont = nullptr;
        // Display textures are cached by file stem: the next test's files have the same names.
        DPY::TextureHandler::InstancePointer()->Clear();
        Quads().ClearRecording();
        log_.reset();
        folder_.reset();
    }

    static DPY::Immediate2dQuad& Quads() { return *DPY::Immediate2dQuad::InstancePointer(); }
    static const std::vector<DPY::Immediate2dQuad::RecordedQuad>& Recorded() { return Quads().GetRecording(); }

    static void WriteFile(const std::string& path, const std::string& text)
    {
        const boost::filesystem::path parent = boost::filesystem::path(path).parent_path();
        if (!parent.empty() && !boost::filesystem::exists(parent))
            boost::filesystem::create_directories(parent);
        std::ofstream(path, std::ios::binary) << text;
    }

    // A 32-bit PNG whose pixel (x, y) is pixel(x, y).
    static void WritePng(const std::string& path, uint32_t width, uint32_t height,
                         const std::function<uint32_t(uint32_t, uint32_t)>& pixel)
    {
        const boost::filesystem::path parent = boost::filesystem::path(path).parent_path();
        if (!parent.empty() && !boost::filesystem::exists(parent))
            boost::filesystem::create_directories(parent);
        DPY::Image image;
        ASSERT_TRUE(image.Create(DPY::kFormat8888, width, height));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image.SetPixel(x, y, pixel(x, y));
        ASSERT_TRUE(image.SavePNG(path));
    }
    static void WritePng(const std::string& path, uint32_t width, uint32_t height)
    {
        WritePng(path, width, height, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x << 8) | y; });
    }

    // The resource file of that name, parsed through the cache.
    static GUI::XMLResourceContainer* LoadResources(const std::string& name, const std::string& text)
    {
        WriteFile(name, text);
        return GUI::ResourceFileHandler::InstancePointer()->Get(name);
    }

    std::optional<TemporaryDataFolder> folder_;
    std::unique_ptr<LogCapture> log_;
};
} // namespace ZephTest
