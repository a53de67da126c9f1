/*
 * Turns HLSL effect functions into GLSL 330 ShaderCode. glslang compiles the HLSL to SPIR-V, and
 * SPIRV-Cross writes GLSL from it after this code has renamed and re-decorated the resources to
 * follow Direct3D 9's registers. Float globals are packed into one vec4 array per stage with
 * explicit registers placed first, bool and int globals get their own register files, and samplers
 * get texture units. Stage variables are named by semantic so that stages and attribute slots meet
 * by semantic. EntrySource and LinkSource write a wrapper entry point before Translate runs, and
 * Translate consults the disk cache first and stores each fresh result.
 */
#define ENABLE_HLSL // Debian's glslang headers leave it out, and TShader's HLSL calls with it.
#include "platform/gpu/ShaderCompiler.h"

#include "platform/gpu/ShaderCache.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace GPU
{
namespace
{
// Every compile, and preprocessing too, reads HLSL with Direct3D 9 compatibility and SPIR-V rules.
const EShMessages kMessages = EShMessages(EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslDX9Compatible);

void InitializeGlslang()
{
    static std::once_flag once;
    // glslang's process setup runs once per process, however many compilers or threads call in.
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

class IncludeAdapter final : public glslang::TShader::Includer
{
public:
    explicit IncludeAdapter(IncludeHandler* handler) : handler_(handler) {}

    IncludeResult* includeLocal(const char* header, const char*, size_t) override
    {
        return Open(INCLUDE_LOCAL, header);
    }
    IncludeResult* includeSystem(const char* header, const char*, size_t) override
    {
        return Open(INCLUDE_SYSTEM, header);
    }
    void releaseInclude(IncludeResult* result) override
    {
        if (!result)
            return;
        // The handler gets back the same data pointer it gave out in Open, so it can free what it
        // allocated.
        handler_->Close(result->headerData);
        delete result;
    }

private:
    IncludeResult* Open(IncludeType type, const char* header)
    {
        if (!handler_)
            return nullptr;
        const void* data = nullptr;
        uint32_t bytes = 0;
        if (Failed(handler_->Open(type, header, nullptr, &data, &bytes)) || !data)
            return nullptr;
        // The result borrows the handler's bytes; they stay with the handler until releaseInclude
        // passes them to Close.
        return new IncludeResult(header, static_cast<const char*>(data), bytes, nullptr);
    }

    IncludeHandler* handler_;
};

std::string Preamble(const std::vector<Macro>& macros)
{
    std::string preamble;
    for (const Macro& macro : macros)
    {
        // A definition spanning lines would end the directive early.
        std::string definition = macro.definition;
        std::replace(definition.begin(), definition.end(), '\n', ' ');
        preamble += "#define " + macro.name + " " + definition + "\n";
    }
    return preamble;
}

// "TEXCOORD" -> TEXCOORD0, "color1" -> COLOR1.
std::string NormalizeSemantic(const std::string& semantic)
{
    std::string upper;
    for (char c : semantic)
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    // Only a missing trailing digit adds index 0, so "TEXCOORD12" stays as it is.
    if (upper.empty() || !std::isdigit(static_cast<unsigned char>(upper.back())))
        upper += '0';
    return upper;
}

std::string SemanticBase(const std::string& normalized)
{
    size_t end = normalized.size();
    // Strips the trailing digits, so "TEXCOORD7" gives "TEXCOORD".
    while (end && std::isdigit(static_cast<unsigned char>(normalized[end - 1])))
        --end;
    return normalized.substr(0, end);
}

uint32_t SemanticIndex(const std::string& normalized)
{
    // Reads the digits after the base; after NormalizeSemantic there is at least one, so "COLOR1"
    // gives 1.
    return uint32_t(std::atoi(normalized.c_str() + SemanticBase(normalized).size()));
}

// The attribute locations of the fixed-function programs: 0 position, 1 weights,
// 2 packed indices, 3 normal, 4 diffuse, 5 specular, 6 + n texture set n.
int AttributeLocation(const std::string& semantic)
{
    const std::string base = SemanticBase(semantic);
    const uint32_t index = SemanticIndex(semantic);
    if ((base == "POSITION" || base == "POSITIONT") && index == 0)
        return 0;
    if (base == "BLENDWEIGHT" && index == 0)
        return 1;
    if (base == "BLENDINDICES" && index == 0)
        return 2;
    if (base == "NORMAL" && index == 0)
        return 3;
    if (base == "COLOR" && index < 2)
        return 4 + int(index);
    if (base == "TEXCOORD" && index < 8)
        return 6 + int(index);
    // Tangent and binormal take 14 and 15, just after the eight texture sets at 6 to 13.
    if (base == "TANGENT" && index == 0)
        return 14;
    if (base == "BINORMAL" && index == 0)
        return 15;
    // -1 means no slot, and BindStageInterface turns that into a compile error.
    return -1;
}

bool IsIntegerType(const spirv_cross::SPIRType& type)
{
    return type.basetype == spirv_cross::SPIRType::Int || type.basetype == spirv_cross::SPIRType::UInt;
}

// First free run of count registers, explicit ones taken first.
class RegisterFile
{
public:
    bool Take(uint32_t first, uint32_t count)
    {
        // The whole run is checked before any register is marked, so a failed Take leaves the file
        // unchanged.
        for (uint32_t r = first; r < first + count; ++r)
            if (used_.count(r))
                return false;
        for (uint32_t r = first; r < first + count; ++r)
            used_.insert(r);
        // end_ is one past the highest register given out, the size the flattened array needs.
        end_ = std::max(end_, first + count);
        return true;
    }
    uint32_t Allocate(uint32_t count)
    {
        uint32_t first = 0;
        // Tries each start from 0 in turn: with c0 to c3 taken, a 2-register request lands at c4.
        while (!Take(first, count))
            ++first;
        return first;
    }
    uint32_t End() const { return end_; }

private:
    std::set<uint32_t> used_;
    uint32_t end_ = 0;
};

ShaderConstant MakeConstant(const std::string& name, RegisterSet set, uint32_t first, uint32_t count,
                            const EffectParameter* parameter)
{
    ShaderConstant constant;
    constant.name = name;
    constant.set = set;
    constant.registerIndex = first;
    constant.registerCount = count;
    if (parameter)
    {
        constant.kind = parameter->kind;
        constant.type = parameter->type;
        constant.rows = parameter->rows;
        constant.columns = parameter->columns;
        constant.elements = parameter->elements;
        constant.defaults = parameter->InitialRegisters();
        // Parameter defaults are padded or cut to exactly four floats per allocated register.
        constant.defaults.resize(size_t(count) * 4, 0.0f);
    }
    else
        constant.defaults.assign(size_t(count) * 4, 0.0f);
    return constant;
}

struct Translation
{
    spirv_cross::CompilerGLSL& glsl;
    const EffectDescription& effect;
    ShaderCode& code;
    // Either "vs" or "ps"; it begins every array and sampler name.
    std::string prefix;
    uint32_t floatRegisters = 0;
    // Integer vertex attributes, which are rewritten as float inputs once the GLSL text exists.
    std::vector<std::string> integerInputs;
};

// Globals take registers as Direct3D 9 gives them: one per scalar or vector, one
// per matrix column (row when row_major), named registers first.
bool AllocateFloatBlock(Translation& t, const spirv_cross::Resource& block, std::string& errors)
{
    auto& glsl = t.glsl;
    const spirv_cross::SPIRType& type = glsl.get_type(block.base_type_id);
    std::set<uint32_t> active;
    // Members the shader actually reads, by member index.
    for (const spirv_cross::BufferRange& range : glsl.get_active_buffer_ranges(block.id))
        active.insert(range.index);
    std::vector<uint32_t> order;
    // Three passes fix the order: explicit registers, then read members, then unread ones, so
    // unread globals never push read ones to higher registers.
    for (int pass = 0; pass < 3; ++pass)
        for (uint32_t member = 0; member < type.member_types.size(); ++member)
        {
            const EffectParameter* parameter = t.effect.FindParameter(glsl.get_member_name(block.base_type_id, member));
            const bool named = parameter && parameter->explicitRegister >= 0;
            if ((pass == 0 && named) || (pass == 1 && !named && active.count(member)) ||
                (pass == 2 && !named && !active.count(member)))
                order.push_back(member);
        }
    RegisterFile registers;
    for (uint32_t member : order)
    {
        const std::string name = glsl.get_member_name(block.base_type_id, member);
        const EffectParameter* parameter = t.effect.FindParameter(name);
        const spirv_cross::SPIRType& memberType = glsl.get_type(type.member_types[member]);
        const uint32_t elements = memberType.array.empty() ? 0 : memberType.array[0];
        uint32_t perElement = parameter ? parameter->RegistersPerElement() : 0;
        if (!perElement)
        {
            const size_t bytes = glsl.get_declared_struct_member_size(type, member);
            // Without a parameter, the declared bytes are rounded up to 16-byte registers and
            // divided over the elements, with a minimum of 1; a 4-element array of 64 bytes gives
            // 1 per element, 4 in all.
            perElement = uint32_t(std::max<size_t>(1, (bytes + 15) / 16 / std::max(elements, 1u)));
        }
        const uint32_t count = perElement * std::max(elements, 1u);
        uint32_t first;
        if (parameter && parameter->explicitRegister >= 0)
        {
            first = uint32_t(parameter->explicitRegister);
            // Two explicit registers that overlap are a hard error here, whereas int and bool
            // globals fall back to allocation.
            if (!registers.Take(first, count))
            {
                errors += name + ": register c" + std::to_string(first) + " is taken\n";
                return false;
            }
        }
        else
            first = registers.Allocate(count);
        // Byte offsets place each member at its register, 16 bytes per register; matrix columns
        // and array elements are spaced one register apart too.
        glsl.set_member_decoration(block.base_type_id, member, spv::DecorationOffset, first * 16);
        if (memberType.columns > 1)
            glsl.set_member_decoration(block.base_type_id, member, spv::DecorationMatrixStride, 16);
        if (elements)
            glsl.set_decoration(type.member_types[member], spv::DecorationArrayStride, perElement * 16);
        // Unread members still hold registers but stay out of the constant table.
        if (active.count(member))
            t.code.constants.push_back(MakeConstant(name, REGSET_FLOAT4, first, count, parameter));
    }
    t.floatRegisters = registers.End();
    const std::string arrayName = t.prefix + "_c";
    glsl.set_name(block.base_type_id, arrayName);
    glsl.set_name(block.id, arrayName);
    // Flattening turns the block into a single vec4 array named prefix + "_c" that covers
    // registers 0 to floatRegisters − 1.
    glsl.flatten_buffer_block(block.id);
    t.code.uniforms.push_back(ShaderUniform{arrayName, REGSET_FLOAT4, 0, t.floatRegisters});
    return true;
}

// A bool or int global, in a block of its own made by the effect parser.
void AllocateIntegerBlock(Translation& t, const spirv_cross::Resource& block, RegisterFile& bools, RegisterFile& ints,
                          bool explicitPass)
{
    auto& glsl = t.glsl;
    const std::string name = glsl.get_member_name(block.base_type_id, 0);
    const EffectParameter* parameter = t.effect.FindParameter(name);
    const bool named = parameter && parameter->explicitRegister >= 0;
    // Called in two passes, explicit registers first, so they are claimed before any automatic
    // placement.
    if (named != explicitPass)
        return;
    const spirv_cross::SPIRType& memberType = glsl.get_type(glsl.get_type(block.base_type_id).member_types[0]);
    const uint32_t count = std::max(memberType.array.empty() ? 0u : memberType.array[0], 1u);
    // Blocks named "zb_" hold bools; every other block here holds ints.
    const bool isBool = glsl.get_name(block.base_type_id).compare(0, 3, "zb_") == 0;
    RegisterFile& file = isBool ? bools : ints;
    uint32_t first = named ? uint32_t(parameter->explicitRegister) : 0;
    // An explicit register already taken falls back to the first free run, with no error.
    if (!named || !file.Take(first, count))
        first = file.Allocate(count);
    const RegisterSet set = isBool ? REGSET_BOOL : REGSET_INT4;
    glsl.flatten_buffer_block(block.id);
    t.code.uniforms.push_back(ShaderUniform{glsl.get_name(block.base_type_id), set, first, count});
    // Unread blocks still get a uniform and registers, but no constant-table entry.
    if (!glsl.get_active_buffer_ranges(block.id).empty())
        t.code.constants.push_back(MakeConstant(name, set, first, count, parameter));
}

bool BindStageInterface(Translation& t, const spirv_cross::ShaderResources& resources, std::string& errors)
{
    auto& glsl = t.glsl;
    for (const spirv_cross::Resource& input : resources.stage_inputs)
    {
        // The semantic decorations survive into SPIR-V because Translate enables HLSL
        // functionality 1.
        const std::string semantic = NormalizeSemantic(glsl.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE));
        t.code.inputs.push_back(semantic);
        if (t.code.vertex)
        {
            const int location = AttributeLocation(semantic);
            if (location < 0)
            {
                errors += "vertex input " + semantic + " has no attribute\n";
                return false;
            }
            // Vertex inputs are pinned to the fixed-function attribute locations given above
            // AttributeLocation.
            glsl.set_decoration(input.id, spv::DecorationLocation, uint32_t(location));
            glsl.set_name(input.id, "a_" + semantic);
            if (IsIntegerType(glsl.get_type(input.type_id)))
                t.integerInputs.push_back("a_" + semantic);
        }
        else
        {
            // Varyings lose glslang's automatic locations and are matched by their io_ name, which
            // WidenStageVariables later widens to a vec4.
            glsl.unset_decoration(input.id, spv::DecorationLocation);
            glsl.set_name(input.id, "io_" + semantic);
        }
    }
    for (const spirv_cross::Resource& output : resources.stage_outputs)
    {
        const std::string semantic =
            NormalizeSemantic(glsl.get_decoration_string(output.id, spv::DecorationHlslSemanticGOOGLE));
        const std::string base = SemanticBase(semantic);
        t.code.outputs.push_back(semantic);
        // A position in a returned struct is a plain output to glslang: the semantic makes it the builtin.
        if (t.code.vertex && base == "POSITION")
            glsl.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInPosition);
        else if (t.code.vertex && base == "PSIZE")
            glsl.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInPointSize);
        else if (!t.code.vertex && base == "DEPTH")
            glsl.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInFragDepth);
        else if (!t.code.vertex && base == "COLOR")
        {
            // Colour outputs bind to the location of their index, so COLOR1 writes location 1.
            glsl.set_decoration(output.id, spv::DecorationLocation, SemanticIndex(semantic));
            glsl.set_name(output.id, "ps_" + semantic);
        }
        else
        {
            // Any other output is a varying that the next stage reads under the same io_ name.
            glsl.unset_decoration(output.id, spv::DecorationLocation);
            glsl.set_name(output.id, "io_" + semantic);
        }
    }
    return true;
}

void BindSamplers(Translation& t, const spirv_cross::ShaderResources& resources)
{
    auto& glsl = t.glsl;
    RegisterFile units;
    std::vector<std::pair<const spirv_cross::Resource*, const EffectSampler*>> samplers;
    for (const spirv_cross::Resource& image : resources.sampled_images)
    {
        const EffectSampler* declared = nullptr;
        // Samplers are matched by name to the effect's declared ones; with duplicate names the
        // last declaration wins.
        for (const EffectSampler& sampler : t.effect.samplers)
            if (sampler.name == image.name)
                declared = &sampler;
        samplers.push_back({&image, declared});
    }
    std::vector<uint32_t> unitOf(samplers.size());
    // Pass 0 claims explicit units; pass 1 allocates for every sampler not already holding the
    // unit it asked for, including any whose explicit unit was taken.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < samplers.size(); ++i)
        {
            const EffectSampler* declared = samplers[i].second;
            const bool named = declared && declared->explicitRegister >= 0;
            if (pass == 0 && named && units.Take(uint32_t(declared->explicitRegister), 1))
                unitOf[i] = uint32_t(declared->explicitRegister);
            else if (pass == 1 && !(named && declared->explicitRegister == int32_t(unitOf[i])))
                unitOf[i] = units.Allocate(1);
        }
    for (size_t i = 0; i < samplers.size(); ++i)
    {
        const spirv_cross::Resource& image = *samplers[i].first;
        // Names follow the stage and unit, such as ps_s3 for unit 3 of the pixel stage.
        const std::string name = t.prefix + "_s" + std::to_string(unitOf[i]);
        glsl.set_name(image.id, name);
        t.code.uniforms.push_back(ShaderUniform{name, REGSET_SAMPLER, unitOf[i], 1});
        ShaderConstant constant = MakeConstant(image.name, REGSET_SAMPLER, unitOf[i], 1, nullptr);
        constant.kind = PC_OBJECT;
        const spirv_cross::SPIRType& type = glsl.get_type(image.type_id);
        // Any sampler that is neither cube nor 3D is reported as 2D.
        constant.type = type.image.dim == spv::DimCube ? PT_SAMPLERCUBE : type.image.dim == spv::Dim3D ? PT_SAMPLER3D : PT_SAMPLER2D;
        constant.rows = constant.columns = 1;
        constant.defaults.clear();
        t.code.constants.push_back(constant);
    }
}

// Integer vertex inputs are fed as floats, as Direct3D 9 feeds them: read as
// floats and converted where used.
void FloatIntegerInputs(std::string& glsl, const std::vector<std::string>& names)
{
    static const char* const types[] = {"ivec2", "ivec3", "ivec4", "uvec2", "uvec3", "uvec4", "int", "uint"};
    for (const std::string& name : names)
        for (const std::string type : types)
        {
            const std::string declaration = "in " + type + " " + name + ";";
            const size_t at = glsl.find(declaration);
            if (at == std::string::npos)
                continue;
            // substr(4) keeps the width digit, so "ivec3" and "uvec3" both give "vec3", while int
            // and uint give float.
            const std::string floatType = type.find("vec") != std::string::npos ? "vec" + type.substr(4) : "float";
            glsl.replace(at, declaration.size(),
                         "in " + floatType + " " + name + "_f;\n#define " + name + " " + type + "(" + name + "_f)");
            break;
        }
}

// Stages meet by semantic whatever width each declares, as in Direct3D 9: every
// stage variable is a vec4 "v_" + semantic, and the shader's own name reads its
// components.
void WidenStageVariables(std::string& glsl)
{
    static const std::pair<const char*, const char*> widths[] = {
        {"float", ".x"}, {"vec2", ".xy"}, {"vec3", ".xyz"}, {"vec4", ""}};
    std::string widened;
    size_t at = 0;
    while (at < glsl.size())
    {
        const size_t end = std::min(glsl.find('\n', at), glsl.size());
        const std::string line = glsl.substr(at, end - at);
        at = end + 1;
        std::string replaced = line;
        for (const char* qualifier : {"in ", "out "})
            for (const auto& [type, components] : widths)
            {
                const std::string prefix = std::string(qualifier) + type + " io_";
                // Only whole lines that begin exactly with qualifier, type and " io_" and end in
                // ';' are rewritten; "out vec2 io_TEXCOORD0;" becomes a vec4 v_TEXCOORD0 plus a
                // define that reads its .xy.
                if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != ';')
                    continue;
                const std::string semantic = line.substr(prefix.size(), line.size() - prefix.size() - 1);
                replaced = std::string(qualifier) + "vec4 v_" + semantic + ";\n#define io_" + semantic + " v_" +
                           semantic + components;
            }
        // The last line gets no newline added back, so text without a final newline stays that
        // way.
        widened += replaced + (end < glsl.size() ? "\n" : "");
    }
    glsl = std::move(widened);
}

// The first text that stands between a prefix and a suffix, replaced.
void ReplaceBetween(std::string& text, const std::string& prefix, const std::string& suffix,
                    const std::string& replacement)
{
    const size_t begin = text.find(prefix);
    // Nothing changes when the prefix, or the suffix after it, is missing.
    const size_t end = begin == std::string::npos ? begin : text.find(suffix, begin + prefix.size());
    if (end != std::string::npos)
        text.replace(begin + prefix.size(), end - begin - prefix.size(), replacement);
}
} // namespace

ShaderCompiler::ShaderCompiler(const ShaderCache* cache) : cache_(cache) {}

std::string ShaderCompiler::Versions()
{
    // This string enters the cache key, so a change to it makes every cached entry miss.
    return "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." + std::to_string(GLSLANG_VERSION_MINOR) + "." +
           std::to_string(GLSLANG_VERSION_PATCH) + "; spirv-cross 2021.01; zeph-hlsl 1";
}

bool ShaderCompiler::Preprocess(const std::string& text, const std::vector<Macro>& macros, IncludeHandler* includes,
                                std::string& out, std::string& errors) const
{
    InitializeGlslang();
    glslang::TShader shader(EShLangVertex);
    const char* source = text.c_str();
    const int length = int(text.size());
    shader.setStringsWithLengths(&source, &length, 1);
    const std::string preamble = Preamble(macros);
    // Macros arrive as #define lines in a preamble placed before the source.
    shader.setPreamble(preamble.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangVertex, glslang::EShClientOpenGL, 100);
    IncludeAdapter adapter(includes);
    if (!shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages, &out, adapter))
    {
        errors += shader.getInfoLog();
        return false;
    }
    return true;
}

bool ShaderCompiler::ReadEffect(const std::string& text, const std::vector<Macro>& macros, IncludeHandler* includes,
                                EffectDescription& effect, std::string& errors) const
{
    std::string preprocessed, parseError;
    if (!Preprocess(text, macros, includes, preprocessed, errors))
        return false;
    // Parsing sees preprocessed text, so macros and includes are already resolved.
    if (!ParseEffect(preprocessed, effect, parseError))
    {
        errors += parseError + "\n";
        return false;
    }
    return true;
}

bool ShaderCompiler::Compile(const EffectDescription& effect, const ShaderEntry& entry, const std::string& profile,
                             ShaderCode& code, std::string& errors) const
{
    HlslEntry hlsl;
    return EntrySource(effect, entry, hlsl, errors) &&
           Translate(effect, hlsl.source, hlsl.entryPoint, profile, code, errors);
}

bool ShaderCompiler::EntrySource(const EffectDescription& effect, const ShaderEntry& entry, HlslEntry& hlsl,
                                 std::string& errors) const
{
    const EffectFunction* function = effect.FindFunction(entry.function);
    if (!function)
    {
        errors += "function " + entry.function + " not found\n";
        return false;
    }
    size_t uniforms = 0;
    for (const FunctionParameter& parameter : function->parameters)
        uniforms += parameter.isUniform ? 1 : 0;
    // With no uniform parameters and no arguments, the effect source compiles as it stands with
    // the function as the entry point.
    if (uniforms == 0 && entry.arguments.empty())
    {
        hlsl = HlslEntry{effect.Source(), entry.function};
        return true;
    }
    if (uniforms != entry.arguments.size())
    {
        errors += entry.function + ": " + std::to_string(entry.arguments.size()) + " arguments for " +
                  std::to_string(uniforms) + " uniform parameters\n";
        return false;
    }
    // The uniform arguments are baked in by an entry point that passes them on.
    std::string signature, call;
    size_t argument = 0;
    for (const FunctionParameter& parameter : function->parameters)
    {
        if (!call.empty())
            call += ", ";
        if (parameter.isUniform)
        {
            call += entry.arguments[argument++];
            continue;
        }
        // Non-uniform parameters keep their declarations in the wrapper and are passed on by name;
        // uniform ones are replaced by the argument text, so f(p, uniform n) with argument "2" is
        // called as f(p, 2).
        signature += (signature.empty() ? "" : ", ") + parameter.declaration;
        call += parameter.name;
    }
    const bool returns = function->returnType != "void";
    hlsl.source = effect.Source() + "\n" + function->returnType + " zeph_entry(" + signature + ")" +
                  (function->semantic.empty() ? "" : " : " + function->semantic) + "\n{\n    " +
                  (returns ? "return " : "") + entry.function + "(" + call + ");\n}\n";
    hlsl.entryPoint = "zeph_entry";
    return true;
}

bool ShaderCompiler::Link(const std::vector<LinkedEntry>& entries, const std::string& profile, ShaderCode& code,
                          std::string& errors) const
{
    EffectDescription effect;
    HlslEntry hlsl;
    return LinkSource(entries, effect, hlsl, errors) &&
           Translate(effect, hlsl.source, hlsl.entryPoint, profile, code, errors);
}

bool ShaderCompiler::LinkSource(const std::vector<LinkedEntry>& entries, EffectDescription& effect, HlslEntry& hlsl,
                                std::string& errors) const
{
    std::vector<const EffectDescription*> parts;
    for (const LinkedEntry& linked : entries)
        parts.push_back(linked.effect);
    // The effects of all fragments are merged so that every function is present in one source.
    effect = EffectDescription::Merge(parts);
    // Semantics produced so far live in locals; anything else read is a vertex input,
    // anything else written an output.
    std::map<std::string, std::string> locals, inputs, outputs;
    std::string declarations, calls;
    for (const LinkedEntry& linked : entries)
    {
        const ShaderEntry& entry = linked.entry;
        const EffectFunction* function = linked.effect->FindFunction(entry.function);
        if (!function)
        {
            errors += "fragment function " + entry.function + " not found\n";
            return false;
        }
        std::string call;
        size_t argument = 0;
        for (const FunctionParameter& parameter : function->parameters)
        {
            if (!call.empty())
                call += ", ";
            if (parameter.isUniform)
            {
                if (argument >= entry.arguments.size())
                {
                    errors += entry.function + ": too few arguments\n";
                    return false;
                }
                call += entry.arguments[argument++];
                continue;
            }
            if (parameter.semantic.empty() || parameter.type.empty())
            {
                errors += entry.function + ": parameter " + parameter.name + " has no semantic\n";
                return false;
            }
            const std::string semantic = NormalizeSemantic(parameter.semantic);
            const std::string variable = "l_" + semantic;
            // The first out parameter with a semantic declares a zeroed local; later fragments
            // that read that semantic get the local instead of a stage input.
            if (parameter.isOut)
            {
                if (!locals.count(semantic))
                {
                    locals[semantic] = parameter.type;
                    declarations += "    " + parameter.type + " " + variable + " = (" + parameter.type + ")0;\n";
                }
                // Semantics beginning with "R_" stay local and never become outputs of the linked
                // entry.
                if (semantic.compare(0, 2, "R_") != 0)
                    outputs[semantic] = parameter.type;
            }
            else if (!locals.count(semantic) && !inputs.count(semantic))
                inputs[semantic] = parameter.type;
            // A semantic read before any fragment wrote it becomes an input of the linked entry.
            call += locals.count(semantic) ? variable : "i_" + semantic;
        }
        if (function->returnType != "void")
        {
            if (function->semantic.empty())
            {
                errors += entry.function + ": a linked fragment returns through parameters or a semantic\n";
                return false;
            }
            const std::string semantic = NormalizeSemantic(function->semantic);
            if (!locals.count(semantic))
            {
                locals[semantic] = function->returnType;
                declarations += "    " + function->returnType + " l_" + semantic + ";\n";
            }
            // A later fragment returning the same semantic overwrites the local, so the last
            // writer decides the output.
            outputs[semantic] = function->returnType;
            calls += "    l_" + semantic + " = " + entry.function + "(" + call + ");\n";
        }
        else
            calls += "    " + entry.function + "(" + call + ");\n";
    }
    std::string signature, copies;
    // std::map orders inputs and outputs by semantic, so the signature order does not follow
    // fragment order.
    for (const auto& input : inputs)
        signature += (signature.empty() ? "" : ", ") + input.second + " i_" + input.first + " : " + input.first;
    for (const auto& output : outputs)
    {
        signature += (signature.empty() ? "" : ", ") + std::string("out ") + output.second + " o_" + output.first +
                     " : " + output.first;
        copies += "    o_" + output.first + " = l_" + output.first + ";\n";
    }
    // With A(in POSITION, out TEXCOORD) and B(in TEXCOORD) returning COLOR, the entry takes
    // i_POSITION0 and writes o_COLOR0 and o_TEXCOORD0, and B reads A's l_TEXCOORD0.
    hlsl.source = effect.Source() + "\nvoid zeph_linked(" + signature + ")\n{\n" + declarations + calls + copies + "}\n";
    hlsl.entryPoint = "zeph_linked";
    return true;
}

bool ShaderCompiler::Translate(const EffectDescription& effect, const std::string& source, const std::string& entry,
                               const std::string& profile, ShaderCode& code, std::string& errors) const
{
    if (!IsShaderProfile(profile))
    {
        errors += "unknown profile " + profile + "\n";
        return false;
    }
    const bool vertex = IsVertexProfile(profile);
    // The key chains hashes of source, entry, profile and tool versions, so a change to any of
    // them means compiling again.
    uint64_t key = ShaderCache::Hash(source);
    key = ShaderCache::Hash(entry, key);
    key = ShaderCache::Hash(profile, key);
    key = ShaderCache::Hash(Versions(), key);
    // A cache hit returns the stored code without running glslang.
    if (cache_ && cache_->Load(key, code))
        return true;

    InitializeGlslang();
    const EShLanguage stage = vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(stage);
    const char* text = source.c_str();
    const int length = int(source.size());
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps the semantics in the SPIR-V, so that stages and attributes meet by semantic.
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages))
    {
        errors += shader.getInfoLog();
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages))
    {
        errors += program.getInfoLog();
        return false;
    }
    std::vector<uint32_t> spirv;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv);

    // The code is rebuilt from scratch; Translation below writes into it through its reference.
    code = ShaderCode();
    code.vertex = vertex;
    code.profile = profile;
    try
    {
        spirv_cross::CompilerGLSL glsl(std::move(spirv));
        // Both stages' arrays in one program must differ in name.
        Translation t{glsl, effect, code, vertex ? "vs" : "ps", 0, {}};
        // Declared but unused globals and samplers are no part of this shader, as with fxc.
        const auto active = glsl.get_active_interface_variables();
        const spirv_cross::ShaderResources resources = glsl.get_shader_resources(active);
        glsl.set_enabled_interface_variables(active);
        RegisterFile bools, ints;
        // Pass 0 places explicit integer registers and every float block; pass 1 places the
        // remaining integer blocks.
        for (int pass = 0; pass < 2; ++pass)
            for (const spirv_cross::Resource& block : resources.uniform_buffers)
            {
                const std::string name = glsl.get_name(block.base_type_id);
                // Bool and int globals arrive in blocks named "zb_" or "zi_"; any other block is
                // taken as the float globals.
                if (name.compare(0, 3, "zb_") == 0 || name.compare(0, 3, "zi_") == 0)
                    AllocateIntegerBlock(t, block, bools, ints, pass == 0);
                else if (pass == 0 && !AllocateFloatBlock(t, block, errors))
                    return false;
            }
        if (!BindStageInterface(t, resources, errors))
            return false;
        BindSamplers(t, resources);
        spirv_cross::CompilerGLSL::Options options;
        options.version = 330;
        options.es = false;
        options.enable_420pack_extension = false;
        glsl.set_common_options(options);
        code.glsl = glsl.compile();
        // The flattened array covers every register given out, not just the declared size.
        ReplaceBetween(code.glsl, "uniform vec4 " + t.prefix + "_c[", "];", std::to_string(t.floatRegisters));
        FloatIntegerInputs(code.glsl, t.integerInputs);
        // Both rewrites run on the generated text and match its exact declaration lines, so they
        // must follow compile.
        WidenStageVariables(code.glsl);
        // The device appends the main that calls it and applies its fix-ups.
        const size_t main = code.glsl.find("\nvoid main()");
        if (main != std::string::npos)
            code.glsl.replace(main + 6, 4, "zeph_main");
        // Constants end up ordered by register set and then by register, whatever order the passes
        // added them in.
        std::sort(code.constants.begin(), code.constants.end(), [](const ShaderConstant& a, const ShaderConstant& b) {
            return a.set != b.set ? a.set < b.set : a.registerIndex < b.registerIndex;
        });
    }
    catch (const std::exception& exception)
    {
        // SPIRV-Cross reports failure by throwing, and the exception becomes a compile error here.
        errors += std::string("SPIR-V translation failed: ") + exception.what() + "\n";
        return false;
    }
    if (cache_)
        cache_->Store(key, code);
    return true;
}
} // namespace GPU
