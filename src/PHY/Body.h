#pragma once

#include <ode/ode.h>

namespace PHY
{
// One ODE body with ODE's default mass (1, unit inertia); its user data points back here.
class Body
{
public:
    explicit Body(dWorldID world);
    // Destroys the ODE joints of the joint objects attached to it first, clearing their ids.
    virtual ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    dBodyID GetOdeBody() const { return id_; }

private:
    dBodyID id_;
};
} // namespace PHY
