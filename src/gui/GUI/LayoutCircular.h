#pragma once

#include "gui/GUI/Layout.h"

namespace GUI
{
// Item centres on an ellipse at equal angular steps, from straight up and
// clockwise on the screen; each item keeps its preferred size. Angles in degrees,
// trigonometry in single precision.
class LayoutCircular : public ItemListLayout
{
public:
    LayoutCircular() : ItemListLayout(0, 0) {}

    // Each item centred on its point of the ellipse, at its preferred length.
    int32_t ComputeLength(const Direction& direction) override;
    void Place(const Direction& direction, int32_t position, int32_t length) override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;

    // With Spacing, the horizontal and vertical radii.
    int32_t HSpacing = 0;
    int32_t VSpacing = 0;
    // The first item's angle, 0 being straight up.
    float Offset = 0.0f;
    // The angle shared out among the items.
    float Span = 360.0f;
    // From the content's left and top edges to the centre, found by the computations.
    int32_t CenterX = 0;
    int32_t CenterY = 0;
    // The content extends as far on both sides of the centre.
    bool Symmetric = false;

private:
    // The item centres' offsets from the ellipse's centre along one axis.
    int32_t CentreOffset(bool horizontal, float angle) const;
};

template <> LayoutRegister<LayoutCircular>& LayoutRegister<LayoutCircular>::Instance();
} // namespace GUI
