/*
 * Turns a model name into a ModelDef: finds the ".mdm" file, reads its lists, loads each body as a
 * geometry and each animation file as a clip, then registers every item with the indexer and
 * resolves the defaults. The path runs LoadModelDef, LoadModelFile, ReadModelFile, AddAnimation,
 * LoadAnimation and LoadTextureAnimations. Body effects and texture animations are gathered from
 * all bodies before any animation is loaded, so each animation sees those of every body. Clips and
 * their parts get keys of the form model + "/Animation/" + animation, plus a suffix per part.
 */
#include "model/ModelFileLoader.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "model/BodyEffects.h"
#include "model/BodyGeometry.h"
#include "model/CompositeClip.h"
#include "model/Geometry.h"
#include "model/Indexer.h"
#include "model/ModelDef.h"
#include "model/ModelFile.h"
#include "model/PivotDisplacementClip.h"
#include "model/PostureClip.h"
#include "model/ShaderConstantsModifier.h"
#include "model/TextureAnimsInfo.h"
#include "model/TriggerClip.h"

#include <algorithm>
#include <initializer_list>
#include <sys/stat.h>

namespace MDL
{
namespace
{
constexpr const char* kExtension = ".mdm";

// The last element of a path, "/" and "\" alike.
std::string FileName(const std::string& path)
{
    // "a\\b/c.mdm" gives "c.mdm"; a name with no separator is returned whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part with its separator; empty for a bare name.
std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    // "a/b.mdm" gives "a/", so the folder can be put straight in front of a listed name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Only the last dot goes: "arm.lod.msh" gives "arm.lod"; a name with no dot is kept whole.
std::string Stem(const std::string& path)
{
    const std::string name = FileName(path);
    return name.substr(0, name.find_last_of('.'));
}

// Only the file part is tested, so a dot in a folder does not count, and the test is
// case-sensitive: "hero.MDM" gets ".mdm" appended.
bool HasModelExtension(const std::string& name)
{
    const std::string file = FileName(name);
    const size_t dot = file.find_last_of('.');
    return dot != std::string::npos && file.compare(dot, std::string::npos, kExtension) == 0;
}

std::string WithModelExtension(const std::string& name)
{
    return HasModelExtension(name) ? name : name + kExtension;
}

// Folders and other non-regular entries are not counted as files.
bool IsFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Resolved inside the data and home folders; false when refused or not a file.
bool FindFile(const std::string& path, std::string& resolved)
{
    return SYS::ResolveDataPath(path, resolved) && IsFile(resolved);
}

// "hero" and "walk" give "hero/Animation/walk".
std::string AnimationKey(const std::string& modelName, const std::string& animation)
{
    return modelName + "/Animation/" + animation;
}

// The skeleton clips are bound to: that of the geometry without a name, else of the first one.
Skeleton* FindAnimationSkeleton(const ModelDef& definition)
{
    // The geometry stored under a default-constructed SYS::Symbol counts as the unnamed one.
    const auto unnamed = definition.Geometry.find(SYS::Symbol());
    const auto geometry = unnamed != definition.Geometry.end() ? unnamed : definition.Geometry.begin();
    return geometry != definition.Geometry.end() && geometry->second ? geometry->second->Skeleton : nullptr;
}
} // namespace

SYS::Symbol GetArchiveKey(const std::string& name)
{
    return SYS::Symbol(WithModelExtension(name));
}

// On failure the new definition is deleted here; on success the caller receives it.
ModelDef* LoadModelDef(const std::string& name, Indexer& indexer)
{
    ModelLoadContext context{name, new ModelDef};
    if (!LoadModelFile(context, name, indexer))
    {
        delete context.Definition;
        return nullptr;
    }
    const SYS::Symbol archive = GetArchiveKey(name);
    // Only the pre-visitor is given, so every item is registered as it is reached.
    context.Definition->Visit([&](ArchiveItem* item) { indexer.RegisterItem(archive, item); }, {});
    context.Definition->ResolveDefaults();
    return context.Definition;
}

bool LoadModelFile(ModelLoadContext& context, const std::string& name, const Indexer& indexer)
{
    const std::string fileName = WithModelExtension(name);
    std::string file;
    // The name as given is tried before any search path.
    if (FindFile(fileName, file))
        return ReadModelFile(context, file);
    // The search paths are tried in the indexer's order and the first file found is read; a file
    // that then fails to read ends the search.
    for (const std::string& searchPath : indexer.GetSearchPaths())
        if (FindFile(searchPath + "/bin/" + fileName, file))
            return ReadModelFile(context, file);
    return false;
}

bool ReadModelFile(ModelLoadContext& context, const std::string& file)
{
    ModelFile model;
    if (!model.Read(file))
        return false;
    const std::string folder = Folder(file);
    BodyEffects bodyEffects;
    TextureAnimsInfo textureAnims;
    ModelDef& definition = *context.Definition;

    // A body that gives no geometry is skipped, and its effects and texture animations are not
    // read.
    for (const std::string& body : model.Bodies)
    {
        const std::string bodyFile = folder + body;
        const std::string bodyName = Stem(body);
        Geometry* geometry = LoadBody(bodyFile, context.Name + "/Body/" + bodyName);
        if (!geometry)
            continue;
        // Two bodies with the same stem leave the later geometry in the map.
        definition.Geometry[SYS::Symbol(bodyName)] = geometry;
        bodyEffects.Read(bodyFile);
        textureAnims.Read(bodyFile);
        ReadBodyExtras(bodyFile, context, *geometry);
    }
    // Animations whose file name was emptied, and all animations when no body loaded, are not
    // loaded.
    for (const ModelFile::Animation& animation : model.Animations)
        if (!animation.File.empty() && !definition.Geometry.empty())
            AddAnimation(context, animation.Name, folder + animation.File, bodyEffects, textureAnims);
    if (model.Animations.empty() && !bodyEffects.Effects.empty())
        SYS::Report(SYS::Warning, 0, "Effect on a model with no anims not supported yet [%s]", file.c_str());

    // The key is set even when the definition turns out to have no geometry.
    definition.Key = SYS::Symbol(context.Name);
    if (definition.Geometry.empty())
        return false;
    definition.ApplyOptimization(file);
    return true;
}

void AddAnimation(ModelLoadContext& context, const std::string& name, const std::string& file,
                  const BodyEffects& bodyEffects, TextureAnimsInfo& textureAnims)
{
    ModelDef& definition = *context.Definition;
    AbstractClip* clip =
        LoadAnimation(file, context.Name, name, bodyEffects, textureAnims, FindAnimationSkeleton(definition));
    if (!clip)
        return;
    // The key of the whole clip; its parts get theirs in LoadAnimation.
    clip->Key = SYS::Symbol(AnimationKey(context.Name, name));
    // The definition owns its clips: one of the same name read before goes.
    AbstractClip*& stored = definition.Animation[SYS::Symbol(name)];
    delete stored;
    stored = clip;
}

AbstractClip* LoadAnimation(const std::string& file, const std::string& modelName, const std::string& animation,
                            const BodyEffects& bodyEffects, TextureAnimsInfo& textureAnims, Skeleton* skeleton)
{
    PostureClipDef* postureDef = PostureClipDef::Load(file);
    if (!postureDef)
        return nullptr;
    // Without a skeleton the tracks keep the names the file gives them.
    if (skeleton)
        postureDef->SetTrackNames(*skeleton);
    float duration = postureDef->Duration;
    float pivotDuration = 0.0f;
    PivotDisplacementClip* pivot = PivotDisplacementClip::LoadFromAnimFile(file, pivotDuration);
    // The longer of the posture and pivot durations also sets the length of the texture and
    // trigger parts.
    duration = std::max(duration, pivotDuration);
    CompositeClip* textures = LoadTextureAnimations(file, modelName, animation, duration, textureAnims);
    TriggerClip* trigger = TriggerClip::LoadFromAnimFile(file, bodyEffects);
    if (trigger)
    {
        trigger->Duration = duration;
        trigger->Loop = postureDef->IsLoop;
    }

    const std::string key = AnimationKey(modelName, animation);
    // A posture counts as a part only when it has tracks.
    const bool posture = !postureDef->Tracks.empty();
    if (posture)
        postureDef->Key = SYS::Symbol(key + "/SkeletalDef");
    if (pivot)
        pivot->Key = SYS::Symbol(key + "/Node");
    if (textures)
        textures->Key = SYS::Symbol(key + "/Textures");
    if (trigger)
        trigger->Key = SYS::Symbol(key + "/FX");

    // For instance a posture with tracks plus a trigger counts 2 and goes into a new composite;
    // with texture animations present, the textures composite takes the others in instead.
    const int partCount = int(posture) + int(pivot != nullptr) + int(textures != nullptr) + int(trigger != nullptr);
    if (partCount >= 2)
    {
        // The texture composite takes the other parts in.
        CompositeClip* composite = textures ? textures : new CompositeClip;
        if (posture)
        {
            auto* postureClip = new PostureClip(postureDef);
            postureClip->Key = SYS::Symbol(key + "/Skeletal");
            composite->AddPostureChild(postureClip);
        }
        else
            delete postureDef;
        if (pivot)
            composite->AddPivotChild(pivot);
        if (trigger)
            composite->AddChild(trigger);
        return composite;
    }
    if (posture)
        return new PostureClip(postureDef);
    // A lone part is the animation's clip.
    for (AbstractClip* part :
         {static_cast<AbstractClip*>(pivot), static_cast<AbstractClip*>(textures), static_cast<AbstractClip*>(trigger)})
        if (part)
        {
            delete postureDef;
            return part;
        }
    // Nothing but an empty posture: a clip that holds still for the file's duration.
    postureDef->Key = SYS::Symbol(key + "/SkeletalDef");
    return new PostureClip(postureDef);
}

CompositeClip* LoadTextureAnimations(const std::string& file, const std::string& modelName,
                                     const std::string& animation, float duration, TextureAnimsInfo& textureAnims)
{
    // Texture animations are looked up by the animation's name first, then by the stem of its
    // file.
    std::vector<UVShiftClip*> clips = textureAnims.GetClips(SYS::Symbol(animation), duration);
    if (clips.empty())
        clips = textureAnims.GetClips(SYS::Symbol(Stem(file)), duration);
    if (clips.empty())
        return nullptr;
    auto* composite = new CompositeClip;
    const std::string key = AnimationKey(modelName, animation) + "/Textures";
    for (size_t i = 0; i < clips.size(); ++i)
    {
        // A copy: two animations may name the same texture animations, and each clip owns its children.
        auto* clip = new UVShiftClip(*clips[i]);
        // The parts' keys run on from "/Textures" with their index: "…/Textures0", "…/Textures1"
        // and so on.
        clip->Key = SYS::Symbol(key + std::to_string(i));
        composite->AddChild(clip);
    }
    return composite;
}

} // namespace MDL
