/*
 * Shared helpers for the world tests: a frame counter setter for the visibility stamps, cameras
 * placed by node translation, boxes from corners, box-shaped frustums, and BoxElement, a tree
 * element whose bounding volume is a movable axis-aligned box and whose renders are counted.
 */
#pragma once

#include "core/SYS/FpsCounter.h"
#include "math/CLN/AABox.h"
#include "math/CLN/Frustum.h"
#include "world/AbstractTreeElement.h"

#include <cstdint>

namespace WorldTest
{
using WLD::Detail::SpatialBinaryTree;
using WLD::Detail::TreeCell;
using WLD::Detail::TreeElement;

// Sets the frame counter that the visibility stamps compare against.
inline void SetFrame(std::int32_t frame)
{
    // Tests only pass non-negative frames, so the unsigned counter holds them unchanged.
    SYS::FpsCounter.totalFrames = static_cast<std::uint32_t>(frame);
}

inline SPM::Camera MakeCameraAt(const SPM::V3d& position)
{
    SPM::Camera camera;
    // Identity rotation with the translation set to position; view distances are measured from
    // this node.
    camera.Node.SetLocalMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), position));
    return camera;
}

inline CLN::AABox MakeBox(const SPM::V3d& minimum, const SPM::V3d& maximum)
{
    CLN::AABox box;
    box.SetMinMax(minimum, maximum);
    return box;
}

// A frustum shaped like an axis-aligned box, normals pointing in.
inline CLN::Frustum MakeBoxFrustum(const SPM::V3d& minimum, const SPM::V3d& maximum)
{
    CLN::Frustum frustum;
    const SPM::V3d normals[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const float lows[3] = {minimum.x, minimum.y, minimum.z};
    const float highs[3] = {maximum.x, maximum.y, maximum.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Each axis gets a pair of planes: an inward normal with the low bound as distance, and
        // the flipped normal with the negated high bound. For x in 0 to 20, a point at x = 5 gives
        // 5 against 0 and -5 against -20.
        frustum.Plane[2 * axis].Normal = normals[axis];
        frustum.Plane[2 * axis].Distance = lows[axis];
        frustum.Plane[2 * axis + 1].Normal = -normals[axis];
        frustum.Plane[2 * axis + 1].Distance = -highs[axis];
    }
    const CLN::AABox box = MakeBox(minimum, maximum);
    // Half size and bounding sphere come from the same box as the planes.
    frustum.HalfSize = box.HalfSize;
    frustum.BoundingSphere = box.BoundingSphere;
    return frustum;
}

// A tree element whose bounding volume is an axis-aligned box.
class BoxElement : public TreeElement
{
public:
    explicit BoxElement(const CLN::AABox& box, bool transparent = false) : box_(box) { SetTransparent(transparent); }
    BoxElement(const SPM::V3d& minimum, const SPM::V3d& maximum, bool transparent = false)
        : BoxElement(MakeBox(minimum, maximum), transparent)
    {
    }
    const CLN::Volume_ABC& GetBoundingVolume() const override { return box_; }
    void Render() override { ++renders; }
    // Only the box changes; the tree learns of the move through Relocate or InsertFrom.
    void MoveTo(const SPM::V3d& minimum, const SPM::V3d& maximum) { box_ = MakeBox(minimum, maximum); }

    int renders = 0;

private:
    CLN::AABox box_;
};

inline int DepthOf(const TreeElement& element)
{
    // -1 means the element is in no cell.
    return element.GetTreeCell() ? element.GetTreeCell()->depth : -1;
}
} // namespace WorldTest
