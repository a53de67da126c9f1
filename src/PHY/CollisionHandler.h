#pragma once

namespace PHY
{
struct CollisionEvent;

// How collisions reach the simulation: its elements implement this, and may set the
// event's skip flag to veto the contacts.
class CollisionHandler
{
public:
    virtual ~CollisionHandler() = default;
    virtual void OnCollision(CollisionEvent& event) = 0;
};
} // namespace PHY
