#pragma once

#include "math/SPM/TNode.h"

namespace LSD
{
// An element's place: its node of the transform hierarchy, under which its model hangs, and its
// heading in degrees. Each change of the rotation brings the heading into [0, 360) and then
// moves it by a whole turn when it lies more than 180 degrees from the rotation's yaw.
class Transform
{
public:
    // The rotation kept exactly, the position replaced.
    void SetPosition(const SPM::V3d& position);
    // The rotation from pitch, yaw and roll in degrees, the position kept; then SyncAngle.
    void SetAngles(const SPM::V3d& pitchYawRoll);
    // Pitch and roll kept, the yaw brought into [0, 360).
    void SetYaw(float yaw);
    void SyncAngle();
    // Hangs the node first under this one, taken from any previous parent; its subtree dirty.
    void AddChild(SPM::TNode& child) { child.SetParent(&node); }
    // The rotation's yaw as GetPitchYawRoll gives it, in (-180, 180].
    float GetMatrixYaw() const;

    SPM::TNode node;
    float angle = 0.0f;
};
} // namespace LSD
