/*
 * Binds each axis of the layout passes to the matching members: the rectangle coordinate and
 * length, the widget's limits, stretch and sizing methods, and the layout item's preferred size,
 * stretch and alignment.
 */
#include "gui/GUI/Direction.h"

#include "gui/GUI/LayoutItem.h"
#include "gui/GUI/Widget.h"

namespace GUI
{
// Aggregate initialisation fills the fields in declaration order, so this list must follow
// Direction member by member; swapping two pointers of the same type, such as Minimum and Maximum,
// would still compile.
const Direction Horizontal{&GUI::Rect::x,
                           &GUI::Rect::width,
                           &Widget::MinWidth,
                           &Widget::MaxWidth,
                           &Widget::HorizontalStretch,
                           &Widget::UpdateWidth,
                           &Widget::SetWidth,
                           &Widget::ClampWidth,
                           &LayoutItem::PreferredWidth,
                           &LayoutItem::GetHorizontalStretch,
                           &LayoutItem::HorizontalAlignment};

const Direction Vertical{&GUI::Rect::y,
                         &GUI::Rect::height,
                         &Widget::MinHeight,
                         &Widget::MaxHeight,
                         &Widget::VerticalStretch,
                         &Widget::UpdateHeight,
                         &Widget::SetHeight,
                         &Widget::ClampHeight,
                         &LayoutItem::PreferredHeight,
                         &LayoutItem::GetVerticalStretch,
                         &LayoutItem::VerticalAlignment};
} // namespace GUI
