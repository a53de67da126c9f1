#pragma once

#include "simulation/elements/Agent.inl"
#include "simulation/elements/EltDefManager.inl"
#include "simulation/elements/Object.inl"
#include "simulation/level/Level.h"

#include <algorithm>

namespace LSD
{
template <class Traits> Level<Traits>::~Level()
{
    // Elements tell the level of their destruction: the lists are emptied first.
    const ObjectList objects = std::move(objects_);
    const InventoryObjectList inventoryObjects = std::move(inventoryObjects_);
    const AgentList agents = std::move(agents_);
    for (Object<Traits>* object : objects)
        delete object;
    for (auto* object : inventoryObjects)
        delete object;
    for (Agent<Traits>* agent : agents)
        delete agent;
}

template <class Traits> void Level<Traits>::Update()
{
    walkOrder_.assign(agents_.begin(), agents_.end());
    walkOrder_.insert(walkOrder_.end(), objects_.begin(), objects_.end());
    walking_ = true;
    for (Element<Traits>* element : walkOrder_)
        if (!IsPendingDeletion(element))
            element->Update();
    walking_ = false;
    walkOrder_.clear();
    const std::vector<Element<Traits>*> deletions = std::move(pendingDeletions_);
    pendingDeletions_.clear();
    for (Element<Traits>* element : deletions)
        delete element;
}

template <class Traits> bool Level<Traits>::IsPendingDeletion(const Element<Traits>* element) const
{
    return std::find(pendingDeletions_.begin(), pendingDeletions_.end(), element) != pendingDeletions_.end();
}

template <class Traits> void Level<Traits>::AddObject(Object<Traits>& object)
{
    objects_.push_back(&object);
    object.SetLevel(this);
    object.Watch(*this);
}

template <class Traits> void Level<Traits>::AddAgent(Agent<Traits>& agent)
{
    agents_.push_back(&agent);
    agent.SetLevel(this);
    agent.Watch(*this);
}

template <class Traits> void Level<Traits>::AddInventoryObject(typename Traits::InventoryObject& object)
{
    inventoryObjects_.push_back(&object);
    object.SetLevel(this);
    object.Watch(*this);
}

template <class Traits> void Level<Traits>::AddToBounds(const Element<Traits>& element)
{
    if (!element.GetModel() || !element.GetModel()->IsValid())
        return;
    const CLN::Sphere& sphere = element.GetBoundingVolume().GetBoundingSphere();
    const float radius = sphere.Radius;
    if (3.0f * radius * radius < 0.1f)
        return;
    const SPM::V3d extent(radius, radius, radius);
    SPM::V3d minimum = sphere.Center - extent;
    SPM::V3d maximum = sphere.Center + extent;
    if (bounds_.HalfSize.SquareLength() >= 0.1f)
    {
        SPM::V3d low, high;
        bounds_.GetBounds(low, high);
        minimum.Minimize(low);
        maximum.Maximize(high);
    }
    bounds_.SetMinMax(minimum, maximum);
}

namespace LevelDetail
{
// Every occurrence of the element out of the list; true when there was one.
template <class List, class Element> bool EraseElement(List& list, const Element& element)
{
    const auto end = std::remove_if(list.begin(), list.end(),
                                    [&element](const auto* listed) {
                                        return static_cast<const void*>(static_cast<const Element*>(listed)) ==
                                               static_cast<const void*>(&element);
                                    });
    const bool found = end != list.end();
    list.erase(end, list.end());
    return found;
}
} // namespace LevelDetail

template <class Traits> void Level<Traits>::RemoveAgent(Element<Traits>& element)
{
    if (LevelDetail::EraseElement(agents_, element))
        element.Unwatch(*this);
}

template <class Traits> void Level<Traits>::RemoveObject(Element<Traits>& element)
{
    if (LevelDetail::EraseElement(objects_, element))
        element.Unwatch(*this);
}

template <class Traits> void Level<Traits>::RemoveInventoryObject(Element<Traits>& element)
{
    if (LevelDetail::EraseElement(inventoryObjects_, element))
        element.Unwatch(*this);
}

template <class Traits> void Level<Traits>::Forget(Element<Traits>& element)
{
    RemoveAgent(element);
    RemoveObject(element);
    RemoveInventoryObject(element);
}

template <class Traits> void Level<Traits>::RemoveElement(Element<Traits>& element)
{
    element.ResetState();
    element.ForEachChildElement([this](Element<Traits>& child) { RemoveElement(child); });
    Forget(element);
}

template <class Traits> void Level<Traits>::DeleteElement(Element<Traits>* element)
{
    if (!element)
        return;
    Forget(*element);
    if (!walking_)
        delete element;
    else if (!IsPendingDeletion(element))
        pendingDeletions_.push_back(element);
}

template <class Traits>
template <class List>
typename List::value_type Level<Traits>::FindElementByName(const List& list, const std::string& name)
{
    for (auto* element : list)
        if (element->GetName() == name)
            return element;
    return nullptr;
}

template <class Traits> Agent<Traits>* Level<Traits>::GetPlayerAgent()
{
    for (Agent<Traits>* agent : agents_)
        if (agent->IsPlayer())
            return agent;
    if (!agents_.empty())
        return agents_.front();
    if (!definitions)
        return nullptr;
    AgentDef<Traits>* definition = definitions->GetOrCreateAgentDef(SYS::Symbol("Player"));
    Element<Traits>* player = definition->CreateElement("Player", *this);
    player->RefreshModel();
    player->AddToLevelListsWithChildren(*this);
    return static_cast<Agent<Traits>*>(player);
}

template <class Traits> template <class Visit> void Level<Traits>::ForEachElement(Visit&& visit) const
{
    for (Agent<Traits>* agent : agents_)
        visit(static_cast<Element<Traits>&>(*agent));
    for (Object<Traits>* object : objects_)
        visit(static_cast<Element<Traits>&>(*object));
}

template <class Traits> void Level<Traits>::RegisterAllTable(const LuaPlus::LuaObject& table)
{
    LuaPlus::LuaObject all = table.CreateTable("All");
    ForEachElement([&all](Element<Traits>& element) { element.RegisterInTable(all); });
}

template <class Traits>
void Level<Traits>::RegisterInAllTable(Element<Traits>& element, const LuaPlus::LuaObject& table)
{
    element.RegisterInTable(table.GetByName("All"));
}
} // namespace LSD

#include "simulation/level/LevelGrid.inl"
