#pragma once

#include "core/SYS/Option.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "framework/GameEngine.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "math/CLN/Frustum.h"
#include "math/CLN/Segment.h"
#include "simulation/elements/Element.h"
#include "simulation/level/World.h"
#include "world/AbstractTreeElement.h"

namespace LSD
{
template <class Traits>
World<Traits>::World(GAF::GameEngine& engine) : engine_(engine), camera_(*engine.RenderTarget().Camera())
{
    camera_.Near = 10.0f;
    camera_.Far = 15000.0f;
    UpdateDepthCoefficients();
    light_.SetDirectional(DPY::Color(1.0f, 1.0f, 1.0f, 1.0f), 60.0f, 60.0f);
    InitPicking("Picking");
}

template <class Traits> World<Traits>::~World()
{
    query_.SetTree(nullptr);
    query_.ClearLists();
    delete GetTree();
    SetTree(nullptr);
    light_.DestroyNode();
}

template <class Traits> void World<Traits>::Build(const SPM::V3d& minimum, const SPM::V3d& maximum)
{
    delete GetTree();
    auto* tree = new WLD::Detail::SpatialBinaryTree(minimum, maximum);
    SetTree(tree);
    query_.SetTree(tree);
    query_.ClearLists();
    GetEffectCreator()->SetWorld(tree);
}

template <class Traits> Element<Traits>* World<Traits>::FindStandingObject(const SPM::V3d& position)
{
    static const SYS::Symbol isBuilding("IsBuilding"), isFloor("IsFloor"), canPassThrough("CanPassThrough");
    standingHits.clear();
    if (!GetTree())
        return nullptr;
    CollectSegmentHits(*GetTree(), CLN::Segment(SPM::V3d(position.x, 1000.0f, position.z), SPM::V3d(0, -1, 0), 1.0e7f),
                       standingHits);
    for (const auto& [distance, hit] : standingHits)
    {
        auto* element = dynamic_cast<Element<Traits>*>(hit);
        if (element && element->IsObject() && !element->HasNonZeroAttribute(isBuilding) &&
            !element->HasNonZeroAttribute(isFloor) && !element->HasNonZeroAttribute(canPassThrough))
            return element;
    }
    return nullptr;
}

template <class Traits> void World<Traits>::ComputeVisibility(SPM::Camera& camera)
{
    if (!GetTree())
        return;
    CLN::Frustum::SetFromCamera(query_.GetFrustum(), camera);
    query_.Classify();
}

template <class Traits> void World<Traits>::Render()
{
    ApplyLighting();
    if (!GetTree())
        return;
    query_.Execute();
    for (WLD::Detail::TreeElement* element : query_.GetVisibleElements())
        if (!element->IsTransparent())
            element->Render();
}

template <class Traits> void World<Traits>::ApplyLighting()
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    if (!device || !driver)
        return;
    GPU::Material material;
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(material);
    driver->ambientColor = ambientColor;
    device->SetRenderState(GPU::RS_AMBIENT, ambientColor.ToARGB());
    if (engine_.InShadowPass())
        return;
    driver->SetZEnable(true);
    driver->sourceBlend = DPY::kBlendSrcAlpha;
    driver->destinationBlend = DPY::kBlendInvSrcAlpha;
    driver->ApplyBlend();
    driver->SetAlphaTestReference(alphaTestReference);
    driver->SetZWriteEnable(true);
    driver->ApplyCullMode();
    device->SetLight(0, light_.light);
    light_.ApplyShaderConstants(*engine_.RenderTarget().Api());
    device->LightEnable(0, true);
    if (fogMode != 0)
        driver->SetFog(fogMode, fogColor, fogDensity, fogStart, fogEnd);
    else
        driver->SetFog(0, 0, 0.0f, 1.0f, 1000.0f);
}

template <class Traits> void World<Traits>::RenderTransparent()
{
    if (!engine_.InShadowPass())
    {
        if (GPU::Device* device = DPY_Api::CurrentDevice())
        {
            device->SetTexture(0, nullptr);
            device->SetTextureStageState(0, GPU::TSS_COLOROP, GPU::TOP_DISABLE);
        }
        if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        {
            driver->sourceBlend = DPY::kBlendSrcAlpha;
            driver->destinationBlend = DPY::kBlendInvSrcAlpha;
            driver->ApplyBlend();
            driver->SetAlphaTestReference(64);
        }
    }
    if (!renderSwitches[2] || !GetTree())
        return;
    query_.CollectTransparent(camera_);
    for (WLD::Detail::TreeElement* element : query_.GetTransparentElements())
        element->Render();
}

template <class Traits> void World<Traits>::ReadWorldConfiguration(SYS_Option& option)
{
    if (option.SetSection("General"))
        alphaTestReference = option.GetInt("AlphaTest", alphaTestReference);
}

template <class Traits> void World<Traits>::ReadCameraConfiguration(SYS_Option& option)
{
    if (!option.SetSection("Camera"))
        return;
    camera_.Far = option.GetFloat("FarClip", camera_.Far);
    UpdateDepthCoefficients();
    camera_.Near = option.GetFloat("NearClip", camera_.Near);
    UpdateDepthCoefficients();
}

template <class Traits> void World<Traits>::UpdateDepthCoefficients()
{
    camera_.DepthScale = camera_.Far / (camera_.Far - camera_.Near);
    camera_.DepthOffset = camera_.Near * camera_.DepthScale;
}

template <class Traits> void World<Traits>::ProcessRenderCommands()
{
    if (!category)
        return;
    category->Update();
    IPT::BinaryCommand* const commands[] = {renderEffects, renderHumans, renderObjects, renderTransparentWalls};
    for (int i = 0; i < 4; ++i)
        if (commands[i]->IsTriggered())
            renderSwitches[i] = !renderSwitches[i];
}
} // namespace LSD
