#pragma once

#include "core/SYS/Random.h"
#include "simulation/elements/Agent.h"
#include "simulation/elements/Element.inl"
#include "simulation/elements/EltDefManager.h"
#include "simulation/level/Level.h"

namespace LSD
{
template <class Traits> Agent<Traits>::Agent() : color_(0xFF000000u | (SYS::Random() % 16777215u)) {}

template <class Traits> Agent<Traits>::~Agent()
{
    if (actingAgent_)
        actingAgent_->Unwatch(actingAgentWatcher_);
}

template <class Traits> EltDef_ABC<Traits>* Agent<Traits>::FindDefinition(const std::string& name)
{
    Level<Traits>* level = this->GetLevel();
    if (!level || !level->definitions)
        return nullptr;
    return level->definitions->GetOrCreateAgentDef(SYS::Symbol(name));
}

template <class Traits> void Agent<Traits>::AddToLevelLists(Level<Traits>& level)
{
    level.AddAgent(*this);
}

template <class Traits> void Agent<Traits>::SetActingAgent(Element<Traits>* agent)
{
    if (agent == actingAgent_)
        return;
    if (actingAgent_)
        actingAgent_->Unwatch(actingAgentWatcher_);
    actingAgent_ = agent;
    if (actingAgent_)
        actingAgent_->Watch(actingAgentWatcher_);
}

template <class Traits> void Agent<Traits>::Update()
{
    Traits::Element::Update();
    UpdateOccupiedCell();
}

template <class Traits> void Agent<Traits>::ReserveCell()
{
    if (!reservedCell_)
        reservedCell_ = this->GetCell();
}

template <class Traits> void Agent<Traits>::UpdateOccupiedCell()
{
    Cell<Traits>* previous = occupiedCell_;
    occupiedCell_ = this->GetCell();
    if (Level<Traits>* level = this->GetLevel())
    {
        level->MoveAgentBetweenRooms(previous, occupiedCell_, *this);
        level->TransferReservations(previous, this, nullptr);
        level->TransferReservations(occupiedCell_, nullptr, this);
    }
}

template <class Traits> bool Agent<Traits>::IsPlayer() const
{
    static const SYS::Symbol isPlayer("IsPlayer");
    return this->HasNonZeroAttribute(isPlayer);
}
} // namespace LSD
