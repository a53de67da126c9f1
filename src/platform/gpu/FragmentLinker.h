#pragma once

#include "platform/gpu/Counted.h"
#include "platform/gpu/ShaderCompiler.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace GPU
{
// Fragments gathered from effect files: each names a function of its effect and
// the uniform arguments it is compiled with. Shared, as D3DX's fragment buffers are.
class FragmentBuffer final : public Counted
{
public:
    struct Fragment
    {
        std::string name;
        bool vertex = true;
        ShaderEntry entry;
        std::shared_ptr<const EffectDescription> effect;
    };

    std::vector<Fragment> fragments;

private:
    ~FragmentBuffer() override = default;
};

// Names a fragment of one linker; null names none.
using FragmentHandle = const void*;

// D3DX's fragment linker: fragments from several effects, linked into one
// shader: vertex fragments one after the other through their semantics, a
// pixel fragment alone.
class FragmentLinker final : public Counted
{
public:
    explicit FragmentLinker(const ShaderCompiler& compiler);

    // The fragments an effect file declares, its text preprocessed with the macros and includes.
    static HRESULT GatherFragments(const ShaderCompiler& compiler, const std::string& text,
                                   const std::vector<Macro>& macros, IncludeHandler* includes,
                                   FragmentBuffer** fragments, std::string* errors);

    // A name already held keeps its first fragment.
    HRESULT AddFragments(const FragmentBuffer& fragments);
    FragmentHandle GetFragmentHandleByName(const std::string& name) const;
    uint32_t GetNumberOfFragments() const { return uint32_t(fragments_.size()); }
    // Every fragment held, in the order added.
    HRESULT GetAllFragments(FragmentBuffer** fragments) const;
    // The code of the fragments linked for the profile (what CreateVertexShader and
    // CreatePixelShader take); E_FAIL with the compiler's messages when they do not link.
    HRESULT LinkShader(const std::string& profile, const std::vector<FragmentHandle>& handles,
                       std::vector<uint8_t>* code, std::string* errors) const;

private:
    ~FragmentLinker() override = default;

    const ShaderCompiler& compiler_;
    // A deque, so that handles stay valid as fragments are added.
    std::deque<FragmentBuffer::Fragment> fragments_;
};
} // namespace GPU
