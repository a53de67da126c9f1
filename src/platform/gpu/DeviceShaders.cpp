/*
 * Creates shader objects, binds them to the device's vertex and pixel slots, and writes the two
 * shader constant register files, `registers_[0]` for vertex and `registers_[1]` for pixel.
 * `CreateShader` turns serialized bytes into a `ShaderCode`, checks that its stage matches the
 * call, and wraps it in a `Shader` with a rising serial. `SetShader` keeps one reference per slot
 * and bumps `stateVersion_` only on a real change. Every constant setter goes through one
 * bounds-checked template that bumps `shaderConstantsVersion_`. Creation, binding and constant
 * calls are passed to `Record` before they are validated. The last two methods size and check the
 * destination buffer of a vertex-processing call.
 */
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/Shader.h"

#include <algorithm>

namespace GPU
{
HRESULT Device::CreateShader(bool vertex, const void* code, size_t size, Shader** shader)
{
    // Recording comes first, so calls that are then rejected still appear in the record.
    Record(vertex ? "CreateVertexShader" : "CreatePixelShader", {uint32_t(size)});
    if (!shader)
        return ERR_INVALIDCALL;
    *shader = nullptr;
    ShaderCode read;
    // The stage read from the bytes must match the entry point used: vertex bytes passed to
    // `CreatePixelShader` fail, and `*shader` stays null.
    if (!read.Deserialize(static_cast<const uint8_t*>(code), size) || read.vertex != vertex)
        return ERR_INVALIDCALL;
    *shader = new Shader(Link(), std::move(read), ++shaderSerial_);
    return S_OK;
}

HRESULT Device::CreateVertexShader(const void* code, size_t size, Shader** shader)
{
    return CreateShader(true, code, size, shader);
}

HRESULT Device::CreatePixelShader(const void* code, size_t size, Shader** shader)
{
    return CreateShader(false, code, size, shader);
}

HRESULT Device::SetShader(bool vertex, Shader* shader)
{
    Record(vertex ? "SetVertexShader" : "SetPixelShader", {shader ? shader->Serial() : 0u});
    // Null is accepted for either stage and clears the slot.
    if (shader && shader->Code().vertex != vertex)
        return ERR_INVALIDCALL;
    Shader*& slot = vertex ? vertexShader_ : pixelShader_;
    // Binding the shader already bound changes no reference count and no version, so it is not
    // counted as a state change.
    if (slot == shader)
        return S_OK;
    // The slot owns exactly one reference: the new shader gains one, and the previous occupant
    // gives up its own.
    if (shader)
        shader->AddRef();
    SafeRelease(slot);
    slot = shader;
    // Only a real change of binding advances `stateVersion_`.
    ++stateVersion_;
    return S_OK;
}

HRESULT Device::SetVertexShader(Shader* shader) { return SetShader(true, shader); }
HRESULT Device::SetPixelShader(Shader* shader) { return SetShader(false, shader); }

// The caller receives its own reference and must release it; an empty slot yields null with
// `S_OK`.
HRESULT Device::GetVertexShader(Shader** shader)
{
    if (!shader)
        return ERR_INVALIDCALL;
    *shader = vertexShader_;
    if (*shader)
        (*shader)->AddRef();
    return S_OK;
}

HRESULT Device::GetPixelShader(Shader** shader)
{
    if (!shader)
        return ERR_INVALIDCALL;
    *shader = pixelShader_;
    if (*shader)
        (*shader)->AddRef();
    return S_OK;
}

// `fileSize` counts registers, and `width` is the number of components per register: 4 for float
// and int vectors, 1 for bools. `start` and `count` are in registers.
template <class T>
HRESULT Device::SetRegisters(const char* name, T* file, uint32_t fileSize, uint32_t width, uint32_t start, const T* data,
                             uint32_t count)
{
    Record(name, {start, count});
    // The check is written as a subtraction so `start + count` can never wrap. With `fileSize`
    // 256, start 250 and count 10, 10 > 6 rejects the call. A count of 0 passes, copies nothing
    // and still bumps the version.
    if (!data || start > fileSize || count > fileSize - start)
        return ERR_INVALIDCALL;
    // Offsets are widened to `size_t` before being scaled by `width`, so register 100 of a float
    // file begins at element 400.
    std::copy(data, data + size_t(count) * width, file + size_t(start) * width);
    ++shaderConstantsVersion_;
    return S_OK;
}

HRESULT Device::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return SetRegisters("SetVertexShaderConstantF", registers_[0]->floats, ShaderRegisters::kFloat4, 4, start,
                        data, count);
}

HRESULT Device::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return SetRegisters("SetVertexShaderConstantI", registers_[0]->ints, ShaderRegisters::kInt4, 4, start, data,
                        count);
}

HRESULT Device::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    return SetRegisters("SetVertexShaderConstantB", registers_[0]->bools, ShaderRegisters::kBool, 1, start, data,
                        count);
}

HRESULT Device::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return SetRegisters("SetPixelShaderConstantF", registers_[1]->floats, ShaderRegisters::kFloat4, 4, start,
                        data, count);
}

HRESULT Device::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return SetRegisters("SetPixelShaderConstantI", registers_[1]->ints, ShaderRegisters::kInt4, 4, start, data,
                        count);
}

HRESULT Device::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    return SetRegisters("SetPixelShaderConstantB", registers_[1]->bools, ShaderRegisters::kBool, 1, start, data,
                        count);
}
// The bytes per processed vertex: the destination's FVF size with a floor of 4. With no
// destination, or an FVF of 0, it is 16. An FVF of 12 bytes gives 12.
uint32_t Device::ProcessedVertexSize(const VertexBuffer* destination)
{
    const uint32_t fvf = destination ? destination->GetDesc().FVF : 0;
    return fvf ? std::max(VertexSize(fvf), 4u) : 16u;
}

// The unnamed last argument is not used. A vertex shader must be bound, and at least one vertex
// must be asked for.
HRESULT Device::CheckProcessVertices(uint32_t destIndex, uint32_t count, VertexBuffer* destination, uint32_t) const
{
    if (!destination || !vertexShader_ || count == 0)
        return ERR_INVALIDCALL;
    const uint64_t size = ProcessedVertexSize(destination);
    // The arithmetic is 64-bit so it cannot overflow. Destination index 10, count 5 and 32-byte
    // vertices need 480 bytes within `Size`.
    return (uint64_t(destIndex) + count) * size > destination->GetDesc().Size ? ERR_INVALIDCALL : S_OK;
}
} // namespace GPU
