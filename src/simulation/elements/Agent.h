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

    bool IsAgent() const override { return true; }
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

    std::uint32_t color_;
    bool mustStop_ = false;
    Element<Traits>* actingAgent_ = nullptr;
    ActingAgentWatcher actingAgentWatcher_{*this};
};
} // namespace LSD
