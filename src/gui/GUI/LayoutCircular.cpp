/*
 * Puts item centres on an ellipse, stepping Span / item count degrees from Offset, with radii
 * HSpacing + Spacing and VSpacing + Spacing. For each axis, ComputeLength finds how far the items
 * reach on each side of the centre and records the centre's distance in CenterX or CenterY, along
 * with the preferred length. Place reads those values, so the computation for a direction must
 * come first.
 */
#include "gui/GUI/LayoutCircular.h"

#include "core/LUA/Binding.h"
#include "gui/GUI/Direction.h"
#include "gui/GUI/WidgetProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace GUI
{
namespace
{
constexpr float kTwoPi = 6.2831855f;

// Half a length, rounded down.
int32_t Half(int32_t length)
{
    // Floors rather than truncates, so 7 gives 3 and -3 gives -2.
    return static_cast<int32_t>(std::floor(static_cast<float>(length) / 2.0f));
}
} // namespace

int32_t LayoutCircular::CentreOffset(bool horizontal, float angle) const
{
    const float radians = angle * (kTwoPi / 360.0f);
    // Screen y grows downward, so the cosine is negated. Angle 0 puts a centre one vertical radius
    // above the middle, and angle 90 puts it one horizontal radius to the right; with radius 50,
    // angle 90 gives 50 horizontally and 0 vertically.
    const float offset = horizontal ? static_cast<float>(HSpacing + Spacing) * std::sin(radians)
                                    : -static_cast<float>(VSpacing + Spacing) * std::cos(radians);
    // An angle a script set to infinity leaves the item on the centre.
    return std::isfinite(offset) ? static_cast<int32_t>(std::nearbyint(offset)) : 0;
}

int32_t LayoutCircular::ComputeLength(const Direction& direction)
{
    const bool horizontal = &direction == &Horizontal;
    const float step = Span / static_cast<float>(Items.size());
    float angle = Offset;
    // Both bounds start at 0, which keeps the centre inside the content; with no items the length
    // is the margins alone.
    int32_t low = 0, high = 0;
    for (LayoutItem* item : Items)
    {
        const int32_t centre = CentreOffset(horizontal, angle);
        const int32_t length = item->ComputeLength(direction);
        low = std::min(low, centre - Half(length));
        high = std::max(high, centre + Half(length));
        angle += step;
    }
    // Widens the nearer side to match the farther one, so the centre sits in the middle of the
    // content.
    if (Symmetric)
    {
        const int32_t extent = std::max(-low, high);
        low = -extent;
        high = extent;
    }
    (horizontal ? CenterX : CenterY) = std::abs(low);
    // Two items 20 tall with a vertical radius of 50 have centres at -50 and 50, giving low -60
    // and high 60, so CenterY is 60 and the preferred height is 120 plus both margins.
    int32_t& preferred = this->*direction.Preferred;
    preferred = std::max(2 * Margin, 0) - low + high;
    return preferred;
}

void LayoutCircular::Place(const Direction& direction, int32_t position, int32_t length)
{
    if (Items.empty())
        return;
    const bool horizontal = &direction == &Horizontal;
    const float step = Span / static_cast<float>(Items.size());
    // The whole content is aligned in any room beyond the preferred length, then each item is
    // centred on its point; items never grow.
    const int32_t base = position + AlignmentOffset(direction, length, this->*direction.Preferred) +
                         (horizontal ? CenterX : CenterY) + Margin;
    float angle = Offset;
    for (LayoutItem* item : Items)
    {
        const int32_t itemLength = item->*direction.Preferred;
        item->Place(direction, base + CentreOffset(horizontal, angle) - Half(itemLength), itemLength);
        angle += step;
    }
}

void LayoutCircular::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    using LUA::RegisterObjectFunction;
    Layout::RegisterLuaMethods(table);
    // The setters only store values; the layout changes at the next computation and placement.
    RegisterObjectFunction<LayoutCircular>(table, "GetSpan", [](LayoutCircular& self) { return self.Span; });
    RegisterObjectFunction<LayoutCircular>(table, "GetOffset", [](LayoutCircular& self) { return self.Offset; });
    RegisterObjectFunction<LayoutCircular>(table, "SetSpan",
                                           [](LayoutCircular& self, float span) { self.Span = span; });
    RegisterObjectFunction<LayoutCircular>(table, "SetOffset",
                                           [](LayoutCircular& self, float offset) { self.Offset = offset; });
    RegisterObjectFunction<LayoutCircular>(table, "GetHSpacing", [](LayoutCircular& self) { return self.HSpacing; });
    RegisterObjectFunction<LayoutCircular>(table, "GetVSpacing", [](LayoutCircular& self) { return self.VSpacing; });
    RegisterObjectFunction<LayoutCircular>(table, "SetHSpacing",
                                           [](LayoutCircular& self, int spacing) { self.HSpacing = spacing; });
    RegisterObjectFunction<LayoutCircular>(table, "SetVSpacing",
                                           [](LayoutCircular& self, int spacing) { self.VSpacing = spacing; });
}

template <> LayoutRegister<LayoutCircular>& LayoutRegister<LayoutCircular>::Instance()
{
    static LayoutRegister* instance = []
    {
        // Built once on the first call; the five properties let documents set the radii, symmetry,
        // span and offset.
        auto* level = new LayoutRegister(Vocabulary[kCircularLayout]);
        level->RegisterProperty(Vocabulary[kHspacingProperty], &ReadNumberProperty<&LayoutCircular::HSpacing>,
                                &WriteNumberProperty<&LayoutCircular::HSpacing>);
        level->RegisterProperty(Vocabulary[kVspacingProperty], &ReadNumberProperty<&LayoutCircular::VSpacing>,
                                &WriteNumberProperty<&LayoutCircular::VSpacing>);
        level->RegisterProperty(Vocabulary[kSizeSymetricProperty], &ReadBoolProperty<&LayoutCircular::Symmetric>,
                                &WriteBoolProperty<&LayoutCircular::Symmetric>);
        level->RegisterProperty(Vocabulary[kSpanProperty], &ReadFloatProperty<&LayoutCircular::Span>,
                                &WriteFloatProperty<&LayoutCircular::Span>);
        level->RegisterProperty(Vocabulary[kOffsetProperty], &ReadFloatProperty<&LayoutCircular::Offset>,
                                &WriteFloatProperty<&LayoutCircular::Offset>);
        return level;
    }();
    return *instance;
}
} // namespace GUI
