/*
 * Turns a playlist description read from XML into a playlist buffer. Read takes the play order
 * from a property element and turns each accepted file child into an item description, stored in
 * the sound manager under a numbered name. CreateBuffer then builds the playlist with that many
 * item names, which the playlist resolves through the manager. Items are found only because both
 * sides number them with GetItemName.
 */
#include "sound/PlaylistProperties.h"

#include "sound/DescriptionElements.h"
#include "sound/Playlist.h"
#include "sound/SoundManager.h"
#include "sound/SoundPaths.h"
#include "sound/SoundVocabulary.h"

#include <boost/format.hpp>

namespace SND
{
SoundBuffer_ABC* PlaylistProperties::CreateBuffer()
{
    namespace V = Vocabulary;
    Playlist* playlist = nullptr;
    // Any play order other than random and shuffle, an unknown one included, gives a sequence.
    if (playOrder_ == V::kRandom)
        playlist = new RandomSound;
    else
        playlist = new Playlist(playOrder_ == V::kShuffle ? Playlist::kShuffled : Playlist::kSequence);
    playlist->SetName(GetName());
    playlist->SetItemCount(itemCount_);
    // The settings common to all descriptions are applied by the base class's Configure.
    return Configure(playlist);
}

void PlaylistProperties::Read(const xercesc::DOMElement* element)
{
    namespace V = Vocabulary;
    ForEachChild(element, V::kProperty,
                 [&](const xercesc::DOMElement* property)
                 {
                     if (GetAttributeText(property, V::kName) != V::kPlayOrder)
                         return;
                     const std::string order = GetElementText(property);
                     // An empty value counts as sequence, and the last matching property wins.
                     playOrder_ = order.empty() ? V::kSequence : order;
                 });
    SoundManager* manager = SoundManager::InstancePointer();
    // The count restarts so that reading again numbers the items from 0.
    itemCount_ = 0;
    ForEachChild(element, V::kFile,
                 [&](const xercesc::DOMElement* file)
                 {
                     // The name is built from the count so far, so a refused file takes no index
                     // and items stay numbered 0 to n-1 without gaps.
                     const std::string name = GetItemName(GetName(), itemCount_);
                     const std::string text = GetElementText(file);
                     if (!SoundManager::CheckFileName(name, text))
                         return;
                     auto* item = new BasicSoundProperties;
                     item->SetName(name);
                     item->SetRoot(GetRoot());
                     item->SetFile(NormalizeSoundPath(text));
                     // Items take the playlist's stream flag and gain as they stand when Read
                     // runs.
                     item->stream = stream;
                     item->gain = gain;
                     // Without a manager the item is still counted but not stored.
                     if (manager)
                         manager->StoreDescription(item);
                     ++itemCount_;
                 });
}

std::string PlaylistProperties::GetItemName(const std::string& playlist, uint32_t index)
{
    // Playlist "rain" and index 2 give "rain&&2".
    return (boost::format("%1%&&%2%") % playlist % index).str();
}
} // namespace SND
