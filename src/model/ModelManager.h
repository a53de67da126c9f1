#pragma once

#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"
#include "core/SYS/Symbol.h"
#include "model/ModelDef.h"

#include <memory>
#include <string>
#include <vector>

namespace MDL
{

class Indexer;
class Model;

// A weak cache of model definitions by name, created through an indexer.
class ModelDefCacheManager : public SYS::ResourceManager<ModelDef, SYS::Symbol>
{
public:
    // The indexer the next requests create through.
    void SetIndexer(Indexer* indexer) { indexer_ = indexer; }

protected:
    // The indexer's item of the key when it is a model definition (any other item counts as
    // absent), else the definition of the model file of that name.
    ModelDef* Create(const SYS::Symbol& key) override;

private:
    Indexer* indexer_ = nullptr;
};

// Where the other subsystems ask for model definitions by name: through the current indexer
// (the last one added), its archives and its search paths. Main thread only.
class ModelManager : public SYS::Singleton<ModelManager>
{
public:
    ModelManager();
    ~ModelManager() override;

    // A new indexer of the folder becomes the current one.
    void AddIndexer(const std::string& directory);
    // Adds the folder to the current indexer and reads its "index.xml" when there is one.
    void AddSearchPath(const std::string& directory);
    // Takes a folder from the current indexer's search paths again.
    void RemoveSearchPath(const std::string& directory);
    // Null before the first indexer.
    Indexer* GetCurrentIndexer() const { return current_; }

    // The definition of the name, loaded when no living one has it; null when nothing
    // provides it. Never throws.
    ModelDef* GetModelDef(const std::string& name);
    // A new model of the name: with multiFile, first assembled from the "bin" folders of the
    // search paths; null when nothing provides the name.
    Model* CreateModel(const std::string& name, bool multiFile);
    // A new model on the definition of the name in the "bin" folder of the last search path,
    // merged with those of the other search paths; null without search path or definition.
    Model* CreateModelFromBin(const std::string& name);
    // Frees every indexer's loaded archives; their items load again on request.
    void ClearIndexerCaches();

    // Mesh shader optimisation switches, set from the command line before any model loads.
    bool OptimizeMeshShader = false;
    bool SaveOptimization = false;
    bool LoadOptimization = false;

private:
    std::vector<std::unique_ptr<Indexer>> indexers_;
    Indexer* current_ = nullptr;
    ModelDefCacheManager cache_;
};

} // namespace MDL
