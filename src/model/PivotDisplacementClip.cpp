/*
 * Reads the displacement keys of an animation file into a linear track of accumulated root
 * displacements, and samples that track into a matrix. LoadFromAnimFile turns the file's per-key
 * steps into running sums. Evaluate converts the key sampled at CurrentTime into the Displacement
 * that ApplyDisplacement hands out.
 */
#include "model/PivotDisplacementClip.h"

#include "model/AnimFile.h"

#include <algorithm>

namespace MDL
{

namespace
{
bool IsIdentity(const AnimFile::DisplacementKey& key)
{
    const SPM::Quat& identity = SPM::Quat::GetIdentity();
    // The position must match exactly, but the imaginary part of the rotation only nearly.
    return key.Position == SPM::V3d() && key.Rotation.RealPart == identity.RealPart &&
           key.Rotation.ImaginaryPart.IsNearlyEqual(identity.ImaginaryPart);
}
} // namespace

PivotDisplacementClip* PivotDisplacementClip::LoadFromAnimFile(const std::string& path, float& duration)
{
    AnimFile file;
    AnimFile::Header header;
    std::vector<AnimFile::DisplacementKey> keys;
    if (!file.Open(path) || !file.OpenData() || !file.ReadHeader(header) || !file.ReadDisplacementKeys(keys))
        return nullptr;
    SPM::TrackLinear<AnimKey> track;
    bool allIdentity = true;
    for (const AnimFile::DisplacementKey& read : keys)
    {
        allIdentity = allIdentity && IsIdentity(read);
        SPM::Key<AnimKey> key;
        key.Time = read.Time;
        key.Value = {read.Position, read.Rotation};
        if (!track.Keys.empty())
        {
            // The file holds steps from one key to the next; the track holds the sums.
            const AnimKey& last = track.Keys.back().Value;
            // A key that is not later than the previous one is dropped, and its step is not added.
            // With times 0, 1, 1, 2, the second key at 1 is lost.
            if (read.Time <= track.Keys.back().Time)
                continue;
            key.Value.Position = last.Position + read.Position;
            // The new step is multiplied on the left of the accumulated rotation.
            key.Value.Rotation.SetFromMatrix(read.Rotation.GetMatrix() * last.Rotation.GetMatrix());
        }
        track.Keys.push_back(key);
        track.Duration = std::max(track.Duration, key.Time);
    }
    duration = track.Duration;
    // duration is already set, even when null is returned.
    if (allIdentity || track.Keys.empty())
        return nullptr;
    track.UpdateKeys();
    auto* definition = new PivotDisplacementClipDef;
    definition->Track = track;
    return new PivotDisplacementClip(definition);
}

void PivotDisplacementClip::Evaluate()
{
    AnimKey key;
    // Hint carries the key index found last time, so the next search starts there.
    Hint = Definition->Track.Evaluate(key, CurrentTime, Hint);
    Displacement = SPM::Mtx4(key.Rotation.GetMatrix(), key.Position);
}

} // namespace MDL
