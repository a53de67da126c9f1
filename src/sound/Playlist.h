#pragma once

#include "sound/ManagedBuffer.h"

#include <cstdint>
#include <gc/gc_allocator.h>
#include <gc/gc_cpp.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace SND
{
// A sound made of other sounds of the cache, its items, named
// "<playlist>&&<index>". Bound to an emitter it binds its current item there;
// when the item has finished, the streaming thread moves on to the next one.
// Every emitter keeps its own place in the list.
class Playlist : public ManagedBuffer, public gc_cleanup
{
public:
    enum Order
    {
        kSequence = 0,
        kShuffled = 1,
    };

    // Seeds the playlist's own generator from the program's (main thread).
    explicit Playlist(Order order = kSequence);

    bool IsLoaded() const override { return true; }
    bool IsEmpty() const override { return itemNames_.empty(); }
    void Attach(SoundEmitter& emitter) override;
    void Detach(SoundEmitter& emitter) override;
    void Play(SoundEmitter& emitter) override;
    void Stop(SoundEmitter& emitter) override;
    void Pause(SoundEmitter& emitter) override;
    void Rewind(SoundEmitter& emitter) override;
    std::string GetName() const override { return name_; }
    // When the emitter's item has finished: the next one, playing.
    void Update(SoundEmitter& emitter) override;

    // Back to the first item; a shuffled list is shuffled again.
    virtual void Reset(SoundEmitter& emitter);
    virtual void Previous(SoundEmitter& emitter);
    virtual void Next(SoundEmitter& emitter);
    // Whether the streaming thread has to move the list on.
    virtual bool NeedsUpdate() const { return true; }

    void SetName(const std::string& name) { name_ = name; }
    // The names of items 0 to count - 1, in order.
    void SetItemCount(uint32_t count);
    uint32_t GetItemCount() const { return static_cast<uint32_t>(itemNames_.size()); }
    const std::vector<std::string>& GetItemNames() const { return itemNames_; }
    // The item at that index, made the emitter's current index; the fallback
    // buffer for an item that cannot be loaded; null past the end (the index stays).
    SoundBuffer_ABC* GetItem(SoundEmitter& emitter, uint32_t index);
    // What the emitter plays now; null when none.
    SoundBuffer_ABC* GetCurrentItem(const SoundEmitter& emitter) const;

protected:
    struct Place
    {
        uint32_t index = 0;
        SoundBuffer_ABC* item = nullptr;
    };

    // Unbinds the current item and binds the new one (or none).
    void SwitchTo(SoundEmitter& emitter, SoundBuffer_ABC* item);
    Place& PlaceOf(SoundEmitter& emitter) { return places_[&emitter]; }
    // A draw of the playlist's own generator: the program's one is main-thread only.
    uint32_t Draw() { return static_cast<uint32_t>(generator_()); }

private:
    // Ends the current item (stop or rewind) and binds the first of a fresh order.
    void StartOver(SoundEmitter& emitter, void (SoundBuffer_ABC::*end)(SoundEmitter&));
    void Shuffle();

    std::string name_;
    Order order_;
    std::vector<std::string> itemNames_;
    // Scanned: the playlist holds the items it plays.
    std::map<SoundEmitter*, Place, std::less<SoundEmitter*>, traceable_allocator<std::pair<SoundEmitter* const, Place>>>
        places_;
    std::mt19937 generator_;
};

// A playlist that plays an item drawn at random; without loop it plays one
// item once and is never updated.
class RandomSound : public Playlist
{
public:
    RandomSound() = default;

    void Reset(SoundEmitter& emitter) override;
    void Previous(SoundEmitter& emitter) override { Next(emitter); }
    void Next(SoundEmitter& emitter) override;
    bool NeedsUpdate() const override { return loop; }
};
} // namespace SND
