/*
 * Edits the node's local matrix one part at a time: each setter reads the matrix, changes its
 * position or rotation and writes it back, and a rotation change then realigns the heading with
 * the matrix yaw.
 */
#include "simulation/elements/Transform.h"

#include "math/SPM/Scalar.h"

namespace LSD
{
void Transform::SetPosition(const SPM::V3d& position)
{
    SPM::Mtx4 matrix = node.GetLocalMatrix();
    matrix.pos = position;
    node.SetLocalMatrix(matrix);
}

void Transform::SetAngles(const SPM::V3d& pitchYawRoll)
{
    SPM::Mtx4 matrix = node.GetLocalMatrix();
    matrix.rot.SetPitchYawRoll(pitchYawRoll.x, pitchYawRoll.y, pitchYawRoll.z);
    node.SetLocalMatrix(matrix);
    SyncAngle();
}

void Transform::SetYaw(float yaw)
{
    float pitch = 0.0f, roll = 0.0f;
    node.GetLocalMatrix().rot.GetPitchYawRoll(&pitch, nullptr, &roll);
    SetAngles(SPM::V3d(pitch, SPM::NormalizeAngle(yaw), roll));
}

void Transform::SyncAngle()
{
    angle = SPM::NormalizeAngle(angle);
    // Example: angle 350 and a matrix yaw of -10 give a difference of -360, so angle becomes -10,
    // on the yaw's side of the turn.
    const float difference = GetMatrixYaw() - angle;
    if (difference > 180.0f)
        angle += 360.0f;
    else if (difference < -180.0f)
        angle -= 360.0f;
}

float Transform::GetMatrixYaw() const
{
    float yaw = 0.0f;
    node.GetLocalMatrix().rot.GetPitchYawRoll(nullptr, &yaw, nullptr);
    return yaw;
}
} // namespace LSD
