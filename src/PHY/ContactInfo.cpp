/*
 * Wraps an ODE dContact for reading, drawing and surface set-up. The getters convert the contact
 * geometry to engine vectors and map ODE geoms back to Geom objects. DrawShape draws a marker
 * oriented by the normal, and SetSurface rebuilds the surface parameters from one material before
 * a contact joint is made.
 */
#include "PHY/ContactInfo.h"

#include "PHY/DebugDrawing.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/MaterialDef.h"

namespace PHY
{
// Value-initialises the whole dContact, so g1, g2 and the surface start zeroed; the geom getters
// return null while g1 or g2 is still null.
ContactInfo::ContactInfo() : contact{} {}

void ContactInfo::DrawShape()
{
    constexpr float kRadius = 30.0f;
    const SPM::V3d normal = GetNormal();
    // A normal along z keeps the identity: the up hint would be parallel to it.
    SPM::Mtx3 rotation = SPM::Mtx3::GetIdentity();
    // Example: a normal of (0,0,1) or (0,0,-1) keeps the identity, so the circle lies in the xy
    // plane. Any nonzero x or y builds the rotation from the normal with z as the up hint.
    if (normal.x != 0.0f || normal.y != 0.0f)
        rotation.SetDirAtAndUp(normal, {0.0f, 0.0f, 1.0f});
    SetDebugWorldTransform(SPM::Mtx4(rotation, GetPosition()));
    DrawCircle({}, {kRadius, 0.0f, 0.0f}, {0.0f, kRadius, 0.0f});
    AddScaledLine({}, {0.0f, 0.0f, 10.0f}, *this);
}

void ContactInfo::RenderAll(std::vector<ContactInfo>& contacts)
{
    for (ContactInfo& contact : contacts)
        contact.Render();
}

Geoms::Geom* ContactInfo::GetGeom1() const
{
    return contact.geom.g1 ? Geoms::Geom::FromOde(contact.geom.g1) : nullptr;
}

Geoms::Geom* ContactInfo::GetGeom2() const
{
    return contact.geom.g2 ? Geoms::Geom::FromOde(contact.geom.g2) : nullptr;
}

SPM::V3d ContactInfo::GetPosition() const
{
    return Geoms::VectorFromOde(contact.geom.pos);
}

SPM::V3d ContactInfo::GetNormal() const
{
    return Geoms::VectorFromOde(contact.geom.normal);
}

float ContactInfo::GetDepth() const
{
    return float(contact.geom.depth);
}

void ContactInfo::SetSurface(const MaterialDef& material)
{
    dSurfaceParameters& surface = contact.surface;
    // Resetting first clears the bounce, slip and mode bits that a previous material left in a
    // reused contact buffer.
    surface = {};
    surface.mode = dContactSoftERP | dContactSoftCFM;
    if (material.IsBounce)
    {
        surface.bounce = material.BounceRatio;
        surface.bounce_vel = material.minimumBounceRatio;
        surface.mode |= dContactBounce;
    }
    // Friction applies when either front value is nonzero: mu takes the dynamic value and slip1
    // the static one, using ODE's friction-pyramid approximation. With both values zero, mu is
    // dInfinity and the contact never slides.
    if (material.DynamicFrictionFront != 0.0f || material.StaticFrictionFront != 0.0f)
    {
        surface.mu = material.DynamicFrictionFront;
        surface.slip1 = material.StaticFrictionFront;
        surface.mode |= dContactSlip1 | dContactApprox1;
    }
    else
        surface.mu = dInfinity;
    surface.soft_cfm = material.CFM;
    surface.soft_erp = material.ERP;
}
} // namespace PHY
