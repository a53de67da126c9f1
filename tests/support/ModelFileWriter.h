#pragma once

#include "support/AnimFileWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace ZephTest
{
// A ".mdm" file: the version, the header of counts and list indices, the five name lists.
struct MdmContent
{
    uint16_t major = 1;
    uint16_t minor = 1;
    std::vector<int32_t> bodyIndices;
    std::vector<int32_t> animationFileIndices;
    std::vector<int32_t> animationNameIndices;
    std::vector<std::string> lists[5];
    // Lists written; fewer than five make a short file.
    int listCount = 5;
};

// Pieces of model chunk files (".mdm" and ".mdb"), in the layout of animation files' chunks.
struct ModelFileWriter
{
    static std::string Version(uint16_t major, uint16_t minor, const std::string& text = "test")
    {
        std::string data;
        AnimFileWriter::Put(data, major);
        AnimFileWriter::Put(data, minor);
        AnimFileWriter::Put(data, uint32_t(text.size() + 1));
        data.append(text.c_str(), text.size() + 1);
        return AnimFileWriter::Chunk("VER.", data);
    }

    // A count, then each entry's length with its zero and its bytes.
    static std::string StringList(const std::vector<std::string>& entries)
    {
        std::string data;
        AnimFileWriter::Put(data, int32_t(entries.size()));
        for (const std::string& entry : entries)
        {
            AnimFileWriter::Put(data, int32_t(entry.size() + 1));
            data.append(entry.c_str(), entry.size() + 1);
        }
        return data;
    }

    // Text in a zero-padded field of that size.
    static std::string Fixed(const std::string& text, size_t size)
    {
        std::string field = text.substr(0, size);
        field.resize(size, '\0');
        return field;
    }

    static std::string Mdm(const MdmContent& content)
    {
        std::string header;
        AnimFileWriter::Put(header, int32_t(content.bodyIndices.size()));
        AnimFileWriter::Put(header, int32_t(content.animationFileIndices.size()));
        header.append(128, '\0');
        for (const auto* indices : {&content.animationFileIndices, &content.animationNameIndices, &content.bodyIndices})
            for (int32_t index : *indices)
                AnimFileWriter::Put(header, index);
        std::string file = Version(content.major, content.minor) + AnimFileWriter::Chunk("HEAD", header);
        for (int list = 0; list < content.listCount; ++list)
            file += AnimFileWriter::Chunk("LIST", StringList(content.lists[list]));
        return file;
    }

    static std::string Effects(const std::vector<std::pair<std::string, int32_t>>& effects)
    {
        std::string data;
        AnimFileWriter::Put(data, uint32_t(effects.size()));
        for (const auto& [name, value] : effects)
        {
            data += Fixed(name, 260);
            AnimFileWriter::Put(data, value);
        }
        return data;
    }
};
} // namespace ZephTest
