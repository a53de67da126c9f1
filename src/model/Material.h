#pragma once

#include <memory>

namespace DPY
{
class ShaderConstants;
}

namespace MDL
{

// How one sub-geometry is drawn: its per-object shader constants, made on first use.
class Material
{
public:
    Material();
    // The copy owns constants of its own holding the source's values, none when the source has none.
    Material(const Material& other);
    Material& operator=(const Material& other);
    virtual ~Material();

    // Creates empty constants when there are none.
    DPY::ShaderConstants& GetConstants();
    // Null until first asked for.
    const DPY::ShaderConstants* FindConstants() const { return constants_.get(); }

private:
    std::unique_ptr<DPY::ShaderConstants> constants_;
};

} // namespace MDL
