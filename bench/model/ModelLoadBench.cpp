// Loading the sample character of data/Models (two skinned meshes of 1,716 vertices in four draw
// calls on eight bones) from its model files, from its binary archive and from its XML archive,
// against Assimp reading the same skinned meshes from glTF, which the model generator writes
// for the run. Both sides read every vertex (position, normal, texture coordinates, four bone
// weights), the indices, the bind transforms and the bone tree. What differs: ours also reads
// the hot point, the two shadings (textures come from the texture handler's cache once loaded),
// the two animations with their texture animation, and fills buffers of the null device; Assimp
// runs no post-processing step.
#include "GltfWriter.h"
#include "ModelSource.h"
#include "NullDisplay.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Symbol.h"
#include "model/DataArchive.h"
#include "model/Indexer.h"
#include "model/ModelDef.h"
#include "model/ModelFileLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
namespace fs = std::filesystem;

// The data folder made current with a display, the glTF and the XML archive written to a
// folder of the run; made once.
struct Character
{
    Character()
    {
        fs::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
        display = std::make_unique<ModelGen::NullDisplay>("Models/Textures");
        char pattern[] = "/tmp/zeph-model-bench-XXXXXX";
        if (!display->IsReady() || !mkdtemp(pattern))
            return;
        folder = pattern;
        ModelGen::ModelSource source;
        if (!ModelGen::ReadSource(ZEPH_TOOLS "/models/Hero.model", source) ||
            !ModelGen::WriteGltf(source, folder.string()))
            return;
        MDL::Indexer indexer;
        indexer.AddSearchPath("Models");
        MDL::ModelDef* definition = MDL::LoadModelDef("Hero", indexer);
        if (!definition)
            return;
        MDL::DataArchive archive;
        definition->Visit([&archive](MDL::ArchiveItem* item) { archive.Insert(item); }, [](MDL::ArchiveItem*) {});
        ready = archive.Save((folder / "Hero.xml").string(), MDL::DataArchive::Form::Xml);
    }
    ~Character() { fs::remove_all(folder); }

    static Character& Get()
    {
        static Character character;
        return character;
    }

    std::unique_ptr<ModelGen::NullDisplay> display;
    fs::path folder;
    bool ready = false;
};

void FromModelFiles(benchmark::State& state)
{
    if (!Character::Get().ready)
        return state.SkipWithError("no character");
    for (auto _ : state)
    {
        MDL::Indexer indexer;
        indexer.AddSearchPath("Models");
        benchmark::DoNotOptimize(MDL::LoadModelDef("Hero", indexer));
    }
}

void FromArchive(benchmark::State& state, const std::string& path)
{
    if (!Character::Get().ready)
        return state.SkipWithError("no character");
    const SYS::Symbol hero("Hero");
    for (auto _ : state)
    {
        MDL::Indexer indexer;
        MDL::DataArchive archive;
        if (!archive.Load(path, indexer) || !archive.Find(hero))
            return state.SkipWithError("the archive does not load");
    }
}

void AssimpFromGltf(benchmark::State& state)
{
    if (!Character::Get().ready)
        return state.SkipWithError("no character");
    const std::string path = (Character::Get().folder / "Hero.gltf").string();
    for (auto _ : state)
    {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene || scene->mNumMeshes != 4)
            return state.SkipWithError("Assimp does not read the glTF");
        benchmark::DoNotOptimize(scene->mMeshes[0]->mVertices);
    }
}

const bool registered = []
{
    benchmark::RegisterBenchmark("ModelFromFiles/ours", FromModelFiles)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ModelFromBinaryArchive/ours", FromArchive, std::string("Models/bin/Hero.bin"))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ModelFromXmlArchive/ours", [](benchmark::State& state)
                                 { FromArchive(state, (Character::Get().folder / "Hero.xml").string()); })
        ->Unit(benchmark::kMicrosecond);
    for (const char* name :
         {"ModelFromFiles/reference", "ModelFromBinaryArchive/reference", "ModelFromXmlArchive/reference"})
        benchmark::RegisterBenchmark(name, AssimpFromGltf)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
