/*
 * Rebuilds a model's binary archive by loading the model through the game's loader from the files
 * in its "bin" folder and inserting every item the definition visits. It then writes the index.xml
 * of the folder above, listing each saved key under that archive's name.
 */
#include "ModelArchive.h"

#include "ModelFiles.h"
#include "ModelSource.h"
#include "core/SYS/Report.h"
#include "model/DataArchive.h"
#include "model/Indexer.h"
#include "model/ModelDef.h"
#include "model/ModelFileLoader.h"

#include <algorithm>
#include <filesystem>

namespace ModelGen
{
bool WriteModelArchive(const ModelSource& source)
{
    const std::filesystem::path files(source.filesFolder);
    // Only a folder named "bin" is accepted; its parent becomes the search path and holds the
    // index.
    if (files.filename() != "bin")
        return SYS::Fail(SYS::Error, 0, "%s: archives go in a \"bin\" folder, not %s", source.name.c_str(),
                         source.filesFolder.c_str());
    // A search path without its index: the model comes from its files, not from an older archive.
    MDL::Indexer indexer;
    if (!indexer.AddSearchPath(files.parent_path().string()))
        return false;
    MDL::ModelDef* definition = MDL::LoadModelDef(source.name, indexer);
    if (!definition)
        return SYS::Fail(SYS::Error, 0, "Model %s does not load from its files", source.name.c_str());
    MDL::DataArchive archive;
    // Only the first callback collects items; the second does nothing.
    definition->Visit([&archive](MDL::ArchiveItem* item) { archive.Insert(item); }, [](MDL::ArchiveItem*) {});
    if (!archive.Save((files / source.archive).string(), MDL::DataArchive::Form::Binary))
        return false;

    std::vector<std::string> keys;
    for (const MDL::ArchiveItem* item : archive.SortForSaving())
        keys.push_back(item->Key.GetString());
    // Sorting makes the index independent of the archive's saving order.
    std::sort(keys.begin(), keys.end());
    std::string index = "<?xml version=\"1.0\"?>\n<assets>\n";
    for (const std::string& key : keys)
        index += "  <entry><key>" + key + "</key><archive>" + source.archive + "</archive></entry>\n";
    return WriteFile((files.parent_path() / "index.xml").string(), index + "</assets>\n");
}
} // namespace ModelGen
