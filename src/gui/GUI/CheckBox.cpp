/*
 * Lays out a check box as a box the size of its frame texture at the left padding, vertically
 * centred, followed by the spacing and the text. Width, height, text rectangle and refresh all
 * count the box width and spacing before the text. A radio button's click only checks it. Its
 * changed signal then unchecks every other radio button among its parent's children.
 */
#include "gui/GUI/CheckBox.h"

#include "gui/GUI/Container.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/WidgetProperties.h"

#include <algorithm>

namespace GUI
{
CheckBox::CheckBox()
{
    // The text starts left-aligned and vertically centred beside the box.
    TextBlock.HorizontalAlignment = 1;
    TextBlock.VerticalAlignment = 2;
    SetCheckable(true);
}

uint32_t CheckBox::BoxWidth() const
{
    return Texture ? uint32_t(Texture->Width) : 0;
}

uint32_t CheckBox::BoxHeight() const
{
    return Texture ? uint32_t(Texture->Height) : 0;
}

void CheckBox::Draw()
{
    const GUI::Rect& r = GetRect();
    const int32_t boxHeight = int32_t(BoxHeight());
    // The box sits at the left padding and is centred vertically. For r.height 30 and a 16-pixel
    // box, its y is r.y + 7.
    DrawButton(GUI::Rect{r.x + int32_t(Padding), r.y + (r.height - boxHeight) / 2, int32_t(BoxWidth()), boxHeight});
    UpdateText();
    TextBlock.Draw(TextColor.Effective);
}

GUI::Rect CheckBox::GetTextRect()
{
    GUI::Rect r = AbstractButton::GetTextRect();
    // The amount taken off the width is capped at the non-negative width. A text rectangle
    // narrower than box plus spacing therefore ends at width 0 rather than below it.
    const int32_t box = int32_t(std::min<int64_t>(BoxWidth() + int64_t(Spacing), std::max(r.width, 0)));
    r.x += int32_t(BoxWidth() + Spacing);
    r.width -= box;
    return r;
}

void CheckBox::UpdateWidth()
{
    ClampWidth(ContentWidth() + 2 * Padding + BoxWidth() + Spacing);
}

void CheckBox::UpdateHeight()
{
    const int32_t available = Rect.width - int32_t(2 * Padding + BoxWidth() + Spacing);
    // The text wraps in the width left after padding, box and spacing, and the height is never
    // less than the box's.
    ClampHeight(std::max(ContentHeight(available) + 2 * Padding, BoxHeight()));
}

void CheckBox::Refresh()
{
    UpdateColor();
    GUI::Rect r = Inset(GetRect(), Padding, Padding);
    r.x += int32_t(BoxWidth() + Spacing);
    UpdateText(r);
}

RadioButton::RadioButton()
{
    // Any change of checked state fires this, but UncheckSiblings acts only once this button is
    // checked.
    ConnectSignal(SYS::Symbol(Vocabulary[kChangedSignal]), [this](Widget*) { UncheckSiblings(); });
    ReplaceToggle([this] { CheckOnly(); });
}

void RadioButton::CheckOnly()
{
    // Unlike a toggle, an already checked radio button stays checked when clicked.
    if (!Checked && Checkable)
        ChangeChecked(true);
}

void RadioButton::UncheckSiblings()
{
    if (!Parent || !Checked)
        return;
    // The list is read again at each step: a slot of a sibling's "changed()" may change it.
    for (size_t i = 0; Parent && i < Parent->Children.size(); ++i)
    {
        Widget* sibling = Parent->Children[i];
        auto* radio = sibling != this ? dynamic_cast<RadioButton*>(sibling) : nullptr;
        if (radio)
            radio->Uncheck();
    }
}

template <> CheckBoxFactory& CheckBoxFactory::Instance()
{
    static CheckBoxFactory* instance = []
    {
        auto* factory = new CheckBoxFactory(Vocabulary[kQCheckBox]);
        factory->RegisterProperty(Vocabulary[kSpacingProperty], &ReadNumberProperty<&CheckBox::Spacing>,
                                  &WriteNumberProperty<&CheckBox::Spacing>);
        return factory;
    }();
    return *instance;
}

template <> RadioButtonFactory& RadioButtonFactory::Instance()
{
    static RadioButtonFactory* instance = new RadioButtonFactory(Vocabulary[kQRadioButton]);
    return *instance;
}
} // namespace GUI
