#pragma once

#include "display/Color.h"
#include "math/SPM/TNode.h"
#include "platform/gpu/Types.h"

class DPY_RenderTargetApi;

// The display's one kind of light: directional, given by two angles and a
// colour, oriented by a node so that it can hang in a transform hierarchy.
class DPY_Light
{
public:
    enum Kind : int32_t
    {
        kNotSetUp = 0,
        kDirectional = 3,
    };

    DPY_Light() = default;
    virtual ~DPY_Light();

    bool Reset();
    // Angles in degrees: about x first, then about y.
    bool SetDirectional(const DPY::Color& color, float angleX, float angleY);
    void SetAngles(float angleX, float angleY);
    void GetAngles(float& angleX, float& angleY) const;
    // Position and direction from the node's world transform.
    void UpdateFromNode();
    // The light's colours, with the driver's ambient added, and its direction in world and view space.
    void ApplyShaderConstants(const DPY_RenderTargetApi& target);
    void DestroyNode();

    GPU::Light light;
    SPM::TNode node;
    DPY::Color backColor;
    int32_t kind = kNotSetUp;
};
