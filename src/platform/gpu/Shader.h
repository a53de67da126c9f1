#pragma once

#include "platform/gpu/Resources.h"
#include "platform/gpu/ShaderCode.h"

#include <memory>

namespace GPU
{
// A vertex or pixel shader made from compiled code. The back end builds its
// programs from the code when they are first drawn with; the serial names the
// shader in their keys, and its release lets the back end drop them.
class Shader final : public Counted
{
public:
    Shader(const std::shared_ptr<ResourceLink>& link, ShaderCode code, uint32_t serial);

    const ShaderCode& Code() const { return code_; }
    uint32_t Serial() const { return serial_; }

private:
    ~Shader() override;

    std::weak_ptr<ResourceLink> link_;
    ShaderCode code_;
    uint32_t serial_;
};

// The constant registers of one stage, as many as Direct3D 9's shader model 3 offers.
struct ShaderRegisters
{
    static constexpr uint32_t kFloat4 = 256, kInt4 = 16, kBool = 16;
    float floats[kFloat4 * 4] = {};
    int32_t ints[kInt4 * 4] = {};
    int32_t bools[kBool] = {};
};
} // namespace GPU
