/*
 * Resolves model names to definitions and models. ModelManager owns a list of indexers, and the
 * last one added is current. Each request points the shared definition cache at that current
 * indexer before looking the name up. The cache returns a living definition or calls Create, which
 * prefers an archived item of the indexer and otherwise loads the model file. Exceptions thrown
 * while loading are reported and turned into null.
 */
#include "model/ModelManager.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "model/Indexer.h"
#include "model/Model.h"
#include "model/ModelFileLoader.h"

#include <exception>
#include <sys/stat.h>

namespace MDL
{

ModelDef* ModelDefCacheManager::Create(const SYS::Symbol& key)
{
    if (!indexer_)
        return nullptr;
    // dynamic_cast yields null for an archived item of another type, so such an item falls through
    // to loading the file.
    if (auto* archived = dynamic_cast<ModelDef*>(indexer_->Get(key)))
        return archived;
    return LoadModelDef(key.GetString(), *indexer_);
}

ModelManager::ModelManager() = default;

ModelManager::~ModelManager() = default;

void ModelManager::AddIndexer(const std::string& directory)
{
    // The indexers are held by unique_ptr, so current_ stays valid when the vector reallocates.
    indexers_.push_back(std::make_unique<Indexer>());
    current_ = indexers_.back().get();
    AddSearchPath(directory);
}

void ModelManager::AddSearchPath(const std::string& directory)
{
    // A folder the current indexer does not accept gets no index read.
    if (!current_ || !current_->AddSearchPath(directory))
        return;
    std::string index;
    struct stat status;
    // Resolving the path alone does not prove the file exists; the index is read only when stat
    // also finds it.
    if (SYS::ResolveDataPath(directory + "/index.xml", index) && ::stat(index.c_str(), &status) == 0)
        current_->ReadIndex(index);
}

void ModelManager::RemoveSearchPath(const std::string& directory)
{
    if (current_)
        current_->RemoveSearchPath(directory);
}

ModelDef* ModelManager::GetModelDef(const std::string& name)
{
    // Set on every request, because AddIndexer may have changed the current indexer since the last
    // one.
    cache_.SetIndexer(current_);
    try
    {
        return cache_.Get(SYS::Symbol(name));
    }
    catch (const std::exception& e)
    {
        SYS::Fail(SYS::Error, 0, "MDL: model \"%s\" cannot be created (%s)", name.c_str(), e.what());
        return nullptr;
    }
    catch (...)
    {
        SYS::Fail(SYS::Error, 0, "MDL: model \"%s\" cannot be created", name.c_str());
        return nullptr;
    }
}

Model* ModelManager::CreateModel(const std::string& name, bool multiFile)
{
    // When nothing is found in the bin folders, the plain name is tried.
    if (multiFile)
        if (Model* assembled = CreateModelFromBin(name))
            return assembled;
    ModelDef* definition = GetModelDef(name);
    return definition ? new Model(definition) : nullptr;
}

Model* ModelManager::CreateModelFromBin(const std::string& name)
{
    if (!current_ || current_->GetSearchPaths().empty())
        return nullptr;
    const std::vector<std::string>& searchPaths = current_->GetSearchPaths();
    // The last search path gives the base: with paths {"a", "b"} and name "tree", "b/bin/tree" is
    // loaded first and then "a/bin/tree" is merged into it.
    ModelDef* definition = GetModelDef(searchPaths.back() + "/bin/" + name);
    if (!definition)
        return nullptr;
    // Merge changes the definition the cache returned, not a copy, so later requests for that bin
    // name get the merged one.
    for (size_t path = 0; path + 1 < searchPaths.size(); ++path)
        if (ModelDef* other = GetModelDef(searchPaths[path] + "/bin/" + name))
            definition->Merge(*other);
    return new Model(definition);
}

void ModelManager::ClearIndexerCaches()
{
    for (const std::unique_ptr<Indexer>& indexer : indexers_)
        indexer->ClearArchives();
}

} // namespace MDL
