/*
 * Runs a playlist separately for each emitter. places_ maps each emitter to its index and the item
 * bound to it, and SwitchTo is where the old item is detached and the new one attached. Attach,
 * Stop and Rewind reset the place and bind the first item; Update advances once the emitter has
 * stopped playing. Play and Pause register and unregister the emitter only when NeedsUpdate asks
 * for it. Item names are resolved through the sound manager each time an item is bound, and
 * RandomSound replaces reset and advance with a random draw.
 */
#include "sound/Playlist.h"

#include "core/SYS/Random.h"
#include "sound/PlaylistProperties.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundManager.h"

#include <utility>

namespace SND
{
// Each playlist's generator is seeded with a draw from SYS::Random.
Playlist::Playlist(Order order) : ManagedBuffer(nullptr), order_(order), generator_(SYS::Random()) {}

void Playlist::Attach(SoundEmitter& emitter)
{
    // Reset picks the start index, reshuffling a shuffled list, before the item at that index is
    // bound.
    Reset(emitter);
    SwitchTo(emitter, GetItem(emitter, PlaceOf(emitter).index));
}

void Playlist::Detach(SoundEmitter& emitter)
{
    // Unregistered first: the emitter may be on its way out.
    Unregister(emitter);
    const auto found = places_.find(&emitter);
    if (found == places_.end())
        return;
    // The bound item is detached so that it lets go of the emitter before the place is forgotten.
    if (found->second.item)
        found->second.item->Detach(emitter);
    places_.erase(found);
}

void Playlist::Play(SoundEmitter& emitter)
{
    // Only a playlist that moves on by itself is registered; a non-looping random sound plays its
    // one item without it.
    if (NeedsUpdate())
        Register(emitter);
    if (SoundBuffer_ABC* item = GetCurrentItem(emitter))
        item->Play(emitter);
}

void Playlist::Pause(SoundEmitter& emitter)
{
    if (NeedsUpdate())
        Unregister(emitter);
    if (SoundBuffer_ABC* item = GetCurrentItem(emitter))
        item->Pause(emitter);
}

void Playlist::Stop(SoundEmitter& emitter)
{
    StartOver(emitter, &SoundBuffer_ABC::Stop);
}

void Playlist::Rewind(SoundEmitter& emitter)
{
    StartOver(emitter, &SoundBuffer_ABC::Rewind);
}

// end points to the item's Stop or Rewind; the first item of a fresh order is then bound but not
// played.
void Playlist::StartOver(SoundEmitter& emitter, void (SoundBuffer_ABC::*end)(SoundEmitter&))
{
    if (NeedsUpdate())
        Unregister(emitter);
    if (SoundBuffer_ABC* item = GetCurrentItem(emitter))
        (item->*end)(emitter);
    Reset(emitter);
    SwitchTo(emitter, GetItem(emitter, PlaceOf(emitter).index));
}

void Playlist::Update(SoundEmitter& emitter)
{
    SoundBuffer_ABC* item = GetCurrentItem(emitter);
    // Nothing to do while the item still plays, or after a list has ended with no item bound.
    if (!item || emitter.IsPlaying())
        return;
    // The finished item is stopped before Next detaches it.
    item->Stop(emitter);
    Next(emitter);
    if (SoundBuffer_ABC* next = GetCurrentItem(emitter))
        next->Play(emitter);
}

void Playlist::Reset(SoundEmitter& emitter)
{
    PlaceOf(emitter).index = 0;
    // The names are shuffled in place, so the new order is shared by every emitter of this
    // playlist.
    if (order_ == kShuffled)
        Shuffle();
}

void Playlist::Next(SoundEmitter& emitter)
{
    const uint32_t index = PlaceOf(emitter).index;
    // With 3 items at index 2, a looping list starts over; otherwise its item is unbound and the
    // list ends.
    if (index + 1 < GetItemCount())
        SwitchTo(emitter, GetItem(emitter, index + 1));
    else if (loop)
    {
        Reset(emitter);
        SwitchTo(emitter, GetItem(emitter, PlaceOf(emitter).index));
    }
    else
        SwitchTo(emitter, nullptr);
}

void Playlist::Previous(SoundEmitter& emitter)
{
    const uint32_t index = PlaceOf(emitter).index;
    if (index > 0)
        SwitchTo(emitter, GetItem(emitter, index - 1));
    else if (loop)
    {
        Reset(emitter);
        // Going back from the first item with loop on wraps to the last one, after Reset has
        // reshuffled a shuffled list.
        SwitchTo(emitter, GetItem(emitter, GetItemCount() - 1));
    }
    else
        SwitchTo(emitter, nullptr);
}

void Playlist::SetItemCount(uint32_t count)
{
    itemNames_.clear();
    for (uint32_t index = 0; index < count; ++index)
        itemNames_.push_back(PlaylistProperties::GetItemName(name_, index));
}

SoundBuffer_ABC* Playlist::GetItem(SoundEmitter& emitter, uint32_t index)
{
    if (index >= GetItemCount())
        return nullptr;
    // The index is stored before the manager lookup, so it moves even when there is no manager and
    // null is returned.
    PlaceOf(emitter).index = index;
    SoundManager* manager = SoundManager::InstancePointer();
    if (!manager)
        return nullptr;
    SoundBuffer_ABC* item = manager->Get(itemNames_[index]);
    // A name the manager cannot give falls back to its fallback buffer, so the list keeps going.
    return item ? item : manager->GetFallbackBuffer();
}

SoundBuffer_ABC* Playlist::GetCurrentItem(const SoundEmitter& emitter) const
{
    // const_cast only builds the map key; the map is not changed.
    const auto found = places_.find(const_cast<SoundEmitter*>(&emitter));
    return found == places_.end() ? nullptr : found->second.item;
}

void Playlist::SwitchTo(SoundEmitter& emitter, SoundBuffer_ABC* item)
{
    Place& place = PlaceOf(emitter);
    // The old item is detached before it is replaced, so it stops holding the emitter; the same
    // item is detached and attached again.
    if (place.item)
        place.item->Detach(emitter);
    place.item = item;
    if (item)
        item->Attach(emitter);
}

void Playlist::Shuffle()
{
    // A Fisher-Yates shuffle: each position i swaps with one drawn from 0 to i.
    for (size_t i = 1; i < itemNames_.size(); ++i)
        std::swap(itemNames_[i], itemNames_[Draw() % (i + 1)]);
}

void RandomSound::Reset(SoundEmitter& emitter)
{
    // An empty list keeps index 0, which GetItem then turns into null.
    PlaceOf(emitter).index = GetItemCount() ? Draw() % GetItemCount() : 0;
}

void RandomSound::Next(SoundEmitter& emitter)
{
    // Without loop a random sound ends after its first item; with loop, each advance draws a fresh
    // index, which may repeat the last one.
    if (loop)
    {
        Reset(emitter);
        SwitchTo(emitter, GetItem(emitter, PlaceOf(emitter).index));
    }
    else
        SwitchTo(emitter, nullptr);
}
} // namespace SND
