#pragma once

#include "gui/GUI/AbstractWidget3D.h"
#include "math/SPM/Mtx4.h"

#include <string>

namespace MDL
{
class Model_ABC;
}

namespace GUI
{
class WindowHandler;
}

namespace XUI
{
// One animated model in the interface (a character preview in a menu): loaded by name or handed
// over, turned about the vertical axis (held at an angle or spinning), its animation playing or
// held, and framed by a camera orbiting its bounding sphere at the distance where the sphere
// fills the field of view, divided by the zoom.
class ModelDisplay : public GUI::AbstractWidget3D
{
public:
    ~ModelDisplay() override;

    // Turns and animates the model once a frame.
    void AnimateSelf(float seconds) override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    void RenderContent() override;
    // The caller keeps the model; null leaves the display empty.
    virtual void SetModel(MDL::Model_ABC* model);
    virtual void RemoveModel();
    // The display's own model; nothing for the name already shown. The texture path's folder is
    // searched for its textures while it loads.
    virtual void SetModelByName(const std::string& name);

    void SetAnimation(const std::string& name);
    // The model plays the animation of that name.
    void ApplyAnimation();
    void SetAngle(float degrees);
    // The current angle, in [0, 360); the model turns to it at its next turn.
    void SetAutoRotateAngle(float degrees);
    void SetAutorotate(bool autorotate);
    void SetPitch(float degrees);
    void SetZoom(float zoom);
    void SetSpeed(float degreesPerSecond) { Speed = degreesPerSecond; }
    void SetFastSpeed(float degreesPerSecond) { FastSpeed = degreesPerSecond; }
    void SetAnimateModel(bool animate) { AnimateModel = animate; }
    void SetAnimationTime(float seconds) { AnimationTime = seconds; }
    // The camera orbits the model's bounding sphere so that it fills the field of view.
    void UpdateCameraFromModel();
    // Spins by the speed, or rests at the angle while autorotating away from the mouse.
    void UpdateRotation(float seconds);

    MDL::Model_ABC* Model = nullptr;
    std::string ModelName;
    std::string TexturePath;
    std::string AnimationName;
    // Degrees a second.
    float Speed = 0.0f;
    float FastSpeed = 0.0f;
    // Turning uses FastSpeed.
    bool RotateFast = false;
    float Angle = 0.0f;
    float Pitch = 0.0f;
    float Zoom = 1.0f;
    float CurrentAngle = 0.0f;
    float AnimationTime = 0.0f;
    // Rotation about y by CurrentAngle.
    SPM::Mtx4 Transform = SPM::Mtx4::GetIdentity();
    // Rests at Angle, and spins only while the mouse is over the widget.
    bool Autorotate = false;
    // True exactly for a model the display loaded itself.
    bool OwnsModel = false;
    bool AnimateModel = true;
};

// A model display that refreshes its model's world matrix after rendering when asked to.
class ModelViewer : public ModelDisplay
{
public:
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    void RenderContent() override;

    bool IsRenderingSkeleton() const { return RenderingSkeleton; }
    void SetIsRenderingSkeleton(bool rendering) { RenderingSkeleton = rendering; }

    bool RenderingSkeleton = false;
};

using ModelDisplayFactory = GUI::XMLFactory<ModelDisplay, GUI::Widget3DRegister>;
using ModelViewerFactory = GUI::XMLFactory<ModelViewer, ModelDisplayFactory>;

// Each makes its factory once and enters it under its ".ui" class name, "ModelDisplay" and
// "ModelViewer"; the viewer's makes the display's first.
void RegisterModelDisplayFactory(GUI::WindowHandler& handler);
void RegisterModelViewerFactory(GUI::WindowHandler& handler);
} // namespace XUI

namespace GUI
{
template <> XUI::ModelDisplayFactory& XUI::ModelDisplayFactory::Instance();
template <> XUI::ModelViewerFactory& XUI::ModelViewerFactory::Instance();
} // namespace GUI
