#pragma once

#include "gui/GUI/AbstractButton.h"

#include <boost/regex.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace GUI
{
// A button that edits one text. Outside editing it shows its committed text between a prefix and a
// suffix. A press or the focus enters text mode: it shows the bare text, takes the keyboard's keys
// and characters from the window messages (key commands are silent meanwhile), keeps a cursor and a
// selection, checks every change against a regular expression and copies and pastes through the
// clipboard. Leaving text mode (Return, Escape, losing the focus) commits the edited text, emitting
// "changed()" when the committed text changed.
//
// The edit text is the text block's; the button's Text is what is displayed, which is the edit text
// itself while editing, so that a layout pass keeps an edit in progress.
class LineEdit : public AbstractButton
{
public:
    LineEdit();
    // Leaves text mode first.
    ~LineEdit() override;

    // Gaining the focus enters text mode, losing it leaves it.
    void SetFocus(bool wanted) override;
    void Draw() override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    // The edit text.
    const std::string& GetText() override;
    // The edit text, unchecked, without a signal and without touching the committed text.
    void SetText(const std::string& text) override;
    // Places the block in the button's text rectangle whatever r is: a line edit never elides.
    void UpdateText(const GUI::Rect& r) override;
    using AbstractButton::UpdateText;
    // Under the selected characters, before the text.
    virtual void DrawSelection();

    // The text mode after the call; a read-only line edit stays out of it.
    bool SetTextMode(bool on);
    // Cut to MaxLength; "changed()" when it differs; the display is rebuilt.
    void SetCommittedText(const std::string& text);
    const std::string& GetCommittedText() const { return CommittedText; }
    // The committed text, between the prefix and the suffix outside text mode, as displayed and edited.
    void RebuildDisplay();
    void SetPrefix(const std::string& prefix);
    void SetSuffix(const std::string& suffix);
    // A committed text longer than the new maximum is cut.
    void SetMaxLength(uint32_t length);
    // A pattern that does not compile is reported and the previous one kept. Texts already held are
    // not checked again.
    void SetValidationRegex(const std::string& pattern);
    void SetReadOnly(bool readOnly);
    void SetPassword(bool password) { Password = password; }
    void SetCursorTexture(GUI::Texture* texture) { CursorTexture = texture; }
    void SetSelectionTexture(GUI::Texture* texture) { SelectionTexture = texture; }
    void SetSelectionColor(uint32_t argb);
    // The minimum width in widest characters.
    void SetInputSize(uint32_t characters) { TextBlock.MinimumCharacterCount = characters; }
    uint32_t GetInputSize() const { return TextBlock.MinimumCharacterCount; }
    // The colour set, else no tint over a selection texture, else grey.
    uint32_t GetSelectionColorInUse() const;
    // Text mode left, then the focus asked for: a line edit that was not focused enters it again.
    void LeaveTextModeAndFocus();

    // The keyboard's text-input handler, with the line edit as data: characters and key presses;
    // true when taken.
    static bool HandleTextInput(uint32_t code, intptr_t lParam, bool isCharacter, void* data);
    // Editing characters and control characters (Ctrl+C, Ctrl+V, Return, Escape, Tab, Backspace);
    // false outside text mode.
    bool HandleChar(uint32_t character);
    // Cursor keys and Delete, count times; false for other keys and outside text mode.
    bool HandleKey(uint32_t virtualKey, uint32_t count);

    GUI::Texture* CursorTexture = nullptr;
    GUI::Texture* SelectionTexture = nullptr;
    bool SelectionColorSet = false;
    uint32_t SelectionColor = 0xFF808080;
    std::string Prefix;
    std::string Suffix;
    std::string CommittedText;
    std::string ValidationPattern = ".*";
    boost::regex Validator;
    uint32_t MaxLength = 32767;
    // Indices in the edit text.
    uint32_t Cursor = 0;
    uint32_t SelectionStart = 0;
    // After the last selected character; no selection when equal to SelectionStart.
    uint32_t SelectionEnd = 0;
    // The end that stays while a selection is extended.
    uint32_t SelectionAnchor = 0;
    bool ReadOnly = false;
    bool TextMode = false;
    bool Password = false;

private:
    // A line of the laid-out edit text: its characters, trailing separators included.
    struct Line
    {
        size_t start;
        size_t end;
    };

    // Whether the whole candidate matches the validator.
    bool Accepts(const std::string& candidate) const;
    // The edit text changed, when the validator accepts the result.
    template <class Change> bool Edit(Change change);
    bool DeleteSelection();
    // What room MaxLength leaves of text, at the cursor, when the result is accepted.
    void InsertText(const std::string& text);
    void Copy();
    void Paste();
    void Backspace();
    bool Delete();
    // Collapsed at the cursor, or extended from the anchor to it.
    void UpdateSelection(bool extend);
    // The selection collapsed at the cursor.
    void CollapseSelection();
    // lines up (negative) or down.
    void MoveLines(int64_t lines);
    // The block's cursor follows Cursor, the text scrolls to keep it in the box, and an input method
    // shows its candidates beside it.
    void ShowCursor();
    // One line unless the block wraps.
    std::vector<Line> Lines() const;
    // The index of the displayed text under the mouse pointer.
    uint32_t CursorIndexAt();
    void PlaceCursor();
    void DragSelection();
    void StartTyping();
    void StopTyping();
    // The edit text's width from a line's start to a position.
    uint32_t WidthBetween(size_t start, size_t end) const;
};

using LineEditFactory = XMLFactory<LineEdit, AbstractButtonRegister>;
template <> LineEditFactory& LineEditFactory::Instance();
} // namespace GUI
