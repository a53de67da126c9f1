#pragma once

#include "simulation/elements/Element.h"

namespace LSD
{
// An element that acts: it has a debug colour of its own, records the agent acting on it and
// the request to stop.
template <class Traits> class Agent : public Traits::Element
{
public:
    // The colour draws one random number.
    Agent();
    ~Agent() override;

    // The element's update, then the cell it stands on.
    void Update() override;
    // It stands on no cell any more.
    void ResetState() override { occupiedCell_ = nullptr; }
    bool IsAgent() const override { return true; }
    // The cell to walk back to when idle: the agent's cell, unless it has one.
    void ReserveCell() override;
    void ReleaseCell() override { reservedCell_ = nullptr; }
    EltDef_ABC<Traits>* FindDefinition(const std::string& name) override;
    // Agents join the agents; they do not grow the level's bounds.
    void AddToLevelLists(Level<Traits>& level) override;
    void SetActingAgent(Element<Traits>* agent) override;
    void SetMustStop(bool mustStop) override { mustStop_ = mustStop; }

    // "IsPlayer" exists and is not 0.
    bool IsPlayer() const;
    Element<Traits>* GetActingAgent() const { return actingAgent_; }
    bool MustStop() const { return mustStop_; }
    std::uint32_t GetDebugColor() const { return color_; }

    // The cell under the agent becomes its cell: it changes rooms with it, and reserves the free
    // cells around it while its previous cell's area is released.
    void UpdateOccupiedCell();
    Cell<Traits>* GetOccupiedCell() const { return occupiedCell_; }
    Cell<Traits>* GetReservedCell() const { return reservedCell_; }
    // Forgets both cells: the level's grid is made anew.
    void LeaveCells() { occupiedCell_ = reservedCell_ = nullptr; }

private:
    // The acting agent's destruction makes it none.
    class ActingAgentWatcher : public ElementWatcher<Traits>
    {
    public:
        explicit ActingAgentWatcher(Agent& agent) : agent_(agent) {}
        void OnElementDestroyed(Element<Traits>& /*element*/) override { agent_.actingAgent_ = nullptr; }

    private:
        Agent& agent_;
    };

    Cell<Traits>* occupiedCell_ = nullptr;
    Cell<Traits>* reservedCell_ = nullptr;
    std::uint32_t color_;
    bool mustStop_ = false;
    Element<Traits>* actingAgent_ = nullptr;
    ActingAgentWatcher actingAgentWatcher_{*this};
};
} // namespace LSD
