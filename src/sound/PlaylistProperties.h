#pragma once

#include "sound/SoundBufferProperties.h"

#include <cstdint>

namespace SND
{
// A sound made of other sounds, its items, each described under the name
// "<playlist>&&<index>".
class PlaylistProperties : public SoundBufferProperties
{
public:
    // A random sound for the play order "random", else a playlist in sequence or,
    // for "shuffle", shuffled; with the item names, the loop flag and the gain.
    SoundBuffer_ABC* CreateBuffer() override;
    // The play order, then one item description per "file" child, stored in the
    // sound manager under its item name.
    void Read(const xercesc::DOMElement* element) override;
    // Its files are its items'.
    bool IsSilent() const override { return false; }

    uint32_t GetItemCount() const { return itemCount_; }
    const std::string& GetPlayOrder() const { return playOrder_; }

    // "<name>&&<index>".
    static std::string GetItemName(const std::string& playlist, uint32_t index);

private:
    uint32_t itemCount_ = 0;
    std::string playOrder_;
};
} // namespace SND
