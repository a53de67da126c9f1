/*
 * Render brackets a derived class's RenderTriangles between the shared batch's Begin and Flush;
 * AddTriangles hands each call's triangles to that batch and drops them when there is none.
 */
#include "PHY/TriangleRenderable.h"

#include "PHY/DebugDrawing.h"
#include "PHY/TriangleBatch.h"

namespace PHY
{
void TriangleRenderable::Render()
{
    TriangleBatch* batch = GetTriangleBatch();
    if (!IsTriangleRenderOn() || !batch)
        return;
    batch->Begin();
    RenderTriangles();
    batch->Flush();
}

void TriangleRenderable::AddTriangles(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                                      const std::vector<uint32_t>& colours)
{
    if (TriangleBatch* batch = GetTriangleBatch())
        batch->AddTriangles(indices, vertices, colours);
}
} // namespace PHY
