/*
 * Keeps a directional light's device description in step with a transform node. The two angles
 * become the node's local rotation, and UpdateFromNode copies the node's world position and
 * forward axis into the light. ApplyShaderConstants writes the colours and direction into the
 * global shader constants. A light only counts as directional after Reset, since kind starts as
 * not set up.
 */
#include "display/Light.h"

#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "display/ShaderConstants.h"

DPY_Light::~DPY_Light()
{
    node.DetachAll();
}

bool DPY_Light::Reset()
{
    // The back colour returns to opaque black.
    backColor = DPY::Color(0.0f, 0.0f, 0.0f, 1.0f);
    light = GPU::Light();
    light.Type = GPU::LIGHT_DIRECTIONAL;
    node.Reset();
    kind = kDirectional;
    // Position and direction come from the freshly reset node.
    UpdateFromNode();
    return true;
}

bool DPY_Light::SetDirectional(const DPY::Color& color, float angleX, float angleY)
{
    // Clears any earlier colour and orientation before the new ones are set.
    Reset();
    SetAngles(angleX, angleY);
    light.Diffuse = GPU::ColorValue{color.r, color.g, color.b, color.a};
    return true;
}

void DPY_Light::SetAngles(float angleX, float angleY)
{
    SPM::Mtx3 aboutX, aboutY;
    aboutX.SetRotationX(angleX);
    aboutY.SetRotationY(angleY);
    // The rotation about x is multiplied by the one about y, with a zero translation, so only the
    // orientation changes.
    node.SetLocalMatrix(SPM::Mtx4(aboutX * aboutY, SPM::V3d::GetZero()));
}

void DPY_Light::GetAngles(float& angleX, float& angleY) const
{
    node.GetLocalMatrix().rot.GetPitchYawRoll(&angleX, &angleY, nullptr);
}

void DPY_Light::UpdateFromNode()
{
    const SPM::Mtx4& world = node.GetWorldMatrix();
    light.Position = GPU::Vector3{world.pos.x, world.pos.y, world.pos.z};
    // The direction is the rotation's at axis, the node's forward axis in world space.
    light.Direction = GPU::Vector3{world.rot.at.x, world.rot.at.y, world.rot.at.z};
}

void DPY_Light::ApplyShaderConstants(const DPY_RenderTargetApi& target)
{
    DPY_ShaderGlobalConstantStorage* constants = DPY_ShaderGlobalConstantStorage::InstancePointer();
    if (!constants)
        return;
    const DPY::Driver* driver = DPY::Driver::InstancePointer();
    // Without a driver the ambient term is a default-constructed colour.
    const DPY::Color ambient = driver ? driver->ambientColor : DPY::Color();
    constants->SetFloat4(DPY::g_cLightAmbient, light.Ambient.r + ambient.r, light.Ambient.g + ambient.g,
                         light.Ambient.b + ambient.b, light.Ambient.a + ambient.a);
    constants->SetFloat4(DPY::g_cLightDirectional, light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a);
    constants->SetFloat4(DPY::g_LightDirectionalBackColor, backColor.r, backColor.g, backColor.b, backColor.a);
    if (kind != kDirectional)
        return;
    // Only directional lights get a direction; it is taken from the node's local rotation and also
    // stored back into light.
    const SPM::V3d direction = node.GetLocalMatrix().rot.at;
    light.Direction = GPU::Vector3{direction.x, direction.y, direction.z};
    constants->SetFloat4(DPY::g_WorldLightDirection, direction.x, direction.y, direction.z, 0.0f);
    // The render target's view matrix turns the direction into view space; w is 0 because it is a
    // direction.
    const SPM::V3d inView = target.View().TransformVector(direction);
    constants->SetFloat4(DPY::g_vLightDirection, inView.x, inView.y, inView.z, 0.0f);
}

void DPY_Light::DestroyNode()
{
    // A light that was never set up has nothing to detach.
    if (kind != kNotSetUp)
        node.DetachAll();
}
