#pragma once

#include <string>

namespace PHY
{
class ElementDef;
} // namespace PHY

// The text source of a physics description: a "physicsdescription" element holding one
// "physicmodel" (read as element definitions read it), then what that format cannot say:
//   root="<actor>"                      the root actor, on the "physicsdescription" element
//   <surface name="" friction="" bounce=""/>   a material's front frictions and bounce ratio
//   <joint name="" actor1="" actor2="" free="tx ty tz rx ry rz">
//     <anchor/> <axis/> <axis2/>        vectors of "x", "y", "z"
//   </joint>
// An actor name that the model does not define leaves that side of the joint on the world.
namespace PhysicsSource
{
// The definition, or null with a report when the file does not parse.
PHY::ElementDef* Read(const std::string& path);
// The definition as a ".phy" file, XML or binary; false with a report on failure.
bool Write(const PHY::ElementDef& definition, const std::string& path, bool xml);
} // namespace PhysicsSource
