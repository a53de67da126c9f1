#pragma once

#include "core/SYS/ChunkFile.h"
#include "core/SYS/Symbol.h"
#include "math/SPM/Track.h"
#include "model/AnimKey.h"
#include "model/ChunkReader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MDL
{

using BoneTrack = std::pair<SYS::Symbol, SPM::TrackLinear<AnimKey>>;

// The animation file: a version chunk, then a data chunk with the clip's header, a block of pivot
// displacement keys and bone tracks, and a second block of the same form. Every read stays inside
// the data chunk, and every count is checked against the bytes left before anything is allocated.
class AnimFile
{
public:
    // One timed effect of the clip; a negative effect index is an empty slot.
    struct TriggerSlot
    {
        int8_t EffectIndex = -1;
        // Into the model's hot-point names; bit 7 is not part of it.
        uint8_t HookIndex = 0;
        uint16_t DelayMs = 0;
    };
    struct Header
    {
        int32_t TimeToSwitch = 0;
        // Bit 0 can sync, bit 2 loops.
        int32_t Flags = 0;
        TriggerSlot Triggers[8];
    };
    struct DisplacementKey
    {
        SPM::V3d Position;
        SPM::Quat Rotation;
        float Time = 0.0f;
    };

    // Opens the file and reads its version: false when it cannot, or for a version from 3.12 up.
    bool Open(const std::string& path);
    // Opens the data chunk after the version chunk; false when there is none.
    bool OpenData();

    // The clip header with its trigger slots.
    bool ReadHeader(Header& header);
    // A displacement key count and its keys.
    bool ReadDisplacementKeys(std::vector<DisplacementKey>& keys);
    // A displacement block and a track block: the displacement keys are skipped; with a track
    // count in the file, tracks is resized to it (new tracks empty and linear); each track's keys
    // are replaced.
    bool ReadTrackBlock(std::vector<BoneTrack>& tracks);

    const SYS::FileVersion& Version() const { return version_; }
    bool IsAtLeast(uint16_t major, uint16_t minor) const
    {
        return version_.major > major || (version_.major == major && version_.minor >= minor);
    }
    // Files up to 3.7 give no track count.
    bool HasTrackCount() const { return !(version_.major <= 3 && version_.minor <= 7); }

private:
    SYS_ChunkFile file_;
    SYS::FileVersion version_;
    ChunkReader data_{file_};
};

} // namespace MDL
