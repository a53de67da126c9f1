#include "PHY/Geoms/Transform.h"

#include "PHY/Geoms/GeomDef.h"

// ODE 0.16 deprecates geom transforms in favour of geom offsets; a transform geom is what
// the definitions describe, and what contacts report as their geom.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace PHY::Geoms
{
namespace
{
constexpr uint32_t kTransformColour = 0xFFFF0000u;

dGeomID CreateTransform()
{
    const dGeomID id = dCreateGeomTransform(nullptr);
    dGeomTransformSetCleanup(id, 1);
    return id;
}
} // namespace

Transform::Transform() : Geom(kTransformColour, CreateTransform()) {}

Transform::~Transform()
{
    DropGeom();
}

void Transform::DropGeom()
{
    if (!geom_)
        return;
    // Detached without the clean-up, so that the held geom destroys its ODE geom (and
    // any data ODE reads with it) in its own order.
    dGeomTransformSetCleanup(GetOdeGeom(), 0);
    dGeomTransformSetGeom(GetOdeGeom(), nullptr);
    dGeomTransformSetCleanup(GetOdeGeom(), 1);
    geom_->SetParent(nullptr);
    delete geom_;
    geom_ = nullptr;
}

void Transform::DrawShape()
{
    if (geom_)
        geom_->DrawShape();
}

void Transform::RenderContacts()
{
    if (geom_)
        geom_->RenderContacts();
    Geom::RenderContacts();
}

void Transform::ClearContacts()
{
    if (geom_)
        geom_->ClearContacts();
    Geom::ClearContacts();
}

const ContactList& Transform::GetContacts() const
{
    return geom_ ? geom_->GetContacts() : contacts_;
}

void Transform::AddContacts(const ContactInfo* first, const ContactInfo* end)
{
    if (geom_)
        geom_->AddContacts(first, end);
    else
        Geom::AddContacts(first, end);
}

void Transform::SetDefinition(GeomDef* definition)
{
    if (geom_ && definition)
        geom_->SetDefinition(definition->GetTransformedGeomDef());
    Geom::SetDefinition(definition);
}

MaterialDef* Transform::GetMaterialDef() const
{
    return geom_ ? geom_->GetMaterialDef() : nullptr;
}

void Transform::SetCategoryBits(uint32_t bits)
{
    Geom::SetCategoryBits(bits);
    if (geom_)
        geom_->SetCategoryBits(bits);
}

void Transform::SetCollideBits(uint32_t bits)
{
    Geom::SetCollideBits(bits);
    if (geom_)
        geom_->SetCollideBits(bits);
}

void Transform::SetGeom(Geom* geom)
{
    DropGeom();
    geom->SetParent(this);
    dGeomTransformSetGeom(GetOdeGeom(), geom->GetOdeGeom());
    geom_ = geom;
}
} // namespace PHY::Geoms
