#pragma once

#include "core/SYS/Symbol.h"
#include "model/BodyExtras.h"

#include <string>

namespace MDL
{

class AbstractClip;
class BodyEffects;
class CompositeClip;
class Indexer;
class ModelDef;
class Skeleton;
class TextureAnimsInfo;

// The archive a model file's resources are registered under: the name with ".mdm" unless it
// already ends so.
SYS::Symbol GetArchiveKey(const std::string& name);

// The definition of the ".mdm" file of the name, its resources registered with the indexer
// under GetArchiveKey (name) and its defaults resolved; null when no file gives one.
ModelDef* LoadModelDef(const std::string& name, Indexer& indexer);
// Reads the name's ".mdm" file: as given (inside the data and home folders), else from the
// "bin" folder of the first search path that has it. False, without a report, when none does.
bool LoadModelFile(ModelLoadContext& context, const std::string& name, const Indexer& indexer);
// The bodies and animations of one ".mdm" file into the context's definition, optimised as the
// model manager's switches say; false when no body gives a geometry.
bool ReadModelFile(ModelLoadContext& context, const std::string& file);

// The clip of an animation file becomes the definition's animation of that name.
void AddAnimation(ModelLoadContext& context, const std::string& name, const std::string& file,
                  const BodyEffects& bodyEffects, TextureAnimsInfo& textureAnims);
// The parts an animation file and the body's texture animations give, as one clip: a composite
// when there are two or more. Null when the file cannot be read.
AbstractClip* LoadAnimation(const std::string& file, const std::string& modelName, const std::string& animation,
                            const BodyEffects& bodyEffects, TextureAnimsInfo& textureAnims, Skeleton* skeleton);
// Copies of the texture animations listed under the animation's name, else under the file's
// name, in a composite lasting the duration; null when there are none.
CompositeClip* LoadTextureAnimations(const std::string& file, const std::string& modelName,
                                     const std::string& animation, float duration, TextureAnimsInfo& textureAnims);

} // namespace MDL
