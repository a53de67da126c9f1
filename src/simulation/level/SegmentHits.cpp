/*
 * Gathers the tree elements a segment crosses into a multimap keyed by distance along the segment.
 * Each cell's box is tested first, so only elements in crossed boxes get the costlier
 * bounding-volume test.
 */
#include "simulation/level/SegmentHits.h"

#include "math/CLN/Contact.h"
#include "math/CLN/IntersectionCalculator.h"
#include "math/CLN/IntersectionTester.h"
#include "math/CLN/Segment.h"
#include "world/SpatialBinaryTree.h"

namespace LSD
{
void CollectSegmentHits(WLD::Detail::SpatialBinaryTree& tree, const CLN::Segment& segment, SegmentHits& hits)
{
    tree.Traverse(0,
                  [&](WLD::Detail::TreeCell& cell)
                  {
                      // A false answer makes the traversal skip this missed box.
                      if (!CLN::TestIntersection(segment, cell.box))
                          return false;
                      for (WLD::Detail::TreeElement* element : cell.elements)
                      {
                          CLN::Contact contact;
                          // The key is the contact's distance from the segment's origin, so
                          // iterating the multimap goes nearest first; equal distances are all
                          // kept.
                          if (CLN::ComputeIntersection(segment, element->GetBoundingVolume(), contact))
                              hits.emplace(segment.GetDistanceFromOrigin(contact.Position), element);
                      }
                      return true;
                  });
}
} // namespace LSD
