/*
 * Shows one 3D model inside a widget. ModelDisplay holds the model, whether it owns it, the rest
 * angle, pitch, zoom and animation state, and each change that affects framing recomputes the
 * camera from the model's bounding sphere. Each frame, AnimateSelf turns the model and then
 * advances or freezes its animation, and RenderContent draws it; ModelViewer adds an optional
 * world-matrix update after drawing. Properties come from ".ui" files through two factories that
 * share one property set, and scripts reach the same setters through the registered Lua methods.
 */
#include "gui/XUI/ModelDisplay.h"

#include "core/LUA/Binding.h"
#include "core/LUA/LiveObjects.h"
#include "core/SYS/Paths.h"
#include "display/TextureHandler.h"
#include "gui/GUI/WidgetProperties.h"
#include "gui/GUI/WindowHandler.h"
#include "math/CLN/Sphere.h"
#include "model/Model.h"
#include "model/ModelManager.h"
#include "model/Model_ABC.h"

#include <cmath>
#include <lua.hpp>

namespace XUI
{
namespace
{
// Turns HalfFieldOfView, kept in degrees, into the radians tan expects.
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// A turn smaller than this leaves the model's matrix as it was.
constexpr float kSmallestTurn = 0.1f;
// A zoom or field of view this small frames at the radius instead of dividing by it.
constexpr float kSmallestFactor = 0.001f;
const char kModelDisplayClass[] = "ModelDisplay";
const char kModelViewerClass[] = "ModelViewer";

// In [0, 360).
float WrapDegrees(float degrees)
{
    // fmod keeps the dividend's sign: -30 gives -30, which is lifted to 330. The last test maps a
    // tiny negative, whose sum rounds to exactly 360, to 0.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped < 360.0f ? wrapped : 0.0f;
}

// A native model a script hands over: only a light user datum the registry knows as a model.
MDL::Model_ABC* ModelArgument(lua_State* state, int index)
{
    // Only a light user datum that LiveObjects knows as a live model is accepted; full userdata,
    // numbers and unregistered pointers give null.
    if (lua_type(state, index) != LUA_TLIGHTUSERDATA)
        return nullptr;
    void* object = lua_touserdata(state, index);
    return LUA::LiveObjects::Contains(object, LUA::TypeTagOf<MDL::Model_ABC>()) ? static_cast<MDL::Model_ABC*>(object)
                                                                                : nullptr;
}

// The properties both levels register.
template <class Level> void RegisterSharedProperties(Level& level)
{
    using GUI::Vocabulary;
    // With Target ModelDisplay, both factories can use these readers and writers, since the
    // property converts its ModelDisplay or ModelViewer target to ModelDisplay.
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kAngleProperty],
                                                  &GUI::ReadFloatProperty<&ModelDisplay::SetAngle>,
                                                  &GUI::WriteFloatProperty<&ModelDisplay::Angle>);
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kAnimationProperty],
                                                  &GUI::ReadStringProperty<&ModelDisplay::SetAnimation>,
                                                  &GUI::WriteStringProperty<&ModelDisplay::AnimationName>);
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kAutorotateProperty],
                                                  &GUI::ReadBoolProperty<&ModelDisplay::SetAutorotate>,
                                                  &GUI::WriteBoolProperty<&ModelDisplay::Autorotate>);
    // Reading goes through SetModelByName, which loads the model by name; writing saves ModelName.
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kModelProperty],
                                                  &GUI::ReadStringProperty<&ModelDisplay::SetModelByName>,
                                                  &GUI::WriteStringProperty<&ModelDisplay::ModelName>);
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kPitchProperty],
                                                  &GUI::ReadFloatProperty<&ModelDisplay::SetPitch>,
                                                  &GUI::WriteFloatProperty<&ModelDisplay::Pitch>);
    // Speed is read straight into the field with no setter; UpdateRotation reads it each frame, so
    // the new value takes effect on the next AnimateSelf.
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kSpeedProperty],
                                                  &GUI::ReadFloatProperty<&ModelDisplay::Speed>,
                                                  &GUI::WriteFloatProperty<&ModelDisplay::Speed>);
    level.template RegisterProperty<ModelDisplay>(Vocabulary[GUI::kZoomProperty],
                                                  &GUI::ReadFloatProperty<&ModelDisplay::SetZoom>,
                                                  &GUI::WriteFloatProperty<&ModelDisplay::Zoom>);
}
} // namespace

ModelDisplay::~ModelDisplay()
{
    // Only a model loaded by name is owned; one handed in through SetModel stays with whoever gave
    // it.
    if (OwnsModel)
        delete Model;
    Model = nullptr;
}

void ModelDisplay::SetModel(MDL::Model_ABC* model)
{
    // The same pointer passed again is not deleted. OwnsModel is cleared for any model passed in;
    // SetModelByName sets it again after this call for the models it creates.
    if (OwnsModel && Model != model)
        delete Model;
    Model = model;
    OwnsModel = false;
    if (!model)
        return;
    // The current animation name goes onto the new model, its time restarts at zero, and it is
    // turned to the rest Angle before the camera is framed on it.
    ApplyAnimation();
    AnimationTime = 0.0f;
    model->SetAnimationTime(0.0f);
    CurrentAngle = Angle;
    Transform.rot.SetRotationY(CurrentAngle);
    model->SetMatrix(Transform);
    UpdateCameraFromModel();
    // Cleared so a later SetModelByName with the old name loads again instead of returning early.
    ModelName.clear();
}

void ModelDisplay::RemoveModel()
{
    if (OwnsModel)
        delete Model;
    OwnsModel = false;
    Model = nullptr;
    ModelName.clear();
}

void ModelDisplay::SetModelByName(const std::string& name)
{
    // A repeated name returns early, so reading the same property twice does not reload the model.
    if (name == ModelName)
        return;
    // The texture folder is one the document names: it stays inside the data and home folders.
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    std::string folder;
    // The folder joins the texture search only while the model is created, and is removed right
    // after.
    const bool searched = textures && SYS::ResolveDataPath(ResolvePath(TexturePath), folder);
    if (searched)
        textures->AddDirectory(folder);
    MDL::ModelManager* models = MDL::ModelManager::InstancePointer();
    // A missing model manager or a failed load gives null, and SetModel then drops the old model.
    // ModelName is still set below, so the same name is not retried until it changes.
    SetModel(models ? models->CreateModel(name, false) : nullptr);
    ModelName = name;
    // Ownership is claimed only for a model that was actually created.
    OwnsModel = Model != nullptr;
    if (searched)
        textures->RemoveDirectoryNormalized(folder);
}

void ModelDisplay::SetAnimation(const std::string& name)
{
    if (name == AnimationName)
        return;
    AnimationName = name;
    ApplyAnimation();
}

void ModelDisplay::ApplyAnimation()
{
    // An empty name keeps whatever animation the model already plays.
    if (Model && !AnimationName.empty())
        Model->SetAnimationByName(SYS::Symbol(AnimationName));
}

void ModelDisplay::SetAngle(float degrees)
{
    // Sets the rest angle and the current angle and turns the model at once; the camera is not
    // reframed.
    Angle = CurrentAngle = degrees;
    Transform.rot.SetRotationY(degrees);
    if (Model)
        Model->SetMatrix(Transform);
}

void ModelDisplay::SetAutoRotateAngle(float degrees)
{
    // Only the current angle changes, wrapped into [0, 360), so 370 gives 10. The transform is
    // left as it is, and the camera is reframed.
    CurrentAngle = WrapDegrees(degrees);
    UpdateCameraFromModel();
}

void ModelDisplay::SetAutorotate(bool autorotate)
{
    Autorotate = autorotate;
    // One zero-length update runs; when not hovered, it snaps the current angle back to Angle.
    if (autorotate)
        UpdateRotation(0.0f);
}

void ModelDisplay::SetPitch(float degrees)
{
    Pitch = degrees;
    UpdateCameraFromModel();
}

void ModelDisplay::SetZoom(float zoom)
{
    Zoom = zoom;
    UpdateCameraFromModel();
}

void ModelDisplay::UpdateCameraFromModel()
{
    const CLN::Volume_ABC* volume = Model ? Model->GetBoundingVolume() : nullptr;
    if (!volume)
        return;
    const CLN::Sphere& sphere = volume->GetBoundingSphere();
    const float radius = sphere.Radius;
    const float halfAngle = Camera.HalfFieldOfView;
    float distance = radius;
    // Distance that fits the bounding sphere: radius / (tan(half angle) * zoom). Example: radius
    // 2, half angle 45 degrees and zoom 1 give 2, and zoom 2 gives 1. A half angle or zoom below
    // 0.001 in magnitude keeps the distance at the radius.
    if (std::fabs(halfAngle) >= kSmallestFactor && std::fabs(Zoom) >= kSmallestFactor)
        distance = radius / (std::tan(halfAngle * kDegreesToRadians) * Zoom);
    // Near is the sphere's front, distance less radius, but never under 1; far is its back, at
    // least one unit past near. Example: distance 2 and radius 2 give near 1 and far 4.
    const float nearPlane = distance - radius > 1.0f ? distance - radius : 1.0f;
    const float farPlane = std::max(radius + distance, nearPlane + 1.0f);
    SetCameraClipPlanes(nearPlane, farPlane);
    SetCameraParameters(sphere.GetCenter(), distance, Pitch);
}

void ModelDisplay::UpdateRotation(float seconds)
{
    const float previous = CurrentAngle;
    // Spins by Speed, or by FastSpeed after RotateFast, in degrees per second, while Autorotate is
    // off or the widget is hovered; otherwise the angle is held at Angle. Example: speed 30 over
    // 0.5 s from 350 gives 5 after wrapping.
    if (!Autorotate || Hovered)
        CurrentAngle = WrapDegrees(CurrentAngle + (RotateFast ? FastSpeed : Speed) * seconds);
    else
        CurrentAngle = Angle;
    // A change under 0.1 degree leaves the matrix alone. A wrap from 359.95 to 0.05 counts as a
    // 359.9-degree change and is applied.
    if (std::fabs(CurrentAngle - previous) < kSmallestTurn)
        return;
    Transform.rot.SetRotationY(CurrentAngle);
    if (Model)
        Model->SetMatrix(Transform);
}

void ModelDisplay::AnimateSelf(float seconds)
{
    // The base widget animates first; without a model nothing else runs.
    Widget::AnimateSelf(seconds);
    if (!Model)
        return;
    UpdateRotation(seconds);
    // When on, the animation advances and the elapsed time is tracked. When off, the pose is
    // pinned to AnimationTime every frame, so a script's SetAnimationTime chooses it.
    if (AnimateModel)
    {
        Model->UpdateAnimation(seconds);
        AnimationTime += seconds;
    }
    else
        Model->SetAnimationTime(AnimationTime);
    Model->SetMatrix(Transform);
}

void ModelDisplay::RenderContent()
{
    if (Model)
        Model->Render();
}

void ModelDisplay::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    AbstractWidget3D::RegisterLuaMethods(table);
    using LUA::RegisterMethod;
    using LUA::RegisterObjectFunction;
    RegisterObjectFunction<ModelDisplay>(table, "GetAngle", [](ModelDisplay& self) { return self.Angle; });
    RegisterMethod<ModelDisplay>(table, "SetAngle", &ModelDisplay::SetAngle);
    RegisterObjectFunction<ModelDisplay>(table, "GetAnimation", [](ModelDisplay& self) { return self.AnimationName; });
    RegisterObjectFunction<ModelDisplay>(table, "SetAnimation",
                                         [](ModelDisplay& self, std::string name) { self.SetAnimation(name); });
    RegisterMethod<ModelDisplay>(table, "UpdateModelAnimation", &ModelDisplay::ApplyAnimation);
    RegisterObjectFunction<ModelDisplay>(table, "GetAutorotate", [](ModelDisplay& self) { return self.Autorotate; });
    RegisterMethod<ModelDisplay>(table, "SetAutorotate", &ModelDisplay::SetAutorotate);
    RegisterMethod<ModelDisplay>(table, "SetAutoRotateAngle", &ModelDisplay::SetAutoRotateAngle);
    // Answers the spinning CurrentAngle, while GetAngle answers the rest Angle.
    RegisterObjectFunction<ModelDisplay>(table, "GetAutoRotateAngle",
                                         [](ModelDisplay& self) { return self.CurrentAngle; });
    RegisterMethod<ModelDisplay>(table, "SetAnimateModel", &ModelDisplay::SetAnimateModel);
    RegisterObjectFunction<ModelDisplay>(table, "GetAnimateModel",
                                         [](ModelDisplay& self) { return self.AnimateModel; });
    RegisterMethod<ModelDisplay>(table, "SetAnimationTime", &ModelDisplay::SetAnimationTime);
    RegisterObjectFunction<ModelDisplay>(table, "GetAnimationTime",
                                         [](ModelDisplay& self) { return self.AnimationTime; });
    // Answers ModelName, which is empty for a model handed in through SetModel.
    RegisterObjectFunction<ModelDisplay>(table, "GetModel", [](ModelDisplay& self) { return self.ModelName; });
    RegisterObjectFunction<ModelDisplay>(table, "SetModelByName",
                                         [](ModelDisplay& self, std::string name) { self.SetModelByName(name); });
    RegisterObjectFunction<ModelDisplay>(table, "GetPitch", [](ModelDisplay& self) { return self.Pitch; });
    RegisterMethod<ModelDisplay>(table, "SetPitch", &ModelDisplay::SetPitch);
    RegisterObjectFunction<ModelDisplay>(table, "GetSpeed", [](ModelDisplay& self) { return self.Speed; });
    RegisterMethod<ModelDisplay>(table, "SetSpeed", &ModelDisplay::SetSpeed);
    RegisterObjectFunction<ModelDisplay>(table, "GetFastSpeed", [](ModelDisplay& self) { return self.FastSpeed; });
    RegisterMethod<ModelDisplay>(table, "SetFastSpeed", &ModelDisplay::SetFastSpeed);
    RegisterObjectFunction<ModelDisplay>(table, "RotateFast", [](ModelDisplay& self) { self.RotateFast = true; });
    RegisterObjectFunction<ModelDisplay>(table, "RotateSlow", [](ModelDisplay& self) { self.RotateFast = false; });
    RegisterObjectFunction<ModelDisplay>(table, "GetZoom", [](ModelDisplay& self) { return self.Zoom; });
    RegisterMethod<ModelDisplay>(table, "SetZoom", &ModelDisplay::SetZoom);
    RegisterMethod<ModelDisplay>(table, "UpdateCameraFromModel", &ModelDisplay::UpdateCameraFromModel);
    // Reads the model from Lua stack index 2 and returns no Lua values. Anything ModelArgument
    // rejects is ignored and the current model stays; an accepted model is not owned.
    RegisterObjectFunction<ModelDisplay>(table, "SetModel",
                                         [](ModelDisplay& self, lua_State* state)
                                         {
                                             if (MDL::Model_ABC* model = ModelArgument(state, 2))
                                                 self.SetModel(model);
                                             return 0;
                                         });
    RegisterMethod<ModelDisplay>(table, "RemoveModel", &ModelDisplay::RemoveModel);
}

// When RenderingSkeleton is set, the model's world matrix is updated after each draw.
void ModelViewer::RenderContent()
{
    if (!Model)
        return;
    Model->Render();
    if (RenderingSkeleton)
        Model->UpdateWorldMatrix();
}

void ModelViewer::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    ModelDisplay::RegisterLuaMethods(table);
    LUA::RegisterMethod<ModelViewer>(table, "IsRenderingSkeleton", &ModelViewer::IsRenderingSkeleton);
    LUA::RegisterMethod<ModelViewer>(table, "SetIsRenderingSkeleton", &ModelViewer::SetIsRenderingSkeleton);
}

void RegisterModelDisplayFactory(GUI::WindowHandler& handler)
{
    // Keyed by a literal class name rather than a Vocabulary entry; registering again replaces the
    // entry.
    handler.WidgetFactories[kModelDisplayClass] = &ModelDisplayFactory::Instance();
}

void RegisterModelViewerFactory(GUI::WindowHandler& handler)
{
    // Registering the viewer brings the display factory with it.
    RegisterModelDisplayFactory(handler);
    handler.WidgetFactories[kModelViewerClass] = &ModelViewerFactory::Instance();
}
} // namespace XUI

namespace GUI
{
template <> XUI::ModelDisplayFactory& XUI::ModelDisplayFactory::Instance()
{
    // Built once on first call and never deleted. The display level adds the fast speed and the
    // texture path to the shared properties.
    static XUI::ModelDisplayFactory* instance = []
    {
        auto* factory = new XUI::ModelDisplayFactory(XUI::kModelDisplayClass);
        XUI::RegisterSharedProperties(*factory);
        factory->RegisterProperty(Vocabulary[kFastProperty], &ReadFloatProperty<&XUI::ModelDisplay::FastSpeed>,
                                  &WriteFloatProperty<&XUI::ModelDisplay::FastSpeed>);
        // Properties are read in document order and SetModelByName uses TexturePath at load time,
        // so the texture path must come before the model property to be searched.
        factory->RegisterProperty(Vocabulary[kTexturePathProperty],
                                  &ReadStringProperty<&XUI::ModelDisplay::TexturePath>,
                                  &WriteStringProperty<&XUI::ModelDisplay::TexturePath>);
        return factory;
    }();
    return *instance;
}

template <> XUI::ModelViewerFactory& XUI::ModelViewerFactory::Instance()
{
    static XUI::ModelViewerFactory* instance = []
    {
        auto* factory = new XUI::ModelViewerFactory(XUI::kModelViewerClass);
        // Only the shared properties are registered at this level.
        XUI::RegisterSharedProperties(*factory);
        return factory;
    }();
    return *instance;
}
} // namespace GUI
