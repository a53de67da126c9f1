#pragma once

#include <string>
#include <vector>

namespace MDL
{

// What a ".mdm" model file lists: its body files and its animations, file names relative to the
// model file's folder.
class ModelFile
{
public:
    struct Animation
    {
        std::string File;
        std::string Name;
    };

    // False without a report when the file cannot be opened, does not begin with its "VER."
    // chunk or has a version this reader does not know (above 1.1); false with a report when its
    // header or lists are missing or do not hold what the header counts, or when it lists no
    // body. A list index outside its list gives the empty name, and so does a file name that
    // leaves the folder (with a report).
    bool Read(const std::string& path);

    std::vector<std::string> Bodies;
    std::vector<Animation> Animations;
};

} // namespace MDL
