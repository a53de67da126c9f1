/*
 * Change queues event changes and Read releases them to readers; latest_ holds where each switch
 * heads, read_ what reads show, and waiting_ the changes between them.
 */
#include "platform/input/SwitchStates.h"

#include <bitset>

namespace DI
{
void SwitchStates::Change(uint8_t index, uint8_t state)
{
    if (latest_[index] == state)
        return;
    latest_[index] = state;
    waiting_.push_back({index, state});
    if (waiting_.size() > kMaxWaiting)
    {
        // Past kMaxWaiting, the oldest change goes straight into read_.
        read_[waiting_.front().index] = waiting_.front().state;
        waiting_.pop_front();
    }
}

const SwitchStates::States& SwitchStates::Read()
{
    std::bitset<kSwitches> changed;
    // Stops before a second change to one switch: with "5 down, 5 up" queued, this read shows 5
    // down and the next read shows 5 up.
    while (!waiting_.empty() && !changed[waiting_.front().index])
    {
        const PendingChange change = waiting_.front();
        waiting_.pop_front();
        read_[change.index] = change.state;
        changed.set(change.index);
    }
    return read_;
}

void SwitchStates::Restart(const States& states)
{
    read_ = states;
    latest_ = states;
    waiting_.clear();
}
} // namespace DI
