#pragma once

// An element's place on the level's grid and mesh, and its moves over them.
#include "core/SYS/Symbol.h"
#include "math/SPM/Planar.h"
#include "math/SPM/Scalar.h"
#include "math/SPM/V2d.h"
#include "simulation/elements/Element.h"
#include "simulation/level/Level.h"
#include "simulation/navigation/Cell.h"
#include "simulation/navigation/LineTests.inl"

#include <algorithm>
#include <cmath>

namespace LSD
{
template <class Traits> Cell<Traits>* Element<Traits>::GetCell()
{
    return level_ ? level_->GetCell(GetPosition()) : nullptr;
}

template <class Traits> void Element<Traits>::Occupy(Cell<Traits>* cell)
{
    static const SYS::Symbol canPassThrough("CanPassThrough"), occupationRadius("OccupationRadius");
    if (!cell || this->HasNonZeroAttribute(canPassThrough))
        return;
    cell->occupant = this;
    const float radius = std::nearbyint(this->GetAttributeValue(occupationRadius));
    if (!(radius >= 0.0f) || !cell->level)
        return;
    // A square larger than the grid counts no more cells than the grid.
    const std::int32_t r =
        std::int32_t(std::min(radius, float(std::max(cell->level->GetWidth(), cell->level->GetHeight()))));
    for (std::int32_t di = -r; di <= r; ++di)
        for (std::int32_t dj = -r; dj <= r; ++dj)
            if (Cell<Traits>* covered = cell->level->CellAt(cell->ix + di, cell->iz + dj))
                ++covered->occupationCount;
}

template <class Traits> void Element<Traits>::MoveWithRelativeAngle(float angle, float speed)
{
    const float distance = GetCurrentSpeed() * speed * 0.001f;
    const float radians = (transform_.GetMatrixYaw() + angle) * (2.0f * 3.1415927f / 360.0f);
    const SPM::V3d target = GetPosition() + SPM::V3d(std::sin(radians) * distance, 0.0f, std::cos(radians) * distance);
    SetMoving(true);
    OnRelativeMove(angle, speed, target);
    if (CanMoveTo(target))
        MoveAlongLine(target, true);
}

template <class Traits> bool Element<Traits>::MoveAlongLine(const SPM::V3d& target, bool slide)
{
    if (!level_)
        return false;
    InaccessibleCellOnLineFinder<Traits> finder(*level_, *this);
    const SPM::V3d& position = GetPosition();
    const bool reached = finder.Trace(SPM::V2d(position.x, position.z), SPM::V2d(target.x, target.z));
    SetPosition(finder.lastAccessiblePoint);
    if (reached || !slide)
        return reached;
    // Along the grid line that stopped the move, on the element's side of it.
    const SPM::V3d& stopped = GetPosition();
    return MoveAlongLine(
        finder.GetSide() == 0 ? SPM::V3d(target.x, 0.0f, stopped.z) : SPM::V3d(stopped.x, 0.0f, target.z), false);
}

template <class Traits> void Element<Traits>::PlaceOnMesh()
{
    // SetPosition follows the mesh from the element's triangle.
    if (navigationTriangle_ >= 0)
        SetPosition(GetPosition());
}

template <class Traits> void Element<Traits>::MoveOctant(int octant, float step, float maxTurn)
{
    while (octant < 0)
        octant += 8;
    octant %= 8;
    const float targetAngle = float(octant) * 45.0f;
    const float yaw = transform_.GetMatrixYaw();
    float difference = SPM::NormalizeAngle(targetAngle - yaw);
    if (difference > 180.0f)
        difference -= 360.0f;
    if (GetRotationSpeed() == 0.0f)
    {
        MoveWithRelativeAngle(difference, step);
        return;
    }
    if (SPM::Octant().SetFromAngle(yaw).Value == octant)
    {
        if (yaw != targetAngle)
        {
            transform_.SetYaw(targetAngle);
            transform_.angle = targetAngle;
            transform_.SyncAngle();
            SetAngle(targetAngle);
        }
        SetWalkingForward();
        MoveForward(step);
        return;
    }
    SetMustStop(true);
    if (difference >= 0.0f)
    {
        SetRotatingLeft();
        RotateBy(std::min(difference, maxTurn));
    }
    else
    {
        SetRotatingRight();
        RotateBy(std::max(difference, -maxTurn));
    }
}

} // namespace LSD
