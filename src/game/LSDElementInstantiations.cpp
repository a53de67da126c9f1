/*
 * Explicitly instantiates, with the game's traits, the simulation's attribute, definition,
 * element, level and path-finding templates, so they are compiled once here; the included .inl
 * files supply their bodies, and the headers declare them extern so other files do not compile
 * them again. It also defines the inventory object's two overrides: the object joins only the
 * level's inventory list, and its definition creates inventory objects.
 */
#include "game/InventoryObject.h"
#include "game/InventoryObjectDef.h"
#include "simulation/elements/DefinitionXmlLoader.inl"
#include "simulation/level/Level.inl"
#include "simulation/navigation/PathFinder.inl"

template class LSD::AttributeHolder<Orvane::LSDTraits>;
template class LSD::EltDef_ABC<Orvane::LSDTraits>;
template class LSD::ObjectDef<Orvane::LSDTraits>;
template class LSD::AgentDef<Orvane::LSDTraits>;
template class LSD::PhysicTriggerDef<Orvane::LSDTraits>;
template class LSD::EltDefManager<Orvane::LSDTraits>;
template class LSD::DefinitionXmlLoader<Orvane::LSDTraits>;
// Function templates need their own explicit instantiation, one line per signature.
template void LSD::ReadStandardDefinitions(const std::string&, LSD::EltDefManager<Orvane::LSDTraits>&);
template void LSD::ReadAttributesXml(LSD::AttributeHolder<Orvane::LSDTraits>&, const xercesc::DOMElement*);
template class LSD::Element<Orvane::LSDTraits>;
template class LSD::Object<Orvane::LSDTraits>;
template class LSD::PhysicTrigger<Orvane::LSDTraits>;
template class LSD::Agent<Orvane::LSDTraits>;
template class LSD::Level<Orvane::LSDTraits>;
template class LSD::Cell<Orvane::LSDTraits>;
template class LSD::LevelRoom<Orvane::LSDTraits>;
template class LSD::PathFinderByCell<Orvane::LSDTraits>;
template class LSD::PathFinder<Orvane::LSDTraits>;
template class LSD::LinePathTest<Orvane::LSDTraits>;
template class LSD::InaccessibleCellOnLineFinder<Orvane::LSDTraits>;
template class LSD::LineVisibilityDetermination<Orvane::LSDTraits>;

namespace Orvane
{
void InventoryObject::AddToLevelLists(LSD::Level<LSDTraits>& level)
{
    level.AddInventoryObject(*this);
}

LSD::Element<LSDTraits>* InventoryObjectDef::CreateElement(const std::string& name, LSD::Level<LSDTraits>& level)
{
    // Each element this definition creates is built as an InventoryObject from the given name and
    // level.
    return MakeElement<InventoryObject>(name, level);
}
} // namespace Orvane
