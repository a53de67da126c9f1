#pragma once

#include "display/Light.h"
#include "gui/GUI/Widget.h"
#include "gui/GUI/XMLRegister.h"
#include "math/SPM/Camera.h"
#include "math/SPM/V3d.h"

namespace GUI
{
// A widget showing 3D content in its rectangle between 2D widgets, with its own camera and
// directional light. Drawing interrupts the 2D pass: the quads queued so far are drawn, the scene
// restarts on the current render target with the widget's camera, light and viewport over a
// cleared depth, the derived class renders, and the render target, its camera and light, the
// viewport and the display states are put back, so the 2D drawn after it lies over it.
class AbstractWidget3D : public Widget
{
public:
    // Camera: perspective, clip distances 10 and 250, field of view 60 degrees. Light: white,
    // directional at 126 and 236 degrees.
    AbstractWidget3D();

    std::vector<Widget*>* GetChildren() override { return nullptr; }
    void Draw() override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    // With the widget's camera, light and viewport in force.
    virtual void RenderContent() = 0;

    // The camera orbits the target at that distance, pitched about x by the angle in degrees.
    void SetCameraParameters(const SPM::V3d& target, float distance, float pitch);
    // Unchecked; the projection's depth coefficients follow.
    void SetCameraClipPlanes(float nearPlane, float farPlane);
    // The full angle in degrees; the camera keeps half of it.
    void SetCameraFov(float degrees);
    float GetCameraFov() const;

    SPM::Camera Camera;
    DPY_Light Light;
};

// "$$$$Widget3D": the register the 3D widgets chain to, with no property and no factory of its own.
using Widget3DRegister = XMLRegister<AbstractWidget3D, XMLRegister<Widget>>;
template <> Widget3DRegister& Widget3DRegister::Instance();
} // namespace GUI
