#pragma once

#include <string>

namespace ModelGen
{
struct Animation;
struct ModelSource;
struct Texture;

// The animation file of one of the model's animations: "<model>_<animation>.anim".
std::string AnimationFileName(const ModelSource& source, const Animation& animation);

// The model's files under the data folder: the body ".mdb", the ".mdm", an animation file per
// animation in the files folder, and the PNG textures in the textures folder. False with a
// report when one cannot be written.
bool WriteModelFiles(const ModelSource& source, const std::string& dataFolder);

// The bytes as the whole file; false with a report when it cannot be written.
bool WriteFile(const std::string& path, const std::string& bytes);

// The texture's pattern as a PNG file.
bool WriteTexture(const Texture& texture, const std::string& path);
} // namespace ModelGen
