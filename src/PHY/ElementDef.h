#pragma once

#include "core/XML/DomElementFwd.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <map>
#include <string>

namespace PHY
{
class ActorDef;
class Element;
class MaterialDef;
namespace Joints
{
class JointDef;
} // namespace Joints

// The physics of a kind of object, shared by every element made from it: actors, joints
// and materials by name.
class ElementDef : public gc_cleanup
{
public:
    virtual ~ElementDef() = default;

    // Stores the material under the name, without renaming it.
    virtual void AddMaterialDef(const std::string& name, MaterialDef* material);
    // A new element: its own space if asked, the actors in name order (the root one as
    // root, else the first with a geom), then the joints in name order.
    virtual Element* CreateElement();

    // The material of that name, made with the defaults and stored when missing.
    MaterialDef* GetMaterialDef(const std::string& name);
    MaterialDef* FindMaterialDef(const std::string& name) const;
    // Adds or changes the materials and actors a "physicmodel" element describes. An
    // element naming a stored definition of another kind is skipped with a warning.
    void ReadXML(const xercesc::DOMElement* physicModel);
    void SetCollideBits(uint32_t bits);
    void SetCategoryBits(uint32_t bits);

    ActorDef* RootActor = nullptr;
    std::map<std::string, ActorDef*> ActorDefMap;
    std::map<std::string, Joints::JointDef*> JointDefMap;
    std::map<std::string, MaterialDef*> MaterialDefMap;
    bool OwnSpace = false;
};
} // namespace PHY
