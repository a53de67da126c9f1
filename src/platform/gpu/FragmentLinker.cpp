/*
 * Collects named shader fragments from compiled effect descriptions and links chosen ones into
 * shader code. GatherFragments reads an effect and returns a new buffer whose fragments all share
 * that one description. AddFragments copies fragments into the linker, whose handles are the
 * addresses of its stored fragments. LinkShader maps the handles back to those fragments before
 * handing them to the compiler.
 */
#include "platform/gpu/FragmentLinker.h"

namespace GPU
{
FragmentLinker::FragmentLinker(const ShaderCompiler& compiler) : compiler_(compiler) {}

HRESULT FragmentLinker::GatherFragments(const ShaderCompiler& compiler, const std::string& text,
                                        const std::vector<Macro>& macros, IncludeHandler* includes,
                                        FragmentBuffer** fragments, std::string* errors)
{
    if (!fragments)
        return ERR_INVALIDCALL;
    *fragments = nullptr;
    // Shared by every fragment gathered here, so the description lives as long as any copy of them
    // does.
    auto effect = std::make_shared<EffectDescription>();
    std::string messages;
    if (!compiler.ReadEffect(text, macros, includes, *effect, messages))
    {
        if (errors)
            *errors = messages;
        return E_FAIL;
    }
    // The caller takes the new buffer; *fragments stays null when reading fails.
    FragmentBuffer* gathered = new FragmentBuffer;
    for (const EffectFragment& fragment : effect->fragments)
        gathered->fragments.push_back(
            {fragment.name, fragment.vertex, ShaderEntry{fragment.value.function, fragment.value.arguments}, effect});
    *fragments = gathered;
    return S_OK;
}

HRESULT FragmentLinker::AddFragments(const FragmentBuffer& fragments)
{
    for (const FragmentBuffer::Fragment& fragment : fragments.fragments)
        if (!GetFragmentHandleByName(fragment.name))
            fragments_.push_back(fragment);
    return S_OK;
}

FragmentHandle FragmentLinker::GetFragmentHandleByName(const std::string& name) const
{
    for (const FragmentBuffer::Fragment& fragment : fragments_)
        if (fragment.name == name)
            return &fragment;
    return nullptr;
}

HRESULT FragmentLinker::GetAllFragments(FragmentBuffer** fragments) const
{
    if (!fragments)
        return ERR_INVALIDCALL;
    FragmentBuffer* all = new FragmentBuffer;
    all->fragments.assign(fragments_.begin(), fragments_.end());
    *fragments = all;
    return S_OK;
}

HRESULT FragmentLinker::LinkShader(const std::string& profile, const std::vector<FragmentHandle>& handles,
                                   std::vector<uint8_t>* code, std::string* errors) const
{
    if (!code || handles.empty())
        return ERR_INVALIDCALL;
    std::vector<ShaderCompiler::LinkedEntry> entries;
    for (FragmentHandle handle : handles)
    {
        const FragmentBuffer::Fragment* found = nullptr;
        for (const FragmentBuffer::Fragment& fragment : fragments_)
            if (handle == &fragment)
                found = &fragment;
        // Vertex fragments go only into vertex profiles, and pixel fragments only into pixel ones.
        if (!found || found->vertex != IsVertexProfile(profile))
            return ERR_INVALIDCALL;
        entries.push_back({found->effect.get(), found->entry});
    }
    ShaderCode linked;
    // Set first so that a pixel link of several fragments reports why it failed; Compile is then
    // never called.
    std::string messages = IsVertexProfile(profile) || entries.size() == 1 ? "" : "a pixel shader is one fragment\n";
    // A pixel shader is one fragment: its own function is the entry point.
    const bool made = IsVertexProfile(profile)
                          ? compiler_.Link(entries, profile, linked, messages)
                          : entries.size() == 1 &&
                                compiler_.Compile(*entries[0].effect, entries[0].entry, profile, linked, messages);
    if (errors)
        *errors = messages;
    if (!made)
        return E_FAIL;
    *code = linked.Serialize();
    return S_OK;
}
} // namespace GPU
