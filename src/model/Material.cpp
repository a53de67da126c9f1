#include "model/Material.h"

#include "display/ShaderConstants.h"

namespace MDL
{

Material::Material() = default;

Material::Material(const Material& other)
    : constants_(other.constants_ ? std::make_unique<DPY::ShaderConstants>(*other.constants_) : nullptr)
{
}

Material& Material::operator=(const Material& other)
{
    if (this != &other)
        constants_ = other.constants_ ? std::make_unique<DPY::ShaderConstants>(*other.constants_) : nullptr;
    return *this;
}

Material::~Material() = default;

DPY::ShaderConstants& Material::GetConstants()
{
    if (!constants_)
        constants_ = std::make_unique<DPY::ShaderConstants>();
    return *constants_;
}

} // namespace MDL
