#pragma once

#include "gui/GUI/Direction.h"
#include "gui/GUI/LayoutItem.h"
#include "gui/GUI/XMLRegister.h"

namespace GUI
{
// Empty room in a layout: its preferred size comes from "sizeHint" and it stretches
// by Weight along its orientation only. It is never told where it is.
class LayoutSpacerItem : public LayoutItem
{
public:
    enum Orientation : int32_t
    {
        kVertical = 0,
        kHorizontal = 1,
    };

    void Animate(float) override {}
    unsigned GetHorizontalStretch() const override { return Orientation == kHorizontal ? Weight : 0; }
    unsigned GetVerticalStretch() const override { return Orientation == kVertical ? Weight : 0; }
    // The "sizeHint" size; nothing is computed.
    int32_t ComputeLength(const Direction& direction) override { return this->*direction.Preferred; }

    int32_t Orientation = kVertical;
    uint8_t Weight = 1;
};

// Made by the document reader directly: no class name, no entry in any map.
template <> XMLFactory<LayoutSpacerItem>& XMLFactory<LayoutSpacerItem>::Instance();
template <>
LayoutSpacerItem* XMLFactory<LayoutSpacerItem>::Create(ParsedXML* document, const xercesc::DOMElement* element);
} // namespace GUI
