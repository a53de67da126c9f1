#pragma once

#include "core/FileTestSupport.h"
#include "display/Api.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/Startup.h"
#include "support/OffscreenVideo.h"

#include <gtest/gtest.h>
#include <memory>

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

    void TearDown() override
    {
        target.reset();
        DPY::ShutdownDisplay();
        DPY::ClearModeList(DPY::Screen);
        ZephTest::FileTest::TearDown();
    }

    static GPU::Device& device() { return *DPY_Api::InstancePointer()->Device(); }

    std::unique_ptr<DPY_RenderTarget> target;
};
