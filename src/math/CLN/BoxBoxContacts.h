#pragma once

#include "math/CLN/Contact.h"
#include "math/CLN/OBox.h"

namespace CLN
{
// Contacts of two oriented boxes by the separating axis of least penetration: one point
// for an edge against an edge, else the incident face clipped by the reference face
// (up to eight points). Normals point from the second box to the first.
void ComputeBoxBoxContacts(const OBox& first, const OBox& second, ContactList& contacts);
} // namespace CLN
