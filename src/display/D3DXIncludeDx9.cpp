/*
 * Turns the compiler's include requests into file text while tracking the chain of includes that
 * are open. Open serves "DPY_DX9.fxh" from header_, which the constructor builds once. Other names
 * are resolved by path search and read into an entry pushed onto stack_, and Close pops that entry
 * again. The directory of the top entry is where the next quoted include is looked for first.
 * MayOpen guards against cycles and deep chains, and refused_ keeps each refused chain from being
 * reported twice.
 */
#include "display/D3DXIncludeDx9.h"

#include "core/SYS/File.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "display/ShaderConstants.h"
#include "display/TextureHandler.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace DPY
{
namespace
{
// Only '/' separates folders: "a/b/c.fx" gives "a/b", and a name without '/' gives an empty
// string.
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// An empty directory yields the name alone, so no leading '/' is added.
std::string Join(const std::string& directory, const std::string& name)
{
    return directory.empty() ? name : directory + "/" + name;
}

// The candidate resolved inside the data and home folders when it names a file there.
bool Existing(const std::string& candidate, std::string& resolved)
{
    return !candidate.empty() && SYS::ResolveDataPath(candidate, resolved) && SYS::FileExists(resolved);
}
} // namespace

// Open hands out pointers into header_, so the header lives exactly as long as the handler.
D3DXIncludeDx9::D3DXIncludeDx9() : header_(BuildHeader()) {}

std::string D3DXIncludeDx9::BuildHeader()
{
    return GlobalConstantsHeader();
}

std::string D3DXIncludeDx9::RelativeCandidate(const std::string& name) const
{
    // The generated header is never pushed, so a quoted include inside it is looked for beside the
    // file that included it.
    return stack_.empty() ? name : Join(stack_.back().directory, name);
}

std::string D3DXIncludeDx9::SearchCandidate(const std::string& name) const
{
    // The texture-folder candidate is returned unresolved and Open resolves it again; the
    // shader-folder search returns a resolved path.
    if (const TextureHandler* textures = TextureHandler::InstancePointer())
        for (const std::string& directory : textures->Directories())
        {
            const std::string candidate = Join(directory, "Shaders/" + name);
            std::string resolved;
            if (Existing(candidate, resolved))
                return candidate;
        }
    return FindInShaderFolders(name);
}

std::string D3DXIncludeDx9::FindInShaderFolders(const std::string& name)
{
    // Absolute names and names that climb out are refused before any lookup.
    if (!SYS::StaysInsideFolder(name))
        return {};
    const std::string home = SYS::GetUserDataFolder();
    // The data folder's "Shaders" is tried first; a home folder of "C:" counts as none.
    for (const std::string& folder : {std::string("Shaders"), home == "C:" ? std::string() : home + "/Shaders"})
    {
        std::string resolved;
        if (!folder.empty() && Existing(Join(folder, name), resolved))
            return resolved;
    }
    return {};
}

bool D3DXIncludeDx9::Read(const std::string& path, std::vector<char>& text) const
{
    if (!SYS::CurrentFileSystem)
        return false;
    const std::unique_ptr<SYS_File> file(SYS::CurrentFileSystem->Open(path, SYS_File::kRead));
    if (!file)
        return false;
    // The file size sets the buffer; an empty file or a short read counts as failure.
    text.resize(file->GetSize());
    return !text.empty() && file->Read(text.data(), uint32_t(text.size())) == text.size();
}

bool D3DXIncludeDx9::MayOpen(const std::string& path)
{
    // Resolved paths are compared, so two names that reach the same file are caught as a cycle.
    const bool cycle =
        std::any_of(stack_.begin(), stack_.end(), [&path](const OpenFile& file) { return file.path == path; });
    // With 32 files open, the next one is refused.
    if (!cycle && stack_.size() < kMaximumDepth)
        return true;
    // A cycle shows every file; a deep chain its ends, to keep the report a line.
    std::string chain;
    if (cycle)
        for (const OpenFile& file : stack_)
            chain += "'" + file.path + "' -> ";
    else
        chain = "'" + stack_.front().path + "' -> ... -> ";
    chain += "'" + path + "'";
    // The compiler asks again as a system include when a quoted one fails.
    if (!refused_.insert(chain).second)
        return false;
    if (cycle)
        return SYS::Fail(SYS::Error, 0, "DPY: include cycle %s; not read", chain.c_str());
    return SYS::Fail(SYS::Error, 0, "DPY: includes nest deeper than %zu (%s); not read", kMaximumDepth, chain.c_str());
}

GPU::HRESULT D3DXIncludeDx9::Open(GPU::IncludeType type, const char* name, const void*, const void** data,
                                  uint32_t* bytes)
{
    if (!name || !data || !bytes)
        return GPU::E_FAIL;
    // Exact, case-sensitive match; the header is never put on stack_, and Close recognises it by
    // its pointer.
    if (std::strcmp(name, "DPY_DX9.fxh") == 0)
    {
        *data = header_.data();
        *bytes = uint32_t(header_.size());
        return GPU::S_OK;
    }
    const std::string relative = RelativeCandidate(name), search = SearchCandidate(name);
    // A quoted include tries the file beside its includer first and the search folders second; a
    // system include reverses the order.
    const std::string first = type == GPU::INCLUDE_LOCAL ? relative : search;
    const std::string second = type == GPU::INCLUDE_LOCAL ? search : relative;
    std::string path;
    // path takes the resolved form of the first candidate that exists, and the chain check runs
    // before any read.
    if ((!Existing(first, path) && !Existing(second, path)) || !MayOpen(path))
        return GPU::E_FAIL;
    OpenFile opened{path, DirectoryOf(path), {}};
    // Pushed only after a successful read, so a failure leaves the chain unchanged.
    if (!Read(path, opened.text))
    {
        SYS::Report(SYS::Error, 0, "DPY: include '%s' is empty or cannot be read", path.c_str());
        return GPU::E_FAIL;
    }
    stack_.push_back(std::move(opened));
    *data = stack_.back().text.data();
    *bytes = uint32_t(stack_.back().text.size());
    return GPU::S_OK;
}

GPU::HRESULT D3DXIncludeDx9::Close(const void* data)
{
    if (data == header_.data())
        return GPU::S_OK;
    // Only the most recent file can close; any other pointer fails and leaves stack_ as it was.
    if (stack_.empty() || data != stack_.back().text.data())
        return GPU::E_FAIL;
    stack_.pop_back();
    return GPU::S_OK;
}
} // namespace DPY
