#pragma once

// CLN conventions
// - Space, vectors and angles as in SPM (math/SPM/Scalar.h): row vectors, y up, degrees.
// - Shapes: a Segment is Origin + Direction * [0, Length] with a unit Direction, a ray from
//   kUnboundedLength on; boxes keep half sizes, and an OBox's Orientation rows are its axes; an
//   AACylinder stands along y; a Capsule is a Segment with a Radius; a Frustum's plane normals
//   point inwards.
// - Pairs: each visitor implements a pair in dispatch order (GeometricObject.h) and
//   SymmetricPairVisitor serves the reverse. A contact's Normal is a unit vector from the second
//   shape towards the first; Depth is the penetration, for a segment the distance along it.
// - Touching counts as meeting: spheres within 0.0001 of their squared reach, oriented boxes
//   within 0.0001 on every axis, and frustum classification adds 0.0001 to a sphere's radius.
// - Parallel directions: a segment is parallel to a triangle when its direction's dot with the
//   unnormalised normal is within 0.00001; segments and capsule axes when one minus their squared
//   cosine is below 0.00001; box edges below a squared sine of 1e-12, 2D segments of 1e-10.
// - Several pair routines use SPM's fast lengths, so there a distance under 0.01 reads as 0;
//   the hull builder scales its cloud to a unit box and uses true lengths.

// Every shape of the pair dispatch.
#include "math/CLN/AABox.h"
#include "math/CLN/AACylinder.h"
#include "math/CLN/Capsule.h"
#include "math/CLN/Frustum.h"
#include "math/CLN/OBox.h"
#include "math/CLN/Segment.h"
#include "math/CLN/Sphere.h"
