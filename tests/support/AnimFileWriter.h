/*
 * Serialises an AnimFileContent into the bytes of an animation file: Write lays out a VERS chunk
 * and an ANIM chunk through Chunk, whose contents come from the raw-byte Put and from PutBlock and
 * PutKey for the two key blocks. The version numbers decide which optional fields the blocks
 * carry, so a test can produce the layout of older versions from the same content.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ZephTest
{
// Writes animation files: a version chunk, then a data chunk with the clip header and two blocks
// of displacement keys and bone tracks. Chunks are a 4-character id, a 32-bit size and the data
// padded to 4 bytes; everything little-endian.
struct AnimFileContent
{
    struct Key
    {
        float position[3] = {0, 0, 0};
        float rotation[4] = {0, 0, 0, 1};
        float time = 0.0f;
    };
    struct Track
    {
        int32_t interpolation = 1;
        std::vector<Key> keys;
    };
    struct Block
    {
        std::vector<Key> displacement;
        std::vector<Track> tracks;
    };

    uint16_t major = 3;
    uint16_t minor = 11;
    std::string versionText = "test";
    int32_t timeToSwitch = 200;
    int32_t flags = 0;
    // Trigger slots: effect index (negative: empty), hook index, delay in milliseconds.
    struct Trigger
    {
        int8_t effect = -1;
        uint8_t hook = 0;
        uint16_t delay = 0;
    };
    Trigger triggers[8];
    Block first;
    Block second;
};

class AnimFileWriter
{
public:
    static std::string Write(const AnimFileContent& content)
    {
        std::string version;
        Put(version, content.major);
        Put(version, content.minor);
        // The text's length counts its terminating zero, which is written after it.
        Put(version, uint32_t(content.versionText.size() + 1));
        version.append(content.versionText.c_str(), content.versionText.size() + 1);

        std::string data;
        Put(data, content.timeToSwitch);
        Put(data, int32_t(0));
        Put(data, content.flags);
        // The triggers go out as three arrays, eight effects, then eight hooks, then eight delays,
        // rather than slot by slot: 8 + 8 + 16 = 32 bytes.
        for (const auto& trigger : content.triggers)
            Put(data, trigger.effect);
        for (const auto& trigger : content.triggers)
            Put(data, trigger.hook);
        for (const auto& trigger : content.triggers)
            Put(data, trigger.delay);
        data.append(2, '\0'); // two unread bytes
        // Versions up to 3.7 carry no track count, so 3.7 omits it and 3.8 writes it;
        // interpolation appears only from 3.10 on, so the default 3.11 has both.
        const bool trackCount = !(content.major <= 3 && content.minor <= 7);
        const bool interpolation = content.major > 3 || (content.major == 3 && content.minor >= 10);
        for (const AnimFileContent::Block* block : {&content.first, &content.second})
            PutBlock(data, *block, trackCount, interpolation);
        return Chunk("VERS", version) + Chunk("ANIM", data);
    }

    static std::string Chunk(const char* id, const std::string& data)
    {
        std::string chunk(id, 4);
        Put(chunk, uint32_t(data.size()));
        chunk += data;
        // The stated size stays the unpadded one; 13 data bytes get (4 - 1) % 4 = 3 zero bytes,
        // and 12 get none.
        chunk.append((4 - data.size() % 4) % 4, '\0');
        return chunk;
    }

    template <class T> static void Put(std::string& out, const T& value)
    {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        out.append(bytes, sizeof value);
    }

private:
    static void PutKey(std::string& out, const AnimFileContent::Key& key)
    {
        for (float f : key.position)
            Put(out, f);
        for (float f : key.rotation)
            Put(out, f);
        Put(out, key.time);
    }

    static void PutBlock(std::string& out, const AnimFileContent::Block& block, bool trackCount, bool interpolation)
    {
        Put(out, int32_t(block.displacement.size()));
        for (const auto& key : block.displacement)
        {
            PutKey(out, key);
            // Each displacement key is followed by a zero int32, so it takes 32 + 4 = 36 bytes
            // against 32 for a track key.
            Put(out, int32_t(0));
        }
        if (trackCount)
            Put(out, int32_t(block.tracks.size()));
        for (const auto& track : block.tracks)
        {
            Put(out, int32_t(track.keys.size()));
            if (interpolation)
                Put(out, track.interpolation);
            for (const auto& key : track.keys)
                PutKey(out, key);
        }
    }
};
} // namespace ZephTest
