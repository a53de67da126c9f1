/*
 * Builds actors from a definition. Geom definitions are kept in a map keyed by name, and the bulk
 * setters push a material or bits into every stored definition. CreateActor on either subclass
 * hands a new actor to Prepare, which stamps the definition, local matrix and name before
 * CreateGeoms fills the actor. Because std::map is ordered by key, geoms reach the actor in name
 * order, not in the order their definitions were added.
 */
#include "PHY/ActorDef.h"

#include "PHY/Actor.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Geoms/GeomDef.h"

namespace PHY
{
void ActorDef::AddGeomDef(const std::string& name, Geoms::GeomDef* definition)
{
    // The map key overrides any name the definition already had. Storing under an existing name
    // replaces the old pointer in the map; the old definition is not deleted here.
    definition->Name = name;
    GeomDefMap[name] = definition;
}

void ActorDef::SetMaterialDef(MaterialDef* material)
{
    for (auto& [name, definition] : GeomDefMap)
        if (definition)
            definition->SetMaterialDef(material);
}

void ActorDef::CreateGeoms(Actor& actor)
{
    for (auto& [name, definition] : GeomDefMap)
    {
        // Null map entries are skipped here and in the bulk setters, and so is a definition whose
        // CreateGeom returns null.
        Geoms::Geom* geom = definition ? definition->CreateGeom() : nullptr;
        if (!geom)
            continue;
        geom->SetName(name);
        geom->SetDefinition(definition);
        // Bits are copied when the geom is made. SetCollideBits or SetCategoryBits called later
        // change only the definitions, not geoms already created.
        geom->SetCategoryBits(definition->CategoryBits);
        geom->SetCollideBits(definition->CollideBits);
        actor.AddGeom(geom);
    }
}

// Each typed creator allocates a new definition and stores it through AddGeomDef, so it also
// replaces any entry of that name.
template <class Def> Def* ActorDef::Create(const std::string& name)
{
    auto* definition = new Def;
    AddGeomDef(name, definition);
    return definition;
}

Geoms::TransformDef* ActorDef::CreateTransformDef(const std::string& name)
{
    return Create<Geoms::TransformDef>(name);
}

Geoms::SphereDef* ActorDef::CreateSphereDef(const std::string& name)
{
    return Create<Geoms::SphereDef>(name);
}

Geoms::CapsuleDef* ActorDef::CreateCapsuleDef(const std::string& name)
{
    return Create<Geoms::CapsuleDef>(name);
}

Geoms::PlaneDef* ActorDef::CreatePlaneDef(const std::string& name)
{
    return Create<Geoms::PlaneDef>(name);
}

Geoms::BoxDef* ActorDef::CreateBoxDef(const std::string& name)
{
    return Create<Geoms::BoxDef>(name);
}

Geoms::GeomDef* ActorDef::GetOrCreateBoxDef(const std::string& name)
{
    const auto found = GeomDefMap.find(name);
    // Example: with a sphere stored under "hull", this returns that sphere definition; only a name
    // that is absent creates a box.
    return found != GeomDefMap.end() ? found->second : CreateBoxDef(name);
}

void ActorDef::SetCollideBits(uint32_t bits)
{
    for (auto& [name, definition] : GeomDefMap)
        if (definition)
            definition->CollideBits = bits;
}

void ActorDef::SetCategoryBits(uint32_t bits)
{
    for (auto& [name, definition] : GeomDefMap)
        if (definition)
            definition->CategoryBits = bits;
}

Actor* ActorDef::Prepare(Actor* actor)
{
    // LocalMatrix is all zeros until a reader sets it, so an unread definition gives its actor a
    // zero local matrix.
    actor->SetDefinition(this);
    actor->SetLocalMatrix(LocalMatrix);
    actor->SetName(Name);
    CreateGeoms(*actor);
    return actor;
}

Actor* PassiveActorDef::CreateActor()
{
    // The caller receives the new actor; nothing here keeps a pointer to it.
    return Prepare(new PassiveActor);
}

Actor* ActiveActorDef::CreateActor()
{
    return Prepare(new ActiveActor);
}
} // namespace PHY
