#pragma once

#include <memory>

class DPY_Shader;

namespace DPY
{
class ShaderConstants;
}

namespace MDL
{

// How one sub-geometry is drawn: its shader, and its per-object shader constants made on first use.
class Material
{
public:
    Material();
    // The copy owns a shader of its own for the same definition, and constants of its own holding
    // the source's values; none of either when the source has none.
    Material(const Material& other);
    Material& operator=(const Material& other);
    virtual ~Material();

    // Null when the sub-geometry has no shader.
    DPY_Shader* GetShader() const { return shader_; }
    // Takes the shader, freeing the one held before.
    void SetShader(DPY_Shader* shader);
    // Creates empty constants when there are none.
    DPY::ShaderConstants& GetConstants();
    // Null until first asked for.
    const DPY::ShaderConstants* FindConstants() const { return constants_.get(); }

private:
    void CopyFrom(const Material& other);

    // Owned; its effect belongs to the shader handler.
    DPY_Shader* shader_ = nullptr;
    std::unique_ptr<DPY::ShaderConstants> constants_;
};

} // namespace MDL
