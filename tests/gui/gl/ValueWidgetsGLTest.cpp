#include "display/gl/GLDisplayFixture.h"
#include "gui/GUI/AbstractWidget3D.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Graph.h"
#include "gui/GUI/ScrollArea.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/XUI/ModelDisplay.h"
#include "gui/gl/PictureCheck.h"
#include "model/Model_ABC.h"

#include <functional>

namespace
{
constexpr uint32_t kTargetWidth = 128;
constexpr uint32_t kTargetHeight = 64;
using ZephTest::kBlack;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kEither = ZephTest::kAnyPixel;

using Picture = std::function<uint32_t(uint32_t x, uint32_t y)>;

bool Inside(uint32_t x, uint32_t y, int left, int top, int right, int bottom)
{
    return int(x) >= left && int(x) < right && int(y) >= top && int(y) < bottom;
}

bool OnEdge(uint32_t x, uint32_t y, int left, int top, int right, int bottom)
{
    return Inside(x, y, left - 1, top - 1, right + 1, bottom + 1) &&
           !Inside(x, y, left + 1, top + 1, right - 1, bottom - 1);
}

// One quad of a single colour, 200 wide, 50 in front of the camera: it fills any view of 60 degrees.
class WallModel : public MDL::Model_ABC
{
public:
    void SetAnimation(const MDL::ClipDescriptor&) override {}
    void SetAnimationByName(const SYS::Symbol&) override {}
    CLN::Volume_ABC* GetBoundingVolume() override { return nullptr; }
    void SetAnimationRatio(float) override {}
    void UpdateAnimation(float) override {}
    void SetAnimationTime(float) override {}
    void UpdateWorldMatrix() override {}
    void SetMatrix(const SPM::Mtx4&) override {}
    const SPM::Mtx4& GetMatrix() const override { return SPM::Mtx4::GetIdentity(); }
    void Render() override
    {
        struct Vertex
        {
            float x, y, z;
            uint32_t color;
        };
        const Vertex quad[4] = {
            {-100, 100, 50, kGreen}, {100, 100, 50, kGreen}, {-100, -100, 50, kGreen}, {100, -100, 50, kGreen}};
        DPY::Driver& driver = *DPY::Driver::InstancePointer();
        driver.SetLighting(false);
        driver.SetCullMode(DPY::kCullNone);
        driver.SetTransform(GPU::TS_WORLD, SPM::Mtx4::GetIdentity());
        GPU::Device& device = *DPY_Api::InstancePointer()->Device();
        device.SetTexture(0, nullptr);
        device.SetTextureStageState(0, GPU::TSS_COLOROP, GPU::TOP_SELECTARG1);
        device.SetTextureStageState(0, GPU::TSS_COLORARG1, GPU::TA_DIFFUSE);
        device.SetTextureStageState(0, GPU::TSS_ALPHAOP, GPU::TOP_SELECTARG1);
        device.SetTextureStageState(0, GPU::TSS_ALPHAARG1, GPU::TA_DIFFUSE);
        device.SetFVF(GPU::FVF_XYZ | GPU::FVF_DIFFUSE);
        device.DrawPrimitiveUP(GPU::PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    }
};

// A red band at its top (20 high) and a blue one from y 40 to 60, across its width.
class Bands : public GUI::Widget
{
public:
    Bands() { SetEnabledColorValue(0xFFFFFFFF); }
    std::vector<Widget*>* GetChildren() override { return nullptr; }
    void Draw() override
    {
        GUI::DrawFilled(GUI::Rect{Rect.x, Rect.y, Rect.width, 20}, kRed);
        GUI::DrawFilled(GUI::Rect{Rect.x, Rect.y + 40, Rect.width, 20}, kBlue);
    }
    void UpdateWidth() override {}
    void UpdateHeight() override {}
};

// Value and 3D widgets on the GL device against pictures the tests work out.
class ValueWidgetsGLTest : public GLDisplayFixture
{
protected:
    void SetUp() override
    {
        ZephTest::FileTest::SetUp();
        StartDrawing(kTargetWidth, kTargetHeight);
        ASSERT_FALSE(HasFatalFailure());
        handler = &GUI::WindowHandler::Instance();
        handler->Viewport = GUI::Rect{0, 0, int32_t(kTargetWidth), int32_t(kTargetHeight)};
        handler->ClipRect = handler->Viewport;
        root = new GUI::Container;
    }

    void TearDown() override
    {
        delete root;
        while (GUI::WindowHandler::InstancePointer())
            GUI::WindowHandler::Release();
        GLDisplayFixture::TearDown();
    }

    template <class W> W* Add(W* widget, GUI::Rect rect)
    {
        widget->Rect = rect;
        root->AddChild(unsigned(root->Children.size()), widget);
        return widget;
    }

    static void ExpectPicture(const DPY::Image& frame, const Picture& expected)
    {
        ZephTest::ExpectPicture(frame, kTargetWidth, kTargetHeight, expected);
    }

    GUI::WindowHandler* handler = nullptr;
    GUI::Container* root = nullptr;
};
} // namespace

TEST_F(ValueWidgetsGLTest, AModelLiesOverTheQuadsBeforeItAndUnderThoseAfterIt)
{
    WallModel wall;
    auto* display = Add(new XUI::ModelDisplay, GUI::Rect{32, 0, 64, 64});
    display->SetModel(&wall);
    const DPY::Image frame = Frame(
        [&]
        {
            GUI::DrawFilled(GUI::Rect{0, 0, 128, 64}, kRed);
            display->Draw();
            GUI::DrawFilled(GUI::Rect{80, 16, 40, 32}, kBlue);
        });
    ExpectPicture(frame,
                  [](uint32_t x, uint32_t y)
                  {
                      if (OnEdge(x, y, 80, 16, 120, 48) || OnEdge(x, y, 32, -1, 96, 65))
                          return kEither;
                      if (Inside(x, y, 80, 16, 120, 48))
                          return kBlue;
                      return Inside(x, y, 32, 0, 96, 64) ? kGreen : kRed;
                  });
    display->RemoveModel();
}

TEST_F(ValueWidgetsGLTest, AConcaveFillCoversThePixelCentresInsideIt)
{
    // An L of 33 x 33 graph units on a 33 x 33 widget: one unit a pixel, y upward, every corner
    // on a half pixel so that no pixel centre lies on an edge.
    auto* graph = Add(new GUI::GraphLayer, GUI::Rect{40, 10, 33, 33});
    graph->SetEnabledColorValue(kGreen);
    graph->SetThickness(0);
    graph->SetFilled(true);
    graph->AddStore(0.0f, 0.0f, 32.0f, 32.0f);
    const SPM::V2d corners[] = {{2.5f, 2.5f},   {30.5f, 2.5f},  {30.5f, 10.5f},
                                {10.5f, 10.5f}, {10.5f, 29.5f}, {2.5f, 29.5f}};
    for (const SPM::V2d& corner : corners)
        graph->AddPoint(corner.x, corner.y);
    const DPY::Image frame = Frame([&] { graph->Draw(); });
    // Scan conversion by hand: pixel centres sit on whole coordinates; the widget's bottom row is
    // 42 and graph y grows upward.
    ExpectPicture(frame,
                  [](uint32_t x, uint32_t y)
                  {
                      const float gx = float(x) - 40.0f, gy = 42.0f - float(y);
                      const bool foot = gx > 2.5f && gx < 30.5f && gy > 2.5f && gy < 10.5f;
                      const bool stem = gx > 2.5f && gx < 10.5f && gy > 2.5f && gy < 29.5f;
                      return foot || stem ? kGreen : kBlack;
                  });
}

TEST_F(ValueWidgetsGLTest, ScrolledContentIsCutByTheAreasViewport)
{
    // 60 x 30 at (20, 10), showing its content from y = 30 on.
    auto* area = Add(new GUI::ScrollArea, GUI::Rect{20, 10, 60, 30});
    auto* bands = new Bands;
    bands->Rect = GUI::Rect{0, 0, 120, 120};
    area->AddChild(0, bands);
    area->OffsetY = 30;
    const DPY::Image frame = Frame([&] { root->Draw(); });
    // The blue band (content y 40 to 60) shows from the area's y 10 down to its bottom; the red
    // one and everything beside the area is cut.
    ExpectPicture(frame,
                  [](uint32_t x, uint32_t y)
                  {
                      if (OnEdge(x, y, 20, 20, 80, 40))
                          return kEither;
                      return Inside(x, y, 20, 20, 80, 40) ? kBlue : kBlack;
                  });
}
