#pragma once

#include "math/SPM/V3d.h"

#include <gc/gc_allocator.h>
#include <vector>

namespace CLN
{
// Normal is a unit vector from the second object of a pair towards the first. Depth is
// the penetration for volume pairs, and for segment pairs the distance along the
// segment from its origin to Position.
struct Contact
{
    SPM::V3d Position;
    SPM::V3d Normal;
    float Depth = 0.0f;
};

// Contacts hold no pointers: their storage is collected memory that the collector does not scan.
using ContactList = std::vector<Contact, gc_allocator<Contact>>;
} // namespace CLN

GC_DECLARE_PTRFREE(CLN::Contact);
