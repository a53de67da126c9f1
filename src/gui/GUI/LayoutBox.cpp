/*
 * Sizes and places a box's items: along the main axis they follow one another and share spare room
 * by stretch weight, and across it each gets the whole inner room. The axis is chosen by comparing
 * the direction's address with the box's main direction. The main-axis computation stores
 * PreferredLength, which main-axis placement reads, so a box must be computed before it is placed.
 */
#include "gui/GUI/LayoutBox.h"

#include "gui/GUI/Direction.h"

#include <algorithm>

namespace GUI
{
void LayoutBox::AppendWidget(Widget* widget)
{
    // A refused widget stays where it is; an accepted one leaves its old container before it is
    // wrapped and added.
    if (!CanHold(widget))
        return;
    TakeFromOtherContainer(widget);
    AddItem(new LayoutWidgetItem(widget));
}

int32_t LayoutBox::ComputeLength(const Direction& direction)
{
    return &direction == main_ ? ComputeMain(direction) : ComputeCross(direction);
}

void LayoutBox::Place(const Direction& direction, int32_t position, int32_t length)
{
    if (&direction == main_)
        PlaceMain(direction, position, length);
    else
        PlaceCross(direction, position, length);
}

int32_t LayoutBox::ComputeMain(const Direction& direction)
{
    if (Items.empty())
        return 0;
    // For Margin 4, Spacing 2 and items of 10, 20 and 30, fixed is 8 + 2 * 2 = 12 and the sum is
    // 60, so PreferredLength is 72; a negative part counts as 0.
    const int32_t fixed = 2 * Margin + static_cast<int32_t>(Items.size() - 1) * Spacing;
    int32_t sum = 0;
    for (LayoutItem* item : Items)
        sum += item->ComputeLength(direction);
    PreferredLength = std::max(fixed, 0) + std::max(sum, 0);
    this->*direction.Preferred = PreferredLength;
    return PreferredLength;
}

int32_t LayoutBox::ComputeCross(const Direction& direction)
{
    if (Items.empty())
        return 0;
    uint32_t widest = 0;
    for (LayoutItem* item : Items)
        widest = std::max(widest, static_cast<uint32_t>(item->ComputeLength(direction)));
    this->*direction.Preferred = static_cast<int32_t>(widest) + std::max(2 * Margin, 0);
    return this->*direction.Preferred;
}

void LayoutBox::PlaceCross(const Direction& direction, int32_t position, int32_t length)
{
    const int32_t room = std::max(length - 2 * Margin, 0);
    for (LayoutItem* item : Items)
        item->Place(direction, position + Margin, room);
}

void LayoutBox::PlaceMain(const Direction& direction, int32_t position, int32_t length)
{
    if (Items.empty())
        return;
    const auto preferred = [&](size_t i) { return Items[i]->*direction.Preferred; };
    const auto weight = [&](size_t i) { return (Items[i]->*direction.GetStretch)(); };
    int32_t start = position;
    float ratio = 0.0f;
    bool stretched = false;
    if (static_cast<uint32_t>(length) > static_cast<uint32_t>(PreferredLength))
    {
        uint64_t weights = 0;
        for (size_t i = 0; i < Items.size(); ++i)
            weights += weight(i);
        if (weights == 0)
            start += AlignmentOffset(direction, length, PreferredLength);
        else
        {
            // Continuing with length 100 and weights 1, 0, 1: the extra 28 gives ratio 34, so the
            // items get 34, 20 and 34 and, with margins and gaps, fill exactly 100. With no weight
            // at all the run keeps 72 and is only shifted by the alignment.
            ratio = StretchRatio(length - PreferredLength, Items.size(), preferred, weight);
            stretched = true;
        }
    }
    int32_t cursor = start + Margin;
    for (size_t i = 0; i < Items.size(); ++i)
    {
        const unsigned itemWeight = stretched ? weight(i) : 0;
        const int32_t itemLength =
            itemWeight ? static_cast<int32_t>(StretchedLength(static_cast<uint32_t>(preferred(i)), itemWeight, ratio))
                       : preferred(i);
        // A zero-length item is not placed, but its spacing still advances the cursor.
        if (itemLength != 0)
            Items[i]->Place(direction, cursor, itemLength);
        cursor += itemLength + Spacing;
    }
}

template <> LayoutRegister<LayoutVBox>& LayoutRegister<LayoutVBox>::Instance()
{
    // Built on the first call and kept for the rest of the program.
    static LayoutRegister* instance = new LayoutRegister(Vocabulary[kQVBoxLayout]);
    return *instance;
}

template <> LayoutRegister<LayoutHBox>& LayoutRegister<LayoutHBox>::Instance()
{
    static LayoutRegister* instance = new LayoutRegister(Vocabulary[kQHBoxLayout]);
    return *instance;
}
} // namespace GUI
