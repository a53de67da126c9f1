#pragma once

#include "display/Color.h"
#include "display/Light.h"
#include "framework/World.h"
#include "simulation/Traits.h"
#include "simulation/control/CommandGroups.h"
#include "simulation/level/SegmentHits.h"
#include "world/VisibilityQuery.h"

#include <cstdint>

class SYS_Option;

namespace GAF
{
class GameEngine;
}

namespace SPM
{
class Camera;
}

namespace LSD
{
template <class Traits> class Element;

// The scene of the running level: the framework's world (its spatial tree, effect creator and
// picking) with the level's light, fog and ambient colour, the highlight colours, the alpha test,
// the "RENDER" switches and the camera it is seen through, the main render target's. One world
// exists, made by the engine's initialisation as the traits' world.
template <class Traits> class World : public GAF::Detail::World<WLD::WLD2Traits>, public IPTXML::RENDER
{
public:
    // On the engine's main render target and its camera.
    explicit World(GAF::GameEngine& engine);
    ~World() override;

    // A new spatial tree over the level's bounds, empty until elements place themselves in it.
    virtual void Build(const SPM::V3d& minimum, const SPM::V3d& maximum);
    // Which boxes of the tree the camera sees; nothing without a tree.
    virtual void ComputeVisibility(SPM::Camera& camera);
    // Material, ambient colour, light and fog, then the visible opaque elements in the query's
    // order; during the shadow pass only the elements.
    virtual void Render();

    // The nearest object crossed by a segment down from (x, 1000, z) that is no building, floor or
    // passable object ("IsBuilding", "IsFloor", "CanPassThrough"); null when none or without a tree.
    Element<Traits>* FindStandingObject(const SPM::V3d& position);

    // The visible transparent elements, farthest first, while the third render switch is on.
    void RenderTransparent();
    // "General"/"AlphaTest".
    void ReadWorldConfiguration(SYS_Option& option);
    // "Camera": "FarClip" and "NearClip", each followed by the depth coefficients.
    void ReadCameraConfiguration(SYS_Option& option);
    // The "RENDER" category's update; each triggered command flips its switch, in order.
    void ProcessRenderCommands();

    // The camera the world is seen through.
    SPM::Camera& CurrentCamera() const { return camera_; }

    // The world a running game has; null before the engine's initialisation.
    static inline typename Traits::World* Current = nullptr;

    int32_t alphaTestReference = 24;
    // The constant colour highlighted elements are drawn with, and the colour their models take.
    DPY::Color highlightConstantColor{0.25f, 0.25f, 0.25f, 1.0f};
    uint32_t highlightColor = 0xFF7F7F7Fu;
    // One switch per "RENDER" command, in the group's order; the third gates the transparent pass.
    bool renderSwitches[4] = {true, true, true, true};
    DPY::Color ambientColor{0.01f, 0.07f, 0.36f, 1.0f};
    // What the last standing-object query crossed.
    SegmentHits standingHits;
    int32_t fogMode = 0;
    uint32_t fogColor = 0xFFFFFFFFu;
    float fogDensity = 0.0f;
    float fogStart = 1.0f;
    float fogEnd = 1000.0f;

private:
    // The world's material, ambient colour, light and fog on the device.
    void ApplyLighting();
    // Near and far clip give the camera's depth coefficients far / (far - near) and near times that.
    void UpdateDepthCoefficients();

    GAF::GameEngine& engine_;
    SPM::Camera& camera_;
    DPY_Light light_;
    WLD::Detail::VisibilityQuery<WLD::WLD2Traits> query_;
};
} // namespace LSD
