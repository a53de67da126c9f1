#pragma once

#include "gui/GUI/AbstractButton.h"

namespace GUI
{
// A button checkable from the start that draws its frame textures as a box at its left edge,
// followed by its text; the box is the frame texture's size.
class CheckBox : public AbstractButton
{
public:
    CheckBox();

    void Draw() override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    void Refresh() override;
    // The button's text rectangle right of the box and the spacing.
    GUI::Rect GetTextRect() override;

    void SetSpacing(uint32_t spacing) { Spacing = spacing; }
    uint32_t GetSpacing() const { return Spacing; }

    // Between the box and the text.
    uint32_t Spacing = 0;

protected:
    uint32_t BoxWidth() const;
    uint32_t BoxHeight() const;
};

// A check box that a click only checks. Checked, it unchecks the other radio buttons among its
// parent's children: the radio buttons of one container are one exclusive group.
class RadioButton : public CheckBox
{
public:
    RadioButton();

private:
    void CheckOnly();
    void UncheckSiblings();
};

using CheckBoxFactory = XMLFactory<CheckBox, AbstractButtonRegister>;
template <> CheckBoxFactory& CheckBoxFactory::Instance();
using RadioButtonFactory = XMLFactory<RadioButton, CheckBoxFactory>;
template <> RadioButtonFactory& RadioButtonFactory::Instance();
} // namespace GUI
