#pragma once

#include "PHY/Renderable.h"
#include "math/SPM/V3d.h"

#include <ode/ode.h>
#include <vector>

namespace PHY
{
class MaterialDef;
namespace Geoms
{
class Geom;
} // namespace Geoms

// One contact as ODE reports it: surface, contact geometry and friction direction.
class ContactInfo : public Renderable
{
public:
    ContactInfo();

    // A circle of radius 30 across the normal at the position, and a line 40 along it.
    void DrawShape() override;
    // The one drawing of recorded contacts.
    static void RenderAll(std::vector<ContactInfo>& contacts);

    // The geoms of the contact's two ODE geoms; null when one has none (or was destroyed).
    Geoms::Geom* GetGeom1() const;
    Geoms::Geom* GetGeom2() const;
    SPM::V3d GetPosition() const;
    SPM::V3d GetNormal() const;
    float GetDepth() const;

    // The contact's surface from the material alone: soft ERP and CFM, bounce when the
    // material bounces, slip friction when it has any, else unbounded friction.
    void SetSurface(const MaterialDef& material);

    dContact contact;
};

using ContactList = std::vector<ContactInfo>;
} // namespace PHY
