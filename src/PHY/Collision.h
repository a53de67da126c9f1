#pragma once

#include <ode/ode.h>

namespace PHY
{
class ContactInfo;
namespace Geoms
{
class Geom;
} // namespace Geoms

// The notice of one tested direction, valid during the call. A handler sets skip to
// veto the contacts of this direction (and of the other one, not yet tested).
struct CollisionEvent
{
    bool skip = false;
    Geoms::Geom* geom = nullptr;
    Geoms::Geom* otherGeom = nullptr;
    ContactInfo* firstContact = nullptr;
    ContactInfo* endOfContacts = nullptr;
};

// The near callback of every space collision; data is the contact group or null.
void NearCallback(void* data, dGeomID o1, dGeomID o2);
} // namespace PHY
