/*
 * Draws each pass from the index range the mesh shader gives for it, and skips passes without one.
 */
#include "display/MeshShaderStrategy.h"

#include "display/MeshShader.h"

#include <algorithm>

namespace DPY
{
void MeshShaderStrategy::Render(int32_t pass)
{
    if (const IndexBufferRange* range = meshShader_.RangeOfPass(pass))
        meshShader_.RenderPrimitive(*range);
}

bool MeshShaderStrategy::SkipPass(int32_t pass)
{
    const IndexBufferRange* range = meshShader_.RangeOfPass(pass);
    // A range with zero or negative primitives is skipped too.
    return !range || range->PrimitiveCount <= 0;
}
} // namespace DPY
