#pragma once

#include "display/RenderTarget.h"
#include "display/Texture.h"
#include "math/SPM/Camera.h"

#include <string>
#include <vector>

class DPY_Shader;

namespace SPM
{
class ConvexPolyhedron;
}

// A render target of depths seen from the light: a float colour texture with its depth surface, a
// light camera fitted around the visible scene, the states of the depth pass, and the matrix and
// macros with which receivers sample it.
class DPY_ShadowMap : public DPY_RenderTarget
{
public:
    enum PassState : int32_t
    {
        kIdle,
        kRenderingMap,
        kRenderingReceivers,
    };

    DPY_ShadowMap();
    ~DPY_ShadowMap();

    // False without a shader of that name. Surfaces handed over before are used as they are.
    bool Create(const std::string& shaderName, uint32_t width, uint32_t height);
    void ReleaseSurfaces();
    // A surface of the owner's (the engine's "shadows" surfaces); the map does not delete it.
    void UseColorSurface(DPY_Surface* surface);
    void UseDepthSurface(DPY_Surface* surface);

    // The shader macros receivers are compiled with; false removes the macro.
    static void SetSamplerRegister(int32_t stage);
    static void EnableShadows(bool enable);
    static void EnablePCF(bool enable);

    // The view frustum clipped by the box of the two corners.
    static void ComputeFocusBody(SPM::Camera& view, SPM::ConvexPolyhedron& body, const SPM::V3d& corner0,
                                 const SPM::V3d& corner1);
    // The light looking along the direction over the focus points, square to the view's right axis.
    static void FitOrthographicLightView(const SPM::V3d& lightDirection, SPM::Camera& view, SPM::Camera& light,
                                         const std::vector<SPM::V3d>& focus);
    // The smallest view-space depth of the points.
    static float ComputeViewDepth(SPM::Camera& camera, const std::vector<SPM::V3d>& points);
    // A light-space perspective warp; a fit that cannot give a finite projection is orthographic.
    static void FitPerspectiveLightView(const SPM::V3d& lightDirection, SPM::Camera& light, SPM::Camera& view,
                                        const std::vector<SPM::V3d>& focus, float nearDistance);

    void Clear();
    // Every object drawn until EndRender draws with the shadow shader, inside a one-pixel border.
    bool BeginRender();
    void EndRender();
    // Every effect binds the map at the stage while receivers draw.
    void BeginReceive(int32_t stage);
    void EndReceive();

    SPM::Camera& LightCamera() { return lightCamera_; }
    DPY::TextureDX9& Texture() { return texture_; }
    DPY_Shader* Shader() const { return shader_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    int32_t SamplerStage() const { return samplerStage_; }
    int32_t GetPassState() const { return passState_; }

    float constantBias = 0.0f;
    float slopeBias = 0.0f;

private:
    SPM::Camera lightCamera_;
    DPY_Surface* colorSurface_ = nullptr;
    DPY_Surface* depthSurface_ = nullptr;
    DPY_Shader* shader_ = nullptr;
    DPY::TextureDX9 texture_;
    uint32_t width_ = 1;
    uint32_t height_ = 1;
    int32_t samplerStage_ = 1;
    int32_t passState_ = kIdle;
    bool ownsColorSurface_ = false;
    bool ownsDepthSurface_ = false;
};
