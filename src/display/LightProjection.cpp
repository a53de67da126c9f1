/*
 * Maps a box to clip space, with x and y going to -1..1 and z going to 0..1.
 */
#include "display/LightProjection.h"

namespace DPY
{
SPM::Matrix4x4 OrthoOffCenter(const SPM::V3d& minimum, const SPM::V3d& maximum)
{
    SPM::Matrix4x4 m;
    m.m[0][0] = 2.0f / (maximum.x - minimum.x);
    m.m[1][1] = 2.0f / (maximum.y - minimum.y);
    m.m[2][2] = 1.0f / (maximum.z - minimum.z);
    m.m[3][0] = -(minimum.x + maximum.x) / (maximum.x - minimum.x);
    m.m[3][1] = -(minimum.y + maximum.y) / (maximum.y - minimum.y);
    // With z from 2 to 10: 2/8 - 2/8 = 0 and 10/8 - 2/8 = 1.
    m.m[3][2] = -minimum.z / (maximum.z - minimum.z);
    m.m[3][3] = 1.0f;
    return m;
}

} // namespace DPY
