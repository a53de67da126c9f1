#include "game/InventoryObjectDef.h"
#include "simulation/elements/DefinitionXmlLoader.inl"

template class LSD::AttributeHolder<Orvane::LSDTraits>;
template class LSD::EltDef_ABC<Orvane::LSDTraits>;
template class LSD::ObjectDef<Orvane::LSDTraits>;
template class LSD::AgentDef<Orvane::LSDTraits>;
template class LSD::PhysicTriggerDef<Orvane::LSDTraits>;
template class LSD::EltDefManager<Orvane::LSDTraits>;
template class LSD::DefinitionXmlLoader<Orvane::LSDTraits>;
template void LSD::ReadStandardDefinitions(const std::string&, LSD::EltDefManager<Orvane::LSDTraits>&);
template void LSD::ReadAttributesXml(LSD::AttributeHolder<Orvane::LSDTraits>&, const xercesc::DOMElement*);
