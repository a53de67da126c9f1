/*
 * Destroying a shader while its device's link lives asks the back end to drop the programs made
 * under its serial.
 */
#include "platform/gpu/Shader.h"

namespace GPU
{
Shader::Shader(const std::shared_ptr<ResourceLink>& link, ShaderCode code, uint32_t serial)
    : link_(link), code_(std::move(code)), serial_(serial)
{
}

Shader::~Shader()
{
    const std::shared_ptr<ResourceLink> link = link_.lock();
    if (link && link->deleteHandle)
        link->deleteHandle(HandleKind::Shader, serial_);
}
} // namespace GPU
