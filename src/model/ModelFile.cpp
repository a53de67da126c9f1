/*
 * Reads a chunked model file: a version chunk, a header chunk holding two counts and three index
 * arrays, then five chunks that each hold a string list. The header's indices pick body file names
 * from the first list, and animation file and display names from the second and fourth. Entry
 * turns any index outside its list into the empty name; FileEntry also empties names that leave
 * the model's folder.
 */
#include "model/ModelFile.h"

#include "core/SYS/ChunkFile.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "model/ChunkReader.h"

namespace MDL
{
namespace
{
constexpr uint32_t kUnusedHeaderBytes = 128;
constexpr int kListCount = 5;

// A negative index fails the first test, so the size_t cast only ever sees values from zero up.
std::string Entry(const std::vector<std::string>& list, int32_t index)
{
    return index >= 0 && size_t(index) < list.size() ? list[index] : std::string();
}

// A listed file name, checked to stay inside the model file's folder.
std::string FileEntry(const std::vector<std::string>& list, int32_t index, const std::string& path)
{
    std::string name = Entry(list, index);
    if (!SYS::StaysInsideFolder(name))
    {
        SYS::Fail(SYS::Warning, 0, "Model %s - %s leaves the model's folder; skipped", path.c_str(), name.c_str());
        name.clear();
    }
    return name;
}
} // namespace

// Both lists are filled only after every check passes, so a false return leaves them empty.
bool ModelFile::Read(const std::string& path)
{
    Bodies.clear();
    Animations.clear();
    SYS_ChunkFile file;
    SYS::FileVersion version;
    // Versions above 1.1 are not known.
    if (!file.Open(path) || !ReadVersionChunk(file, version) || IsAtLeast(version, 1, 2))
        return false;
    if (!file.OpenChunk())
        return SYS::Fail(SYS::Error, 4, "Model %s - chunk not found", path.c_str());

    ChunkReader data(file);
    data.BoundToOpenChunk();
    int32_t bodyCount = 0, animationCount = 0;
    // Each animation has two 4-byte indices and each body one; for 3 bodies and 2 animations
    // (2*2+3)*4 = 28 bytes must remain after the skipped 128. The 64-bit sums keep large counts
    // from wrapping round.
    if (!data.Read(bodyCount) || !data.Read(animationCount) || bodyCount < 0 || animationCount < 0 ||
        !data.Skip(kUnusedHeaderBytes) || (uint64_t(animationCount) * 2 + uint64_t(bodyCount)) * 4 > data.Remaining())
        return SYS::Fail(SYS::Error, 0, "Model %s - header does not hold its counts", path.c_str());
    // The arrays are stored in this order: animation file indices, animation name indices, then
    // body indices.
    std::vector<int32_t> fileIndices(animationCount), nameIndices(animationCount), bodyIndices(bodyCount);
    // Single reads are not checked: the size test above has already made sure the bytes are there.
    for (std::vector<int32_t>* indices : {&fileIndices, &nameIndices, &bodyIndices})
        for (int32_t& index : *indices)
            data.Read(index);
    file.CloseChunk();

    std::vector<std::string> lists[kListCount];
    for (std::vector<std::string>& list : lists)
    {
        if (!file.OpenChunk())
            return SYS::Fail(SYS::Error, 0, "Model %s - name lists missing", path.c_str());
        data.BoundToOpenChunk();
        data.ReadStringList(list);
        file.CloseChunk();
    }

    // Checked after the lists are read, so a file missing its lists reports that instead.
    if (bodyCount == 0)
        return SYS::Fail(SYS::Error, 5, "Model %s - Empty model (no part)", path.c_str());
    for (int32_t index : bodyIndices)
        Bodies.push_back(FileEntry(lists[0], index, path));
    // Only the file name is checked against the folder; the animation's name is taken as listed.
    for (int32_t k = 0; k < animationCount; ++k)
        Animations.push_back({FileEntry(lists[1], fileIndices[k], path), Entry(lists[3], nameIndices[k])});
    return true;
}

} // namespace MDL
