#pragma once

#include "core/FileTestSupport.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Image.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Startup.h"
#include "display/Surface.h"
#include "display/TextureHandler.h"
#include "support/OffscreenVideo.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The display started as the application starts it, on the real GL device, with a main render
// target over its back buffer; shut down after each test.
class GLDisplayFixture : public ZephTest::FileTest
{
protected:
    void StartDisplay(uint32_t width, uint32_t height)
    {
        UseOffscreenVideo();
        GPU::UseNullMachine(nullptr);
        DPY::Screen = DPY_Screen();
        DPY::Screen.width = int32_t(width);
        DPY::Screen.height = int32_t(height);
        ASSERT_TRUE(DPY_Api::InitDirect3D());
        ASSERT_TRUE(DPY::InitializeDisplay());
        DPY_ShaderGlobalConstantStorage::Instance();
        target = std::make_unique<DPY_RenderTarget>(7, nullptr, width, height);
    }

    // The display as drawing code finds it: the driver, textures, shaders and the quad batch.
    void StartDrawing(uint32_t width, uint32_t height)
    {
        StartDisplay(width, height);
        if (HasFatalFailure())
            return;
        DPY::CreateDisplayHandlers();
        DPY::Immediate2dQuad::Instance();
    }

    void TearDown() override
    {
        target.reset();
        DPY::ShutdownDisplay();
        DPY::ClearModeList(DPY::Screen);
        ZephTest::FileTest::TearDown();
    }

    static GPU::Device& device() { return *DPY_Api::InstancePointer()->Device(); }

    // Clears to black, runs the drawing inside the frame and reads the frame back.
    DPY::Image Frame(const std::function<void()>& draw)
    {
        target->clearColor = 0xFF000000;
        target->Clear(7);
        EXPECT_TRUE(target->Begin());
        DPY::Driver& driver = *DPY::Driver::InstancePointer();
        driver.SetLighting(false);
        driver.SetZEnable(false);
        driver.SetCullMode(DPY::kCullNone);
        draw();
        target->End();
        const std::string path = Path("frame.png");
        EXPECT_TRUE(target->ColorSurface()->Api()->SaveToFile(path));
        DPY::Image image;
        EXPECT_TRUE(image.LoadFromFile(path));
        return image;
    }

    std::unique_ptr<DPY_RenderTarget> target;
};
