#pragma once

#include "gui/GUI/ElidedText.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/TextBlock.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/shared_connection_block.hpp>
#include <functional>

namespace GUI
{
class Font;

// A text's colours, kept like a widget's own: the one in use, and those of the enabled and disabled states.
struct TextColors
{
    uint32_t Effective = 0xFFFFFFFF;
    uint32_t Enabled = 0xFFFFFFFF;
    uint32_t Disabled = 0xFF7F7F7F;
};

// Alignment codes as the last "alignment" property left them, for writing it back.
struct StoredAlignments
{
    uint32_t Vertical = 0;
    uint32_t Horizontal = 0;
};

// The base of the clickable widgets that carry a text: push and tool buttons, check boxes, radio
// buttons and line edits. To a frame it adds a text, shortened with "..." when it does not fit; a
// texture that replaces the frame's while pressed; and a checked state, which a click toggles while
// the button is checkable, with a texture drawn over the frame while checked. Buttons keep the size
// of their text and textures unless given a stretch.
class AbstractButton : public Frame
{
public:
    AbstractButton();
    ~AbstractButton() override;

    // The frame's texture of the state (or the pressed one) and the checked one over it.
    void Draw() override;
    void UpdateWidth() override;
    void UpdateHeight() override;
    void Refresh() override;
    void UpdateColor() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    virtual const std::string& GetText();
    // The widget's rectangle inset by the margins.
    virtual GUI::Rect GetTextRect();
    // Neither a signal nor a new layout: the size follows at the next layout pass.
    virtual void SetText(const std::string& text);
    // The text shown, shortened on one line, placed in r. Measures only when the text, the font, the
    // width or the visibility changed.
    virtual void UpdateText(const GUI::Rect& r);
    void UpdateText() { UpdateText(GetTextRect()); }

    bool IsCheckable() const { return Checkable; }
    bool IsChecked() const { return Checked; }
    // Each change of Checked emits "changed()"; a button that is not checkable is never checked.
    void SetCheckable(bool checkable);
    void SetChecked(bool checked);
    void SwitchChecked();
    void Check();
    void Uncheck();

    // Null: the text is neither measured nor drawn.
    void SetFont(GUI::Font* font);
    void SetPadding(uint32_t padding) { Padding = padding; }
    void SetTextColor(uint32_t argb);
    void SetPressedTexture(GUI::Texture* texture) { PressedTexture = texture; }
    void SetCheckedTexture(GUI::Texture* texture) { CheckedTexture = texture; }
    // The directions the text names; the others keep theirs.
    void SetAlignment(const std::string& alignment);

    // "clicked()" to the toggle, blocked while the button is not checkable.
    boost::signals2::connection ToggleConnection;
    GUI::Texture* CheckedTexture = nullptr;
    GUI::Texture* PressedTexture = nullptr;
    std::string Text;
    GUI::TextBlock TextBlock;
    uint32_t MarginX = 0;
    uint32_t MarginY = 0;
    TextColors TextColor;
    uint32_t Padding = 0;
    StoredAlignments StoredAlignment;
    bool Checkable = false;
    bool Checked = false;

protected:
    // r less the margins on each side, never narrower or lower than 0.
    static GUI::Rect Inset(const GUI::Rect& r, uint32_t marginX, uint32_t marginY);
    // The background of the state and the checked texture over it, in r.
    void DrawButton(const GUI::Rect& r) const;
    // What the text asks for: its width on one line, or nothing beyond the minimum characters for a
    // widget that stretches.
    uint32_t ContentWidth();
    // One line, or the text wrapped at availableWidth for a widget that stretches vertically.
    uint32_t ContentHeight(int32_t availableWidth);
    // The new state, emitting "changed()" when it differs.
    void ChangeChecked(bool checked);
    // Ties the toggle connection to another slot of "clicked()", blocked as the old one was.
    void ReplaceToggle(const std::function<void()>& slot);

private:
    boost::signals2::shared_connection_block toggleBlock_;
    ElidedText elision_;
};

// "GUI::AbstractButton": the properties every button, check box and line edit shares; no factory.
using AbstractButtonRegister = XMLRegister<AbstractButton, FrameFactory>;
template <> AbstractButtonRegister& AbstractButtonRegister::Instance();
} // namespace GUI
