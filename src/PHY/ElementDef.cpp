/*
 * Keeps materials by name and builds elements from the stored actor and joint definitions.
 * GetMaterialDef creates a missing material through FindMaterialDef and AddMaterialDef. The two
 * bit setters pass the same bits to each non-null actor definition. CreateElement makes the
 * element, then its actors, and makes the joints last, after every actor is already in the element
 * they are given.
 */
#include "PHY/ElementDef.h"

#include "PHY/Actor.h"
#include "PHY/ActorDef.h"
#include "PHY/Element.h"
#include "PHY/Joints/JointDef.h"
#include "PHY/MaterialDef.h"
#include "PHY/PhysicManager.h"
#include "PHY/Space.h"

namespace PHY
{
void ElementDef::AddMaterialDef(const std::string& name, MaterialDef* material)
{
    // Replaces whatever material was stored under the name; the replaced one is not deleted here.
    MaterialDefMap[name] = material;
}

MaterialDef* ElementDef::GetMaterialDef(const std::string& name)
{
    if (MaterialDef* material = FindMaterialDef(name))
        return material;
    // A missing name gets a default material carrying that name, and it is stored, so a second
    // call with the same name returns this same object.
    auto* material = new MaterialDef;
    material->Name = name;
    AddMaterialDef(name, material);
    return material;
}

MaterialDef* ElementDef::FindMaterialDef(const std::string& name) const
{
    const auto found = MaterialDefMap.find(name);
    return found == MaterialDefMap.end() ? nullptr : found->second;
}

void ElementDef::SetCollideBits(uint32_t bits)
{
    for (auto& [name, actor] : ActorDefMap)
        if (actor)
            actor->SetCollideBits(bits);
}

void ElementDef::SetCategoryBits(uint32_t bits)
{
    for (auto& [name, actor] : ActorDefMap)
        if (actor)
            actor->SetCategoryBits(bits);
}

Element* ElementDef::CreateElement()
{
    auto* element = new Element;
    element->SetDefinition(this);
    // The element's own space is a HashSpace built from the manager's global space.
    if (OwnSpace)
        element->SetOwnSpace(new HashSpace(*PhysicManager::InstancePointer()->GetSpace()));

    bool rootSet = false;
    for (auto& [name, definition] : ActorDefMap)
    {
        if (!definition)
            continue;
        Actor* actor = definition->CreateActor();
        // This compares pointers: the root is the actor made from the very definition RootActor
        // points to, so a RootActor that is not in the map sets no root in this loop.
        if (definition == RootActor)
        {
            element->SetRootActor(actor);
            rootSet = true;
        }
        else
            element->AddActor(actor);
    }
    // The fallback root is the first actor, in the element's actor order, that has a geom; when no
    // actor has one, no root is set here.
    if (!rootSet)
        for (Actor* actor : element->GetActors())
            if (!actor->GetGeoms().empty())
            {
                element->SetRootActor(actor);
                break;
            }

    // Joints are made in name order from the element after all its actors exist; null slots are
    // skipped.
    for (auto& [name, definition] : JointDefMap)
        if (definition)
            definition->CreateJoint(*element);
    return element;
}
} // namespace PHY
