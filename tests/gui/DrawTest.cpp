/*
 * Checks how GUI widgets draw through the display layer. Each test begins a 640x480 render target
 * on the fixture's window, draws part of a widget tree, and reads back the quads the immediate 2D
 * batch recorded and the viewports logged on the GPU object. Positions come from each widget's
 * rectangle and the handler's clip rectangle and viewport. Containers narrow the clip,
 * hardware-viewport containers also set the device viewport, and colours are multiplied from
 * parent to child.
 */
#include "GuiFixture.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "platform/gpu/Object.h"

using GUI::Container;
using GUI::Rect;
using Recorded = DPY::Immediate2dQuad::RecordedQuad;

class GuiDrawTest : public GuiTest
{
protected:
    // The target is begun so draw calls have a current target, and the root covers the whole
    // target.
    void SetUp() override
    {
        GuiTest::SetUp();
        target = std::make_unique<DPY_RenderTarget>(
            DPY_RenderTarget::kCreateColorSurface | DPY_RenderTarget::kCreateCamera, window.get(), 640, 480);
        ASSERT_TRUE(target->Begin());
        root->Rect = Rect{0, 0, 640, 480};
    }

    void TearDown() override
    {
        // A test can leave the target begun, so it is ended before being released.
        if (DPY::CurrentRenderTarget)
            DPY::CurrentRenderTarget->End();
        target.reset();
        GuiTest::TearDown();
    }

    // The rectangles the batch queued since the last call, as x0, y0, x1, y1.
    std::vector<std::vector<float>> DrawnRects()
    {
        // Every quad must be a plain untextured rectangle; the recording is cleared so the next
        // call sees only new quads.
        std::vector<std::vector<float>> rects;
        for (const Recorded& quad : quads->GetRecording())
        {
            EXPECT_EQ(quad.kind, Recorded::kRect);
            EXPECT_EQ(quad.texture, nullptr);
            rects.push_back({quad.corner0.x, quad.corner0.y, quad.corner1.x, quad.corner1.y});
        }
        quads->ClearRecording();
        return rects;
    }

    // The viewports the device was given, as x, y, width, height; a flush gives the
    // current one again, so repeats are dropped.
    std::vector<std::vector<uint32_t>> DeviceViewports()
    {
        std::vector<std::vector<uint32_t>> viewports;
        for (const GPU::Call& call : DPY_Api::InstancePointer()->Object()->Log())
            if (call.name == "SetViewport")
            {
                std::vector<uint32_t> viewport{call.args[0], call.args[1], call.args[2], call.args[3]};
                // Example: the calls (0,0,640,480), (0,0,640,480), (600,400,40,80) give two
                // entries.
                if (viewports.empty() || viewports.back() != viewport)
                    viewports.push_back(viewport);
            }
        DPY_Api::InstancePointer()->Object()->Log().clear();
        return viewports;
    }

    std::unique_ptr<DPY_RenderTarget> target;
};

TEST_F(GuiDrawTest, AFillSitsAtTheClipOriginLessTheViewportOrigin)
{
    handler->ClipRect = Rect{100, 50, 300, 300};
    handler->Viewport = Rect{20, 10, 400, 400};
    // x0 = 5 + 100 − 20 = 85 and y0 = 6 + 50 − 10 = 46; adding the size 30 × 40 gives 115 and 86.
    GUI::DrawFilled(Rect{5, 6, 30, 40}, 0x80FF0000);
    ASSERT_EQ(quads->GetRecording().size(), 1u);
    const Recorded& quad = quads->GetRecording()[0];
    EXPECT_EQ(quad.color, 0x80FF0000u);
    EXPECT_EQ(quad.uv0.x, 0.0f);
    EXPECT_EQ(quad.uv0.y, 0.0f);
    EXPECT_EQ(quad.uv1.x, 1.0f);
    EXPECT_EQ(quad.uv1.y, 1.0f);
    EXPECT_EQ(DrawnRects(), (std::vector<std::vector<float>>{{85, 46, 115, 86}}));
}

TEST_F(GuiDrawTest, NestedContainersClipToTheirOwnRectangles)
{
    Container* outer = Add<Container>(root, "outer", Rect{10, 20, 200, 100});
    Container* inner = Add<Container>(outer, "inner", Rect{5, 5, 300, 300});
    Add(inner, "leaf", Rect{1, 2, 10, 10});
    Add(outer, "beside", Rect{0, 0, 4, 4});
    // inner sits at (15,25), so leaf's (1,2) lands at (16,27); beside is drawn after inner's
    // subtree, at outer's origin.
    root->DrawIfVisible();
    EXPECT_EQ(DrawnRects(), (std::vector<std::vector<float>>{{16, 27, 26, 37}, {10, 20, 14, 24}}))
        << "the inner container clips to its own rectangle, past the outer one's";
    EXPECT_EQ(handler->ClipRect.width, 0) << "the clip rectangle is put back";
}

TEST_F(GuiDrawTest, HiddenCollapsedFrozenAndTransparentWidgetsDrawNothing)
{
    Add(root, "hidden", Rect{0, 0, 10, 10})->Visible = false;
    Add(root, "collapsed", Rect{0, 0, 10, 10})->Collapsed = true;
    Add(root, "frozen", Rect{0, 0, 10, 10})->Frozen = true;
    Add(root, "empty", Rect{0, 0, 0, 10});
    Add(root, "clear", Rect{0, 0, 10, 10})->SetEnabledColorValue(0x00FFFFFF);
    Container* faded = Add<Container>(root, "faded", Rect{0, 0, 50, 50});
    Add(faded, "under a clear parent", Rect{0, 0, 10, 10});
    faded->SetEnabledColorValue(0x00FFFFFF);
    // Each widget here fails one condition: not visible, collapsed, frozen, zero width or zero
    // alpha. A clear parent also hides its child.
    root->DrawIfVisible();
    EXPECT_TRUE(DrawnRects().empty());
}

TEST_F(GuiDrawTest, AHardwareViewportDrawsInsideItOrNotAtAll)
{
    DPY::Driver::InstancePointer()->viewport = Rect{0, 0, 640, 480};
    Container* outside = Add<Container>(root, "outside", Rect{700, 0, 50, 50});
    outside->HardwareViewport = true;
    Add(outside, "leaf", Rect{0, 0, 10, 10});
    // Clears the log left by earlier calls.
    DeviceViewports();
    root->DrawIfVisible();
    EXPECT_TRUE(DrawnRects().empty());
    EXPECT_TRUE(DeviceViewports().empty()) << "the display viewport is untouched";
    EXPECT_EQ(DPY::Driver::InstancePointer()->viewport.x, 0);
    EXPECT_EQ(DPY::Driver::InstancePointer()->viewport.width, 640);

    outside->Rect = Rect{600, 400, 100, 100};
    root->DrawIfVisible();
    EXPECT_EQ(DrawnRects(), (std::vector<std::vector<float>>{{0, 0, 10, 10}})) << "drawn from the viewport's corner";
    // The narrowed viewport is 640 − 600 = 40 wide and 480 − 400 = 80 high.
    EXPECT_EQ(DeviceViewports(), (std::vector<std::vector<uint32_t>>{{600, 400, 40, 80}, {0, 0, 640, 480}}))
        << "narrowed to the part inside the screen, then put back";
    EXPECT_EQ(handler->Viewport.width, 640);
}

TEST_F(GuiDrawTest, ColoursAreMultipliedDownTheTree)
{
    root->SetEnabledColorValue(0x80FFFF00);
    Container* panel = Add<Container>(root, "panel", Rect{0, 0, 100, 100});
    Block* leaf = Add(panel, "leaf", Rect{0, 0, 10, 10});
    panel->EnabledColor = 0xFF80FFFF;
    leaf->EnabledColor = 0xFF8040FF;
    // Called after the colour fields are set directly and before drawing.
    root->RefreshColors();
    root->DrawIfVisible();
    ASSERT_EQ(quads->GetRecording().size(), 1u);
    // The colours multiply byte by byte as fractions of 255: 0x80·1·1 = 0x80, then 1·0x80·0x80/255
    // ≈ 0x40, then 1·1·0x40 = 0x40, and 0 in the last byte.
    EXPECT_EQ(quads->GetRecording()[0].color, 0x80404000u);
}
