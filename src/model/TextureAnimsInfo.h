#pragma once

#include "core/SYS/Symbol.h"

#include <map>
#include <string>
#include <vector>

namespace MDL
{

class ChunkReader;
class UVShiftClip;

// The texture animations of a model's bodies ("TAN2" chunks), listed by the animation they
// belong to. One per model load, shared by its bodies; it owns its clips, and the animations
// take copies of them.
class TextureAnimsInfo
{
public:
    TextureAnimsInfo() = default;
    TextureAnimsInfo(const TextureAnimsInfo&) = delete;
    TextureAnimsInfo& operator=(const TextureAnimsInfo&) = delete;
    virtual ~TextureAnimsInfo();

    // Adds the clips of the body file's "TAN2" chunks ("TXAN" records are read and dropped).
    // A file that cannot be opened adds nothing; one whose chunks do not hold their records, or
    // whose keys name offsets outside their table, adds nothing and is reported.
    void Read(const std::string& file);
    // A record count, then the records; false at the first record that does not fit.
    bool ReadChunk(ChunkReader& data, bool named);
    bool ReadRecord(ChunkReader& data, bool named);

    // The clips listed under the name. A clip shorter than the duration gets a last key there,
    // back at its first value, so that it loops with the animation; the change stays.
    std::vector<UVShiftClip*> GetClips(SYS::Symbol name, float duration);

    std::map<SYS::Symbol, std::vector<UVShiftClip*>> Clips;
};

} // namespace MDL
