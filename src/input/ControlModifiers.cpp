/*
 * Answers whether a binding's modifiers let it count; a binding without a category skips the check
 * against other modifiers.
 */
#include "input/ControlModifiers.h"

#include "input/CommandCategory.h"

namespace IPT
{
bool ControlModifiers_ABC::ModifiersAllow() const
{
    if (!required_.AllOn())
        return false;
    if (!category_ || required_.HasModifier("ANY"))
        return true;
    return !category_->GetModifiers().IsOtherModifierOn(required_);
}
} // namespace IPT
