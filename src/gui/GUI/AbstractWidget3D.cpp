/*
 * Implements the base of widgets that draw 3D content inside their rectangle during the interface
 * pass. Draw flushes the pending 2D quads, then points the render target at the widget's own
 * camera and light. It clears only depth, sets the viewport to the widget's screen rectangle and
 * the 3D states, and calls RenderContent. Scoped objects restore the blend, then the states, then
 * the scene in reverse order when Draw's scope ends. The camera is placed through setters that Lua
 * can reach, and the size is fixed rather than taken from content.
 */
#include "gui/GUI/AbstractWidget3D.h"

#include "core/LUA/Binding.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/gpu/Types.h"

#include <lua.hpp>

namespace GUI
{
namespace
{
// Angles passed to SetDirectional for the default white light.
constexpr float kLightAngleX = 126.0f;
constexpr float kLightAngleY = 236.0f;
// The name under which the register below is created.
const char kWidget3DClass[] = "$$$$Widget3D";

// Entries 1, 2 and 3 of the table at index; an entry that is no number reads as 0.
SPM::V3d VectorArgument(lua_State* state, int index)
{
    float xyz[3];
    for (int i = 0; i < 3; ++i)
    {
        // lua_rawgeti bypasses metamethods; lua_tonumber gives 0 for a non-number; each value is
        // popped to keep the stack balanced.
        lua_rawgeti(state, index, i + 1);
        xyz[i] = float(lua_tonumber(state, -1));
        lua_pop(state, 1);
    }
    return SPM::V3d(xyz[0], xyz[1], xyz[2]);
}

// Puts the render target back on its own camera and light, and the GUI back on its viewport,
// however the content's rendering ends.
class SceneRestore
{
public:
    // Captures the camera, light and viewport before Draw changes them.
    SceneRestore(DPY_RenderTarget& target, WindowHandler& handler)
        : target_(target), handler_(handler), camera_(target.Camera()), light_(target.light),
          viewport_(handler.Viewport)
    {
    }
    ~SceneRestore()
    {
        // The viewport goes back before the scene, so the next GUI drawing uses it.
        handler_.Viewport = viewport_;
        handler_.ApplyViewport(viewport_);
        target_.End();
        // The camera changes between End and Begin, as in Draw.
        target_.SetCamera(camera_);
        target_.Begin();
        // Never left pointing at the widget's light, which may go before the render target.
        target_.light = light_;
        if (light_)
            light_->ApplyShaderConstants(*target_.Api());
    }
    SceneRestore(const SceneRestore&) = delete;
    SceneRestore& operator=(const SceneRestore&) = delete;

private:
    DPY_RenderTarget& target_;
    WindowHandler& handler_;
    SPM::Camera* camera_;
    DPY_Light* light_;
    GUI::Rect viewport_;
};

// Depth test, depth write, cull mode and lighting set for 3D, each put back as it was.
class Scoped3DStates
{
public:
    explicit Scoped3DStates(DPY::Driver& driver)
        : driver_(driver), depthTest_(driver.GetZEnable()), depthWrite_(driver.GetZWriteEnable()),
          cull_(driver.GetCullMode()), lighting_(driver.GetLighting())
    {
        // The previous values are taken in the initialiser list before being overwritten here.
        driver.SetZEnable(true);
        driver.SetZWriteEnable(true);
        driver.SetCullMode(DPY::kCullClockwise);
        driver.SetLighting(true);
    }
    ~Scoped3DStates()
    {
        driver_.SetLighting(lighting_);
        // The cull mode goes back through DPY::RestoreCullMode, not through driver_.
        DPY::RestoreCullMode(cull_);
        driver_.SetZWriteEnable(depthWrite_);
        driver_.SetZEnable(depthTest_);
    }
    Scoped3DStates(const Scoped3DStates&) = delete;
    Scoped3DStates& operator=(const Scoped3DStates&) = delete;

private:
    DPY::Driver& driver_;
    bool depthTest_;
    bool depthWrite_;
    int32_t cull_;
    bool lighting_;
};
} // namespace

AbstractWidget3D::AbstractWidget3D()
{
    Light.SetDirectional(DPY::Color(1.0f, 1.0f, 1.0f, 1.0f), kLightAngleX, kLightAngleY);
}

void AbstractWidget3D::Draw()
{
    DPY_RenderTarget* target = DPY::CurrentRenderTarget;
    WindowHandler* handler = WindowHandler::InstancePointer();
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    // Any missing singleton skips the drawing.
    if (!target || !handler || !driver)
        return;
    // The 2D drawn so far lies under the 3D content.
    if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->Flush();
    const GUI::Rect& r = GetRect();
    // The widget's rectangle lies relative to ClipRect; this turns it into screen coordinates.
    const GUI::Rect screen{handler->ClipRect.x + r.x, handler->ClipRect.y + r.y, r.width, r.height};
    const GUI::Rect visible = GUI::Rect::Intersect(screen, handler->Viewport);
    // A widget wholly outside the viewport returns before anything changes.
    if (visible.width == 0 || visible.height == 0)
        return;
    // The aspect comes from the full rectangle.
    Camera.SetViewportSize(r.width, r.height);

    // Declared before any change, so its destructor runs last: after the blend and the 3D states
    // are restored, and also when RenderContent throws.
    const SceneRestore restore(*target, *handler);
    target->End();
    target->SetCamera(&Camera);
    // The colour drawn so far stays.
    target->Clear(GPU::CLEAR_ZBUFFER);
    target->Begin();
    Light.ApplyShaderConstants(*target->Api());
    target->light = &Light;
    // The whole rectangle, not its visible part: the content is not squeezed.
    handler->Viewport = screen;
    handler->ApplyViewport(screen);
    const Scoped3DStates states(*driver);
    // Opaque: the interface pass blends by alpha, which 3D content does not carry.
    const DPY::ScopedBlend opaque(DPY::kBlendOne, DPY::kBlendZero);
    RenderContent();
}

void AbstractWidget3D::UpdateWidth()
{
    // The width is the smaller of the minimum and maximum width, whatever the content.
    Rect.width = int32_t(std::min(MinWidth, MaxWidth));
}

void AbstractWidget3D::UpdateHeight()
{
    Rect.height = int32_t(std::min(MinHeight, MaxHeight));
}

// Orbits the target at distance and pitch with yaw 0.
void AbstractWidget3D::SetCameraParameters(const SPM::V3d& target, float distance, float pitch)
{
    SPM::Mtx4 placement;
    placement.SetOrbit(target, pitch, 0.0f, distance);
    Camera.Node.SetLocalMatrix(placement);
}

void AbstractWidget3D::SetCameraClipPlanes(float nearPlane, float farPlane)
{
    Camera.Near = nearPlane;
    Camera.Far = farPlane;
    // The planes must differ. For near 1 and far 101, scale = 101 / 100 = 1.01 and offset = 1 ×
    // 101 / 100 = 1.01.
    Camera.DepthScale = farPlane / (farPlane - nearPlane);
    Camera.DepthOffset = nearPlane * farPlane / (farPlane - nearPlane);
}

void AbstractWidget3D::SetCameraFov(float degrees)
{
    // Stored as half: 60 degrees is kept as 30, and GetCameraFov returns 60.
    Camera.HalfFieldOfView = degrees * 0.5f;
}

float AbstractWidget3D::GetCameraFov() const
{
    return Camera.HalfFieldOfView * 2.0f;
}

void AbstractWidget3D::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    LUA::RegisterObjectFunction<AbstractWidget3D>(table, "SetCameraParameters",
                                                  [](AbstractWidget3D& self, lua_State* state)
                                                  {
                                                      // luaL_argerror raises a Lua error and does not
                                                      // return, so a non-table never reaches
                                                      // VectorArgument.
                                                      if (lua_type(state, 2) != LUA_TTABLE)
                                                          luaL_argerror(state, 2, "bad argument");
                                                      const float distance = LUA::GetCheckedArgument<float>(state, 3);
                                                      const float pitch = LUA::GetCheckedArgument<float>(state, 4);
                                                      self.SetCameraParameters(VectorArgument(state, 2), distance,
                                                                               pitch);
                                                      return 0;
                                                  });
    LUA::RegisterMethod<AbstractWidget3D>(table, "SetCameraClipPlanes", &AbstractWidget3D::SetCameraClipPlanes);
    LUA::RegisterMethod<AbstractWidget3D>(table, "SetCameraFov", &AbstractWidget3D::SetCameraFov);
    LUA::RegisterMethod<AbstractWidget3D>(table, "GetCameraFov", &AbstractWidget3D::GetCameraFov);
}

template <> Widget3DRegister& Widget3DRegister::Instance()
{
    // Registers no properties; built once and never freed.
    static Widget3DRegister* instance = new Widget3DRegister(kWidget3DClass);
    return *instance;
}
} // namespace GUI
