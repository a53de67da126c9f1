#pragma once

#include "platform/gpu/ShaderCompiler.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace DPY
{
// The include handler of every effect compilation: "DPY_DX9.fxh" is the
// generated header of the global constants, never a file; other names are read
// from the data folders, a quoted name first beside the file opened last, then
// in "Shaders/" of the texture folders, then beside the effect files. Includes
// nest strictly: Close takes the file opened last. A file already open in the
// chain, or a chain deeper than kMaximumDepth, is refused with a report naming
// the files: the effect then fails as with a missing include.
class D3DXIncludeDx9 final : public GPU::IncludeHandler
{
public:
    static constexpr size_t kMaximumDepth = 32;

    D3DXIncludeDx9();
    ~D3DXIncludeDx9() override = default;

    GPU::HRESULT Open(GPU::IncludeType type, const char* name, const void* parent, const void** data,
                      uint32_t* bytes) override;
    GPU::HRESULT Close(const void* data) override;

    // The path of the effect file (or include) name in the "Shaders" folder of the data folder, else
    // of the home folder; empty when neither has it or the name is absolute or climbs out.
    static std::string FindInShaderFolders(const std::string& name);
    // The text of "DPY_DX9.fxh".
    static std::string BuildHeader();
    const std::string& Header() const { return header_; }
    // Files open now.
    size_t Depth() const { return stack_.size(); }

private:
    struct OpenFile
    {
        std::string path;
        std::string directory;
        std::vector<char> text;
    };

    // The name beside the file opened last, or as it stands when none is open.
    std::string RelativeCandidate(const std::string& name) const;
    // "Shaders/" + name in the first texture folder that has it, else in the effect files' folders;
    // empty for none.
    std::string SearchCandidate(const std::string& name) const;
    bool Read(const std::string& path, std::vector<char>& text) const;
    // False, with the report, when opening path would close a cycle or nest too deep.
    bool MayOpen(const std::string& path);

    std::string header_;
    std::deque<OpenFile> stack_;
    // Chains refused and reported.
    std::set<std::string> refused_;
};
} // namespace DPY
