#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MDL
{

class ChunkReader;

// The effects and hot-point names of a model's bodies, which animation triggers name by index.
// One per model load, shared by its bodies.
class BodyEffects
{
public:
    // Reads the body file's "HOTN" (names of every body accumulate) and "MBFX" (the last one
    // read holds) chunks; a file that cannot be opened adds nothing.
    void Read(const std::string& file);
    // A count, then records of a 260-byte name and a value; false, with the effects as they
    // were, when the chunk cannot hold them.
    bool ReadEffects(ChunkReader& data);

    // Empty when the index is out of range.
    std::string GetEffectName(int index) const;
    std::string GetHotPointName(int index) const;

    std::vector<std::pair<std::string, int32_t>> Effects;
    std::vector<std::string> HotPointNames;
};

} // namespace MDL
