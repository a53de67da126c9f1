/*
 * Holds a material's shader and its constants. A copy builds a fresh shader from the source
 * shader's definition name through the shader handler, and copies the constants by value. The
 * destructor and SetShader free the held shader after unhooking its effect, which the handler
 * owns.
 */
#include "model/Material.h"

#include "display/ShaderConstants.h"
#include "display/ShaderDef.h"
#include "display/ShaderHandler.h"

namespace MDL
{

Material::Material() = default;

Material::Material(const Material& other)
{
    CopyFrom(other);
}

Material& Material::operator=(const Material& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

Material::~Material()
{
    SetShader(nullptr);
}

void Material::CopyFrom(const Material& other)
{
    DPY_Shader* shader = nullptr;
    DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
    // Without a handler, or when the source shader lacks a definition, the copy gets no shader.
    if (other.shader_ && other.shader_->definition && handler)
        shader = handler->CreateShaderFromString(other.shader_->definition->name);
    SetShader(shader);
    constants_ = other.constants_ ? std::make_unique<DPY::ShaderConstants>(*other.constants_) : nullptr;
}

void Material::SetShader(DPY_Shader* shader)
{
    if (shader_ && shader_ != shader)
    {
        // The effect is the handler's: only the pair goes.
        shader_->effect = nullptr;
        delete shader_;
    }
    shader_ = shader;
}

DPY::ShaderConstants& Material::GetConstants()
{
    if (!constants_)
        constants_ = std::make_unique<DPY::ShaderConstants>();
    return *constants_;
}

} // namespace MDL
