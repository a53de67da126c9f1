#pragma once

#include "gui/GUI/Direction.h"
#include "gui/GUI/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace GUI
{
// The share of spare room per unit of weight, in single precision, for items of
// preferred lengths and weights (pref(i), weight(i)): items whose share would not
// exceed their preferred length drop out one pass at a time and keep it, the rest
// share what is left by weight. 0 without spare room.
template <class Preferred, class Weight>
float StretchRatio(int32_t extra, size_t count, Preferred preferred, Weight weight)
{
    if (extra <= 0)
        return 0.0f;
    int64_t pool = extra;
    uint64_t weights = 0;
    for (size_t i = 0; i < count; ++i)
        if (weight(i) > 0)
        {
            pool += preferred(i);
            weights += weight(i);
        }
    if (weights == 0)
        return 0.0f;
    float ratio = static_cast<float>(pool) / static_cast<float>(weights);
    for (;;)
    {
        const uint64_t previous = weights;
        pool = extra;
        weights = 0;
        for (size_t i = 0; i < count; ++i)
            if (weight(i) > 0 && static_cast<float>(weight(i)) * ratio > static_cast<float>(preferred(i)))
            {
                pool += preferred(i);
                weights += weight(i);
            }
        if (weights == 0)
            return ratio;
        ratio = static_cast<float>(pool) / static_cast<float>(weights);
        if (weights >= previous)
            return ratio;
    }
}

// The length a stretched item gets: its share, never below its preferred length.
inline uint32_t StretchedLength(uint32_t preferred, uint32_t weight, float ratio)
{
    return std::max(preferred, static_cast<uint32_t>(std::floor(static_cast<float>(weight) * ratio)));
}

// Items stacked along a main axis, each followed by one spacing; spare room goes
// to the items by weight, or, with no weight at all, the run is aligned in it.
// The vertical and horizontal boxes are mirrors of one algorithm.
class LayoutBox : public ItemListLayout
{
public:
    LayoutBox(uint8_t horizontalStretch, uint8_t verticalStretch, const Direction& main)
        : ItemListLayout(horizontalStretch, verticalStretch), main_(&main)
    {
    }

    // Along the main direction the items are stacked; across it every item gets the box's room.
    int32_t ComputeLength(const Direction& direction) override;
    void Place(const Direction& direction, int32_t position, int32_t length) override;

    // Wraps the widget in a new item of this box; a widget of another container leaves it
    // first, one holding the box's container is refused.
    void AppendWidget(Widget* widget);

    // The main-axis length found by the last main-axis computation.
    int32_t PreferredLength = 0;

private:
    int32_t ComputeMain(const Direction& direction);
    int32_t ComputeCross(const Direction& direction);
    void PlaceMain(const Direction& direction, int32_t position, int32_t length);
    void PlaceCross(const Direction& direction, int32_t position, int32_t length);

    const Direction* main_;
};

// Top to bottom; stretches vertically by default.
class LayoutVBox : public LayoutBox
{
public:
    LayoutVBox() : LayoutBox(0, 1, Vertical) {}
};

// Left to right; stretches horizontally by default.
class LayoutHBox : public LayoutBox
{
public:
    LayoutHBox() : LayoutBox(1, 0, Horizontal) {}
};

template <> LayoutRegister<LayoutVBox>& LayoutRegister<LayoutVBox>::Instance();
template <> LayoutRegister<LayoutHBox>& LayoutRegister<LayoutHBox>::Instance();

// A box made for a document's widget with its class's style rules, then without margin or spacing.
template <class Box> Box* CreateTightBox(ParsedXML* document)
{
    auto* box = new Box;
    LayoutRegister<Box>::Instance().ApplyNamedStyles(document, box, std::string());
    box->Margin = 0;
    box->Spacing = 0;
    return box;
}
} // namespace GUI
