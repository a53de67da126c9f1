#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace DI
{
// The states of a device's switches (keys, buttons) as its reads give them, from
// changes that come as events between the reads. A read takes the waiting changes
// in order up to the first one that would change a switch a second time: each read
// is a state the device really passed through, and a switch pressed and released
// between two reads reads down once and up at the next read, however slow the
// frames that read it.
class SwitchStates
{
public:
    static constexpr size_t kSwitches = 256;
    using States = std::array<uint8_t, kSwitches>;

    // A switch's new state; nothing when it is the state the switch already heads for.
    void Change(uint8_t index, uint8_t state);
    // Takes the changes this read may take and gives the states then.
    const States& Read();
    // Reads from now on start at these states, nothing waiting: for a device that
    // did not follow the events for a while.
    void Restart(const States& states);

private:
    // A device nobody reads folds its oldest changes past this many into its state.
    static constexpr size_t kMaxWaiting = 256;

    struct PendingChange
    {
        uint8_t index;
        uint8_t state;
    };

    States read_{};
    States latest_{};
    std::deque<PendingChange> waiting_;
};
} // namespace DI
