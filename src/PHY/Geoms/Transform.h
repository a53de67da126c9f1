#pragma once

#include "PHY/Geoms/Geom.h"

namespace PHY::Geoms
{
// A geom transform holding one geom, which it owns and destroys with itself.
class Transform : public Geom
{
public:
    Transform();
    ~Transform() override;

    // The held geom's shape, in its own colour and world transform.
    void DrawShape() override;
    void RenderContacts() override;
    void ClearContacts() override;
    // The held geom's contacts; its own list when it holds none.
    const ContactList& GetContacts() const override;
    void AddContacts(const ContactInfo* first, const ContactInfo* end) override;
    // Gives the held geom the definition it was made from, then keeps its own.
    void SetDefinition(GeomDef* definition) override;
    MaterialDef* GetMaterialDef() const override;
    float PointDepth(float, float, float) const override { return -1.0f; }
    void SetCategoryBits(uint32_t bits) override;
    void SetCollideBits(uint32_t bits) override;

    // Takes the geom (in no space, without body); a geom held before is destroyed.
    void SetGeom(Geom* geom);
    Geom* GetGeom() const { return geom_; }

private:
    void DropGeom();

    Geom* geom_ = nullptr;
};
} // namespace PHY::Geoms
