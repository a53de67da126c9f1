#pragma once

#include "model/Skin.h"

namespace MDL
{

// A part of a geometry drawn with one material: its skin when it is skinned.
class SGGeometry : public ArchiveItem
{
public:
    // A new sub-geometry without a key, with a skin of its own (same key, same influences).
    SGGeometry* Clone() const;

    MDL::Skin* Skin = nullptr;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

} // namespace MDL
