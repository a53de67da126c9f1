#pragma once

#include "math/CLN/OBox.h"

#include <ode/ode.h>
#include <vector>

// ODE exports its box routines without declaring them in its headers.
extern "C" int dBoxTouchesBox(const dVector3 p1, const dMatrix3 R1, const dVector3 side1, const dVector3 p2,
                              const dMatrix3 R2, const dVector3 side2);
extern "C" int dBoxBox(const dVector3 p1, const dMatrix3 R1, const dVector3 side1, const dVector3 p2, const dMatrix3 R2,
                       const dVector3 side2, dVector3 normal, dReal* depth, int* return_code, int flags,
                       dContactGeom* contact, int skip);

// A box in ODE's form: the columns of R are the box axes, sides are full lengths.
struct OdeBox
{
    explicit OdeBox(const CLN::OBox& box)
    {
        const SPM::V3d axes[3] = {box.Orientation.right, box.Orientation.up, box.Orientation.at};
        for (int k = 0; k < 3; ++k)
        {
            rotation[0 * 4 + k] = axes[k].x;
            rotation[1 * 4 + k] = axes[k].y;
            rotation[2 * 4 + k] = axes[k].z;
        }
        const SPM::V3d& c = box.GetCenter();
        center[0] = c.x;
        center[1] = c.y;
        center[2] = c.z;
        side[0] = 2.0 * box.HalfSize.x;
        side[1] = 2.0 * box.HalfSize.y;
        side[2] = 2.0 * box.HalfSize.z;
    }

    dVector3 center = {};
    dMatrix3 rotation = {};
    dVector3 side = {};
};

inline bool OdeBoxesTouch(const OdeBox& a, const OdeBox& b)
{
    return dBoxTouchesBox(a.center, a.rotation, a.side, b.center, b.rotation, b.side) != 0;
}

// Contacts with ODE's normal turned to point from the second box to the first.
inline int OdeBoxContacts(const OdeBox& a, const OdeBox& b, dContactGeom (&contacts)[8], dVector3 normal)
{
    dReal depth = 0.0;
    int code = 0;
    const int count = dBoxBox(a.center, a.rotation, a.side, b.center, b.rotation, b.side, normal, &depth, &code, 8,
                              contacts, sizeof(dContactGeom));
    for (int k = 0; k < 3; ++k)
        normal[k] = -normal[k];
    return count;
}
