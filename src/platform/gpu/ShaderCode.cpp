/*
 * Gives ShaderCode a flat binary form and reads it back. Writer appends 32-bit words in host byte
 * order, length-prefixed strings and floats by their bits. Reader takes the same pieces back with
 * bounds checks and reports failure instead of reading past the end. Serialize and Deserialize
 * walk the fields in one fixed order (header, strings, semantic lists, constants, uniforms), so a
 * change to either must be made to both.
 */
#include "platform/gpu/ShaderCode.h"

#include <cstring>

namespace GPU
{
namespace
{
constexpr uint32_t kCodeMagic = 0x44485A5A; // "ZZHD"
constexpr uint32_t kVersion = 1;
// Nothing a real shader needs comes near these; they bound what a damaged blob can ask for.
constexpr uint32_t kMaxCount = 65536;
constexpr uint32_t kMaxText = 16u << 20;

class Writer
{
public:
    void U32(uint32_t value)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        bytes_.insert(bytes_.end(), bytes, bytes + 4);
    }
    void Text(const std::string& text)
    {
        U32(uint32_t(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    void Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool U32(uint32_t& value)
    {
        // Comparing the bytes left avoids overflow in at_ + 4; at_ never passes size_, so the
        // subtraction cannot wrap.
        if (size_ - at_ < 4)
            return false;
        std::memcpy(&value, data_ + at_, 4);
        at_ += 4;
        return true;
    }
    // Each element takes at least four bytes, so a count above the bytes left cannot be real;
    // checking it before a resize keeps a damaged count from allocating a huge vector.
    bool Count(uint32_t& value) { return U32(value) && value <= kMaxCount && value <= size_ - at_; }
    bool Text(std::string& text)
    {
        uint32_t length;
        if (!U32(length) || length > kMaxText || length > size_ - at_)
            return false;
        text.assign(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return true;
    }
    bool Float(float& value)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool Done() const { return at_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
} // namespace

bool ShaderCode::Writes(const std::string& semantic) const
{
    for (const std::string& output : outputs)
        if (output == semantic)
            return true;
    return false;
}

// The pointer goes into the constants vector, so any change to that vector can invalidate it.
const ShaderConstant* ShaderCode::FindConstant(const std::string& name) const
{
    for (const ShaderConstant& constant : constants)
        if (constant.name == name)
            return &constant;
    return nullptr;
}

std::vector<uint8_t> ShaderCode::Serialize() const
{
    Writer out;
    out.U32(kCodeMagic);
    out.U32(kVersion);
    // The stage is stored as 1 for vertex and 0 for pixel; Deserialize rejects any other value.
    out.U32(vertex ? 1 : 0);
    out.Text(profile);
    out.Text(glsl);
    // Inputs, then outputs, each as a count followed by its semantics; Deserialize reads them back
    // with the same pair loop.
    for (const auto* list : {&inputs, &outputs})
    {
        out.U32(uint32_t(list->size()));
        for (const std::string& semantic : *list)
            out.Text(semantic);
    }
    out.U32(uint32_t(constants.size()));
    for (const ShaderConstant& constant : constants)
    {
        out.Text(constant.name);
        // Eight words in a fixed order: set, register index, register count, class, type, rows,
        // columns and elements; Deserialize reads them as values[0] to values[7].
        for (uint32_t value :
             {uint32_t(constant.set), constant.registerIndex, constant.registerCount, uint32_t(constant.kind),
              uint32_t(constant.type), constant.rows, constant.columns, constant.elements})
            out.U32(value);
        out.U32(uint32_t(constant.defaults.size()));
        for (float value : constant.defaults)
            out.Float(value);
    }
    out.U32(uint32_t(uniforms.size()));
    for (const ShaderUniform& uniform : uniforms)
    {
        out.Text(uniform.name);
        out.U32(uint32_t(uniform.set));
        out.U32(uniform.first);
        out.U32(uniform.count);
    }
    return out.Take();
}

bool ShaderCode::Deserialize(const uint8_t* data, size_t size)
{
    *this = ShaderCode();
    if (!data)
        return false;
    Reader in(data, size);
    uint32_t magic, version, stage, count;
    if (!in.U32(magic) || magic != kCodeMagic || !in.U32(version) || version != kVersion || !in.U32(stage) ||
        stage > 1 || !in.Text(profile) || !in.Text(glsl))
        return false;
    vertex = stage == 1;
    for (auto* list : {&inputs, &outputs})
    {
        if (!in.Count(count))
            return false;
        list->resize(count);
        for (std::string& semantic : *list)
            if (!in.Text(semantic))
                return false;
    }
    if (!in.Count(count))
        return false;
    constants.resize(count);
    for (ShaderConstant& constant : constants)
    {
        uint32_t values[8];
        if (!in.Text(constant.name))
            return false;
        for (uint32_t& value : values)
            if (!in.U32(value))
                return false;
        // Enumerations are checked against their last enumerator before the cast, and register
        // numbers against kMaxCount.
        if (values[0] > REGSET_SAMPLER || values[3] > PC_STRUCT || values[4] > PT_VERTEXSHADER ||
            values[2] > kMaxCount || values[1] > kMaxCount)
            return false;
        constant.set = RegisterSet(values[0]);
        constant.registerIndex = values[1];
        constant.registerCount = values[2];
        constant.kind = ParameterClass(values[3]);
        constant.type = ParameterType(values[4]);
        constant.rows = values[5];
        constant.columns = values[6];
        constant.elements = values[7];
        if (!in.Count(count))
            return false;
        constant.defaults.resize(count);
        for (float& value : constant.defaults)
            if (!in.Float(value))
                return false;
    }
    if (!in.Count(count))
        return false;
    uniforms.resize(count);
    for (ShaderUniform& uniform : uniforms)
    {
        uint32_t set;
        if (!in.Text(uniform.name) || !in.U32(set) || set > REGSET_SAMPLER || !in.U32(uniform.first) ||
            !in.U32(uniform.count) || uniform.first > kMaxCount || uniform.count > kMaxCount)
            return false;
        uniform.set = RegisterSet(set);
    }
    // Any bytes left after the last uniform make the whole blob invalid.
    return in.Done();
}
} // namespace GPU
