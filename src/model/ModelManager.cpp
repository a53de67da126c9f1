#include "model/ModelManager.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "model/Indexer.h"

#include <exception>
#include <sys/stat.h>

namespace MDL
{

ModelDef* ModelDefCacheManager::Create(const SYS::Symbol& key)
{
    return indexer_ ? dynamic_cast<ModelDef*>(indexer_->Get(key)) : nullptr;
}

ModelManager::ModelManager() = default;

ModelManager::~ModelManager() = default;

void ModelManager::AddIndexer(const std::string& directory)
{
    indexers_.push_back(std::make_unique<Indexer>());
    current_ = indexers_.back().get();
    AddSearchPath(directory);
}

void ModelManager::AddSearchPath(const std::string& directory)
{
    if (!current_ || !current_->AddSearchPath(directory))
        return;
    std::string index;
    struct stat status;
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

void ModelManager::ClearIndexerCaches()
{
    for (const std::unique_ptr<Indexer>& indexer : indexers_)
        indexer->ClearArchives();
}

} // namespace MDL
