#pragma once

// Every shape of the pair dispatch.
#include "math/CLN/AABox.h"
#include "math/CLN/AACylinder.h"
#include "math/CLN/Capsule.h"
#include "math/CLN/Frustum.h"
#include "math/CLN/OBox.h"
#include "math/CLN/Segment.h"
#include "math/CLN/Sphere.h"
