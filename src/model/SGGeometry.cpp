#include "model/SGGeometry.h"

namespace MDL
{

SGGeometry* SGGeometry::Clone() const
{
    auto* clone = new SGGeometry;
    if (Skin)
        clone->Skin = new MDL::Skin(*Skin);
    return clone;
}

void SGGeometry::VisitReferences(const Visitor& pre, const Visitor& post)
{
    if (Skin)
        Skin->Visit(pre, post);
}

} // namespace MDL
