#pragma once

#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Immediate2dQuad.h"
#include "display/NullDevice.h"
#include "display/RenderTarget.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/gpu/Object.h"

#include <cstdlib>
#include <memory>

namespace ZephBench
{
// Interface frames on the recording null device: a window on the offscreen driver, the window
// handler with the whole window as viewport, and a render target each frame draws into; what the
// device logs is dropped after each frame.
class GuiFrames
{
public:
    GuiFrames(int width, int height)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = std::make_unique<SYS_Window>(width, height, "gui bench", 0);
        if (!DPY::StartRecordingDevice(*window_))
            return;
        ready_ = true;
        DPY::Immediate2dQuad::InstancePointer()->SetRecording(false);
        GUI::WindowHandler::Instance().Viewport = GUI::Rect{0, 0, width, height};
        target_ =
            std::make_unique<DPY_RenderTarget>(DPY_RenderTarget::kCreateColorSurface, window_.get(), width, height);
    }
    ~GuiFrames()
    {
        if (!ready_)
            return;
        target_.reset();
        GUI::WindowHandler::Release();
        DPY::StopRecordingDevice();
    }
    GuiFrames(const GuiFrames&) = delete;
    GuiFrames& operator=(const GuiFrames&) = delete;

    bool Ready() const { return ready_; }

    template <class Draw> void Frame(Draw draw)
    {
        target_->Begin();
        draw();
        target_->End();
        DPY_Api::InstancePointer()->Object()->Log().clear();
    }

private:
    std::unique_ptr<SYS_Window> window_;
    std::unique_ptr<DPY_RenderTarget> target_;
    bool ready_ = false;
};
} // namespace ZephBench
