#pragma once

#include "gui/GUI/ElidedText.h"
#include "gui/GUI/TextBlock.h"
#include "gui/GUI/Widget.h"
#include "gui/GUI/XMLRegister.h"

namespace GUI
{
class Font;

// A text in one font, aligned in the label's rectangle: on one line, shortened with "..." when it
// does not fit; wrapped instead when the label may grow vertically.
class Label : public Widget
{
public:
    std::vector<Widget*>* GetChildren() override { return nullptr; }
    void Draw() override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    void Refresh() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    // The text shown (the full one or its shortened form), placed in the rectangle.
    virtual void UpdateText();

    // Emits "changed()" when the text changes.
    void SetText(const std::string& text);
    void SetAlignment(const std::string& alignment);
    std::string GetAlignmentText() const { return TextBlock.GetAlignmentText(); }
    // The size and the text shown wait for the next layout.
    void SetFont(GUI::Font* font);

    std::string Text;
    GUI::TextBlock TextBlock;

private:
    ElidedText elision_;
};

using LabelFactory = XMLFactory<Label, XMLRegister<Widget>>;
template <> LabelFactory& LabelFactory::Instance();
} // namespace GUI
