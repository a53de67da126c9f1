/*
 * Checks the 3D widget base and the model display built on it. A probe widget records the camera,
 * light, viewport and render states that are current while its content renders. The tests use it
 * to show that drawing swaps in the widget's own camera, light and viewport, with depth, lighting,
 * culling and opaque blending. They also show that every setting is put back afterwards, even when
 * the content throws. The model display tests use a fake model whose sphere of radius 10 drives
 * camera framing. They check turning by speed, autorotation under the mouse, held animation,
 * loading by name and ownership of handed models. The last tests go through Lua, the property
 * registers and the game's data.
 */
#include "core/LUA/LiveObjects.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "gui/GUI/AbstractWidget3D.h"
#include "gui/XUI/ModelDisplay.h"
#include "gui/values/ValuesFixture.h"
#include "math/CLN/Sphere.h"
#include "model/ModelManager.h"
#include "model/Model_ABC.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace
{
// What the widget's content saw of the display while it rendered.
struct Seen
{
    // The number of renders, carried from one Seen to the next by RenderContent.
    int renders = 0;
    SPM::Camera* camera = nullptr;
    DPY_Light* light = nullptr;
    GUI::Rect viewport;
    bool depthTest = false, depthWrite = false, lighting = false;
    // Stay at -1 until the first render records them.
    int32_t cull = -1;
    int32_t sourceBlend = -1, destinationBlend = -1;
};

class Probe3D : public GUI::AbstractWidget3D
{
public:
    void RenderContent() override
    {
        // Records everything before the optional throw, so a failing draw still leaves what it
        // saw.
        DPY_RenderTarget* target = DPY::CurrentRenderTarget;
        const DPY::Driver& driver = *DPY::Driver::InstancePointer();
        seen = Seen{seen.renders + 1,
                    target ? target->Camera() : nullptr,
                    target ? target->light : nullptr,
                    GUI::WindowHandler::InstancePointer()->Viewport,
                    driver.GetZEnable(),
                    driver.GetZWriteEnable(),
                    driver.GetLighting(),
                    driver.GetCullMode(),
                    driver.sourceBlend,
                    driver.destinationBlend};
        // Throws after recording, so a test can check that the widget restores state when its
        // content fails.
        if (fail)
            throw std::runtime_error("content failed");
    }

    Seen seen;
    bool fail = false;
};

// A model that answers a sphere of radius 10 about (1, 2, 3) and notes what is done to it.
class FakeModel : public MDL::Model_ABC
{
public:
    // deleted, if given, is set on destruction, so a test can see whether the display deleted a
    // model it was handed.
    explicit FakeModel(bool* deleted = nullptr) : deleted_(deleted) {}
    ~FakeModel() override
    {
        if (deleted_)
            *deleted_ = true;
    }
    void SetAnimation(const MDL::ClipDescriptor&) override {}
    void SetAnimationByName(const SYS::Symbol& name) override { animation = name.GetString(); }
    CLN::Volume_ABC* GetBoundingVolume() override { return &sphere; }
    void SetAnimationRatio(float) override {}
    void UpdateAnimation(float dt) override { advanced += dt; }
    void SetAnimationTime(float t) override { time = t; }
    void Render() override { ++renders; }
    void UpdateWorldMatrix() override { ++worldUpdates; }
    void SetMatrix(const SPM::Mtx4& m) override
    {
        matrix = m;
        ++placements;
    }
    const SPM::Mtx4& GetMatrix() const override { return matrix; }

    // Centre (1, 2, 3) and radius 10; the framing tests derive near, far and the eye position from
    // these.
    CLN::Sphere sphere{SPM::V3d(1.0f, 2.0f, 3.0f), 10.0f};
    std::string animation;
    float advanced = 0.0f;
    // Stays at -1 until SetAnimationTime is called, so a call with 0 shows.
    float time = -1.0f;
    int renders = 0;
    int worldUpdates = 0;
    int placements = 0;
    SPM::Mtx4 matrix = SPM::Mtx4::GetIdentity();

private:
    bool* deleted_;
};

// The yaw of a rotation about y, in [0, 360).
float Yaw(const SPM::Mtx4& m)
{
    // atan2 of the forward vector's x over its z gives the turn about y in degrees. Negative
    // results are shifted by 360, so -90 reads as 270.
    float degrees = std::atan2(m.rot.at.x, m.rot.at.z) * 180.0f / 3.14159265f;
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

class Widget3DTest : public ZephTest::ValuesTest
{
protected:
    // Before each test, a 640 by 480 target with its own colour, depth and camera, lit by the
    // fixture's light, is begun. Widgets draw into it, and the tests check that the widgets
    // restore it.
    void SetUp() override
    {
        ValuesTest::SetUp();
        target = std::make_unique<DPY_RenderTarget>(
            DPY_RenderTarget::kCreateColorSurface | DPY_RenderTarget::kCreateDepthSurface |
                DPY_RenderTarget::kCreateCamera | DPY_RenderTarget::kIgnoreWindowMessages,
            nullptr, 640, 480);
        target->light = &light;
        ASSERT_TRUE(target->Begin());
    }

    void TearDown() override
    {
        // Ends the target only if one is still current, then destroys it before the base fixture
        // tears down.
        if (DPY::CurrentRenderTarget)
            target->End();
        target.reset();
        ValuesTest::TearDown();
    }

    std::unique_ptr<DPY_RenderTarget> target;
    DPY_Light light;
};

TEST_F(Widget3DTest, TheDefaultsAndTheCameraSettings)
{
    // The defaults are near 10, far 250 and a 60-degree field of view stored as a 30-degree half
    // angle. The light angles are 126 and 236, the second also accepted in its -124 form.
    Probe3D widget;
    EXPECT_EQ(widget.Camera.Near, 10.0f);
    EXPECT_EQ(widget.Camera.Far, 250.0f);
    EXPECT_EQ(widget.GetCameraFov(), 60.0f);
    float x, y;
    widget.Light.GetAngles(x, y);
    EXPECT_NEAR(x, 126.0f, 1e-3f);
    EXPECT_NEAR(y, 236.0f - 360.0f * float(y < 0.0f), 1e-3f);
    widget.SetCameraFov(90.0f);
    EXPECT_EQ(widget.Camera.HalfFieldOfView, 45.0f);
    EXPECT_EQ(widget.GetCameraFov(), 90.0f);
    // With clip planes 1 and 100, depth scale and depth offset are both expected as 100 / 99, far
    // over the depth span of 99.
    widget.SetCameraClipPlanes(1.0f, 100.0f);
    EXPECT_FLOAT_EQ(widget.Camera.DepthScale, 100.0f / 99.0f);
    EXPECT_FLOAT_EQ(widget.Camera.DepthOffset, 100.0f / 99.0f);
}

TEST_F(Widget3DTest, AWidgetOutsideTheViewportTouchesNothing)
{
    // At x 700 the widget lies wholly right of the 640-wide viewport, so drawing renders nothing.
    // The target's camera, its light and the current target stay as they were.
    Probe3D* widget = Add(new Probe3D, GUI::Rect{700, 10, 64, 64});
    SPM::Camera* camera = target->Camera();
    widget->Draw();
    EXPECT_EQ(widget->seen.renders, 0);
    EXPECT_EQ(target->Camera(), camera);
    EXPECT_EQ(target->light, &light);
    EXPECT_EQ(DPY::CurrentRenderTarget, target.get());
}

TEST_F(Widget3DTest, TheContentRendersWithTheWidgetsSceneAndEverythingIsPutBack)
{
    // Sets the interface state the widget must restore: no depth test or depth write, no culling,
    // no lighting, and alpha blending.
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    driver.SetZEnable(false);
    driver.SetZWriteEnable(false);
    driver.SetCullMode(DPY::kCullNone);
    driver.SetLighting(false);
    const DPY::ScopedBlend interfaceBlend(DPY::kBlendSrcAlpha, DPY::kBlendInvSrcAlpha);
    // A clip origin of 100, 50 offsets the widget, so its viewport is 500 + 100, 20 + 50 = 600, 70
    // at its full 64 by 48.
    handler->ClipRect = GUI::Rect{100, 50, 0, 0};
    SPM::Camera* camera = target->Camera();

    // Partly outside the viewport: the whole rectangle is its viewport all the same.
    Probe3D* widget = Add(new Probe3D, GUI::Rect{500, 20, 64, 48});
    // The same checks run after a normal draw and after one whose content throws.
    for (bool fail : {false, true})
    {
        widget->fail = fail;
        if (fail)
            EXPECT_THROW(widget->Draw(), std::runtime_error);
        else
            widget->Draw();
        const Seen& seen = widget->seen;
        EXPECT_EQ(seen.camera, &widget->Camera) << fail;
        EXPECT_EQ(seen.light, &widget->Light) << fail;
        EXPECT_EQ(ZephTest::RectText(seen.viewport), "600,70,64,48") << fail;
        EXPECT_TRUE(seen.depthTest && seen.depthWrite && seen.lighting) << fail;
        EXPECT_EQ(seen.cull, DPY::kCullClockwise) << fail;
        EXPECT_EQ(seen.sourceBlend, DPY::kBlendOne) << fail << ": opaque";
        EXPECT_EQ(seen.destinationBlend, DPY::kBlendZero) << fail;

        // Afterwards the target's camera, its light, the current target, both viewports and the
        // render states are back to the values set above.
        EXPECT_EQ(target->Camera(), camera) << fail;
        EXPECT_EQ(target->light, &light) << fail;
        EXPECT_EQ(DPY::CurrentRenderTarget, target.get()) << fail;
        EXPECT_EQ(ZephTest::RectText(handler->Viewport), "0,0,640,480") << fail;
        EXPECT_EQ(ZephTest::RectText(driver.viewport), "0,0,640,480") << fail;
        EXPECT_FALSE(driver.GetZEnable() || driver.GetZWriteEnable() || driver.GetLighting()) << fail;
        EXPECT_EQ(driver.GetCullMode(), DPY::kCullNone) << fail;
        EXPECT_EQ(driver.sourceBlend, DPY::kBlendSrcAlpha) << fail;
    }
    // The widget's camera takes its width and aspect from the rectangle: 64 and 64 / 48.
    EXPECT_EQ(widget->Camera.Width, 64.0f);
    EXPECT_FLOAT_EQ(widget->Camera.Aspect, 64.0f / 48.0f);
}

TEST_F(Widget3DTest, WithoutLightBeforeTheRenderTargetIsLeftWithoutLight)
{
    // A target that has no light before drawing has none after it, even though the content
    // rendered.
    target->light = nullptr;
    Probe3D* widget = Add(new Probe3D, GUI::Rect{0, 0, 32, 32});
    widget->Draw();
    EXPECT_EQ(widget->seen.renders, 1);
    EXPECT_EQ(target->light, nullptr);
}

TEST_F(Widget3DTest, TheDisplayFramesTheBoundingSphere)
{
    XUI::ModelDisplay display;
    FakeModel model;
    display.SetModel(&model);
    // Half of the 60-degree field is 30°, so a radius of 10 fills the view at 10 / tan 30° ≈
    // 17.32. Near and far are that distance less and plus the radius.
    const float distance = 10.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(distance, 17.32f, 0.01f);
    EXPECT_NEAR(display.Camera.Near, distance - 10.0f, 1e-4f);
    EXPECT_NEAR(display.Camera.Far, distance + 10.0f, 1e-4f);
    // The world matrix is refreshed before it is read. The eye stands at the centre's x and y, the
    // distance back along z.
    display.Camera.Node.UpdateWorldMatrix();
    const SPM::V3d eye = display.Camera.Node.GetWorldMatrix().pos;
    EXPECT_NEAR(eye.x, 1.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 2.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 3.0f - distance, 1e-3f) << "looking along z at the centre";

    // Zoom 2 halves the distance to 8.66, so far is 18.66 and near, 8.66 - 10, is clamped up to 1.
    // Zoom 0 puts the eye at the radius, giving far 20 and near 0 clamped to 1.
    display.SetZoom(2.0f);
    EXPECT_NEAR(display.Camera.Far, distance / 2.0f + 10.0f, 1e-4f);
    EXPECT_EQ(display.Camera.Near, 1.0f) << "8.66 - 10 is below 1";
    display.SetZoom(0.0f);
    EXPECT_EQ(display.Camera.Near, 1.0f) << "a zero zoom frames at the radius";
    EXPECT_EQ(display.Camera.Far, 20.0f);
    display.RemoveModel();
}

TEST_F(Widget3DTest, TheModelTurnsByItsSpeedOrRestsWhileAutorotating)
{
    XUI::ModelDisplay display;
    FakeModel model;
    // With angle 30 and speed 0, one second advances the model's animation by 1 but leaves the yaw
    // at 30.
    display.SetAngle(30.0f);
    display.SetModel(&model);
    display.AnimateSelf(1.0f);
    EXPECT_NEAR(Yaw(model.matrix), 30.0f, 1e-3f) << "speed 0 does not turn";
    EXPECT_FLOAT_EQ(model.advanced, 1.0f);

    // At 90 degrees a second, 30 + 90 = 120. Three more seconds give 120 + 270 = 390, which wraps
    // to 30.
    display.SetSpeed(90.0f);
    display.AnimateSelf(1.0f);
    EXPECT_FLOAT_EQ(display.CurrentAngle, 120.0f) << "a quarter turn a second";
    display.AnimateSelf(3.0f);
    EXPECT_FLOAT_EQ(display.CurrentAngle, 30.0f) << "kept in [0, 360)";
    EXPECT_NEAR(Yaw(model.matrix), 30.0f, 1e-3f);

    // With autorotation on, the model turns only while Hovered; otherwise the angle rests at 30.
    display.SetAutorotate(true);
    display.AnimateSelf(1.0f);
    EXPECT_FLOAT_EQ(display.CurrentAngle, 30.0f) << "resting at the angle away from the mouse";
    display.Hovered = true;
    display.AnimateSelf(1.0f);
    EXPECT_FLOAT_EQ(display.CurrentAngle, 120.0f) << "turning under the mouse";

    display.SetAutorotate(false);
    // Counts SetMatrix calls around one second of turning at 0.05 degrees a second.
    display.SetSpeed(0.05f);
    const int placements = model.placements;
    display.UpdateRotation(1.0f);
    EXPECT_EQ(model.placements, placements) << "a turn under 0.1 degree leaves the matrix";

    // With model animation off, AnimateSelf sets the held time 0.25 instead of advancing the
    // model.
    display.SetAnimateModel(false);
    display.SetAnimationTime(0.25f);
    display.AnimateSelf(1.0f);
    EXPECT_FLOAT_EQ(model.time, 0.25f) << "a held animation";
    display.RemoveModel();
}

TEST_F(Widget3DTest, AutoRotateAnglesWrapIntoOneTurn)
{
    XUI::ModelDisplay display;
    // Angles wrap into one turn: -90 + 360 = 270, and 725 - 720 = 5.
    display.SetAutoRotateAngle(-90.0f);
    EXPECT_FLOAT_EQ(display.CurrentAngle, 270.0f);
    display.SetAutoRotateAngle(725.0f);
    EXPECT_FLOAT_EQ(display.CurrentAngle, 5.0f);
}

// Counts the models that reach it through its own SetModel.
class CountingDisplay : public XUI::ModelDisplay
{
public:
    // Counts every call, including the ones SetModelByName makes, before passing the model on.
    void SetModel(MDL::Model_ABC* model) override
    {
        ++models;
        ModelDisplay::SetModel(model);
    }
    int models = 0;
};

TEST_F(Widget3DTest, TheSameNameLoadsOnceAndAHandedModelStaysTheCallers)
{
    CountingDisplay display;
    // A name that loads nothing still reaches SetModel once, with a null model. Asking for the
    // same name again is skipped.
    display.SetModelByName("Nothing");
    display.SetModelByName("Nothing");
    EXPECT_EQ(display.models, 1) << "the name already shown";
    EXPECT_EQ(display.ModelName, "Nothing");
    EXPECT_EQ(display.Model, nullptr);

    // For a handed model, the display applies the pending animation Walk and time 0 and clears the
    // name. It does not delete the model when a loaded name replaces it or on RemoveModel, so the
    // test deletes it.
    bool deleted = false;
    auto* model = new FakeModel(&deleted);
    display.SetAnimation("Walk");
    display.SetModel(model);
    EXPECT_EQ(display.ModelName, "") << "a handed model empties the name";
    EXPECT_EQ(model->animation, "Walk");
    EXPECT_EQ(model->time, 0.0f);
    display.SetModelByName("Nothing");
    EXPECT_EQ(display.models, 3) << "loaded again after SetModel";
    EXPECT_FALSE(deleted) << "replacing a handed model leaves it";
    display.SetModel(model);
    display.RemoveModel();
    EXPECT_FALSE(deleted);
    delete model;
}

TEST_F(Widget3DTest, LuaHandsOverOnlyModelsTheRegistryKnows)
{
    // The viewer is published to Lua. known is registered as a live model and foreign is not; both
    // are set as light-userdata globals.
    XUI::ModelViewer* viewer = Add(new XUI::ModelViewer, GUI::Rect{0, 0, 64, 64});
    FakeModel known, foreign;
    LUA::LiveObjects::Add(&known, LUA::TypeTagOf<MDL::Model_ABC>());
    Publish(viewer, "viewer");
    lua->GetGlobals().SetLightUserData("known", &known);
    lua->GetGlobals().SetLightUserData("foreign", &foreign);
    // An unregistered pointer, a table and a number are each ignored without a Lua error, leaving
    // no model.
    EXPECT_EQ(Run("viewer:SetModel(foreign) viewer:SetModel({}) viewer:SetModel(3)"), "");
    EXPECT_EQ(viewer->Model, nullptr);
    EXPECT_EQ(Run("viewer:SetModel(known) viewer:SetCameraFov(90) assert(viewer:GetCameraFov() == 90)\n"
                  "viewer:SetIsRenderingSkeleton(true) assert(viewer:IsRenderingSkeleton())\n"
                  "viewer:SetAutoRotateAngle(-90) assert(viewer:GetAutoRotateAngle() == 270)\n"
                  "viewer:SetCameraParameters({0, 0, 0}, 5, 10)"),
              "");
    EXPECT_EQ(viewer->Model, &known);
    // A position that is not a table and an animation that is not a string raise errors.
    EXPECT_NE(Run("viewer:SetCameraParameters(1, 5, 10)"), "");
    EXPECT_NE(Run("viewer:SetAnimation(1)"), "");
    viewer->Draw();
    EXPECT_EQ(known.renders, 1);
    EXPECT_EQ(known.worldUpdates, 1) << "the viewer refreshes the world matrix after rendering";
    // The model and its registry entry are removed before known goes out of scope.
    viewer->RemoveModel();
    LUA::LiveObjects::Remove(&known);
}

TEST_F(Widget3DTest, PropertiesReachBothLevels)
{
    GUI::WindowHandler& gui = *handler;
    // Registering the viewer factory also registers ModelDisplay, so properties of both levels
    // apply to one ModelViewer. fast and speed are set as given, and the angle is kept raw at 725.
    XUI::RegisterModelViewerFactory(gui);
    ASSERT_EQ(gui.WidgetFactories.count("ModelDisplay"), 1u);
    GUI::Widget* widget = Create("<ui version='5.0'><widget class='ModelViewer' name='view'>"
                                 "<property name='fast'><double>180</double></property>"
                                 "<property name='speed'><double>45</double></property>"
                                 "<property name='angle'><double>725</double></property>"
                                 "<property name='zoom'><double>2</double></property>"
                                 "<property name='animation'><string>Walk</string></property>"
                                 "<property name='texturePath'><string>Textures</string></property>"
                                 "</widget></ui>",
                                 "view");
    auto* viewer = dynamic_cast<XUI::ModelViewer*>(widget);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->FastSpeed, 180.0f);
    EXPECT_EQ(viewer->Speed, 45.0f);
    EXPECT_EQ(viewer->Angle, 725.0f);
    EXPECT_EQ(viewer->Zoom, 2.0f);
    EXPECT_EQ(viewer->AnimationName, "Walk");
    EXPECT_EQ(viewer->TexturePath, "Textures");
    // Written goes through each level's own register: fast through the display's and animation
    // through the viewer's.
    EXPECT_EQ(Written(XUI::ModelDisplayFactory::Instance(), viewer, "fast"), "double:180");
    EXPECT_EQ(Written(XUI::ModelViewerFactory::Instance(), viewer, "animation"), "string:Walk");
    delete widget;
}

// The sample character, loaded by name from the game's data.
TEST(ModelDisplayDataTest, TheSampleHeroLoadsByNameAndIsTheDisplays)
{
    // Switches to the data directory so the Models indexer resolves, and restores the previous
    // directory at the end.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(ZEPH_DATA);
    MDL::ModelManager& models = MDL::ModelManager::Instance();
    models.AddIndexer("Models");
    {
        XUI::ModelDisplay display;
        display.SetAnimation("Walk");
        display.SetModelByName("Hero");
        ASSERT_NE(display.Model, nullptr);
        // A model loaded by name belongs to the display, unlike a handed one.
        EXPECT_TRUE(display.OwnsModel);
        EXPECT_EQ(display.ModelName, "Hero");
        const CLN::Volume_ABC* volume = display.Model->GetBoundingVolume();
        ASSERT_NE(volume, nullptr) << "the hero is framed by its bounding sphere";
        const CLN::Sphere& sphere = volume->GetBoundingSphere();
        // The same framing as with the fake sphere: far is radius / tan 30° plus the radius.
        const float distance = sphere.Radius / std::tan(30.0f * 3.14159265f / 180.0f);
        EXPECT_NEAR(display.Camera.Far, distance + sphere.Radius, 1e-3f);
        // Half a second of animation brings AnimationTime to 0.5.
        display.AnimateSelf(0.5f);
        EXPECT_FLOAT_EQ(display.AnimationTime, 0.5f);
    }
    MDL::ModelManager::Release();
    std::filesystem::current_path(saved);
}
} // namespace
