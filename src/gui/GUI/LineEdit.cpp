/*
 * Implements the editable text button. Entering text mode claims the keyboard's character handler
 * through one global slot. Keys and characters then edit the text block's text through Edit, which
 * checks each candidate against the validator. Leaving text mode commits the text, cuts it to
 * MaxLength and rebuilds the display with the prefix and suffix. Cursor and selection indices are
 * clamped on every rebuild, and ShowCursor keeps the block's cursor and the input-method rectangle
 * in step with them. Mouse presses and drags map the pointer to a text index through the laid-out
 * lines.
 */
#include "gui/GUI/LineEdit.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "display/Color.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/Root.h"
#include "gui/GUI/WidgetProperties.h"
#include "input/DeviceManager.h"
#include "input/KeyboardDevice.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Keys.h"
#include "platform/window/TextInput.h"

#include <algorithm>

namespace GUI
{
namespace
{
// These codes arrive as characters, not as key presses: the control codes for Ctrl+C and Ctrl+V,
// and the ASCII codes for Backspace, Tab, Return and Escape.
enum : uint32_t
{
    kCopy = 3,
    kBackspace = 8,
    kTab = 9,
    kReturn = 13,
    kPaste = 22,
    kEscape = 27,
};

// This text equals ValidationPattern's default. While the pattern still equals it, Edit skips the
// regex and changes the text in place.
const char kAnyText[] = ".*";

// The line edit the keyboard's text-input handler serves: one at a time, so that characters never
// reach a line edit that has left text mode.
LineEdit* g_typing = nullptr;

bool IsShiftDown()
{
    // Shift counts as held while its key state is negative.
    return Win::GetKeyState(Win::VK_SHIFT) < 0;
}

bool ReadSelectionColor(ParsedXML*, LineEdit* edit, const xercesc::DOMElement* value)
{
    std::string color;
    if (ReadTextValue(value, kStringTag, color))
        edit->SetSelectionColor(DPY::StringToColor(color));
    return false;
}

void WriteSelectionColor(LineEdit* edit, xercesc::DOMElement* element)
{
    WriteValue(element, kStringTag, DPY::ColorToString(edit->GetSelectionColorInUse()));
}

template <void (LineEdit::*Set)(uint32_t)>
bool ReadCountProperty(ParsedXML*, LineEdit* edit, const xercesc::DOMElement* value)
{
    int number;
    // Negative numbers are clamped before the unsigned setter is called: -5 sets 0.
    if (ReadNumberValue(value, number))
        (edit->*Set)(uint32_t(std::max(number, 0)));
    return false;
}

void WriteInputSize(LineEdit* edit, xercesc::DOMElement* element)
{
    WriteValue(element, kNumberTag, std::to_string(edit->GetInputSize()));
}
} // namespace

// Validator is constructed from ValidationPattern, which is declared before it, so it starts with
// the match-anything pattern.
LineEdit::LineEdit() : Validator(ValidationPattern)
{
    HorizontalStretch = 1;
    VerticalStretch = 0;
    TextBlock.HorizontalAlignment = 1;
    TextBlock.VerticalAlignment = 1;
    // StoredAlignment is what leaving text mode restores into the block, while entering text mode
    // always forces 1 and 1.
    StoredAlignment = {1, 1};
    TextBlock.MinimumCharacterCount = 6;
    // Losing the focus leaves text mode, a press places the cursor and enters text mode, and a
    // drag extends the selection.
    ConnectSignal(SYS::Symbol(Vocabulary[kFocusLoseSignal]), [this](Widget*) { SetTextMode(false); });
    ConnectXYSignal(SYS::Symbol(Vocabulary[kPressedSignal]), [this](Widget*, int, int) { PlaceCursor(); });
    ConnectXYSignal(SYS::Symbol(Vocabulary[kDragSignal]), [this](Widget*, int, int) { DragSelection(); });
}

LineEdit::~LineEdit()
{
    // Leaving text mode releases the global slot and the keyboard handler if this edit holds them,
    // so no character reaches a destroyed edit.
    SetTextMode(false);
    CursorTexture = SelectionTexture = nullptr;
}

void LineEdit::SetFocus(bool wanted)
{
    // The focus the base would grant is computed first. When it equals the current state nothing
    // happens, so repeated calls neither re-enter nor re-leave text mode.
    const bool focused = wanted && Focusable && IsEnabled() && IsVisible();
    if (focused == Focused)
        return;
    AbstractButton::SetFocus(wanted);
    // Text mode follows the focus actually granted, not the one asked for.
    SetTextMode(Focused);
}

const std::string& LineEdit::GetText()
{
    return TextBlock.Text;
}

void LineEdit::SetText(const std::string& text)
{
    TextBlock.Text = text;
    TextBlock.Dirty = true;
    if (TextMode)
        Text = text;
}

void LineEdit::UpdateText(const GUI::Rect&)
{
    TextBlock.SetBox(AbstractButton::GetTextRect());
}

bool LineEdit::SetTextMode(bool on)
{
    if (ReadOnly)
        return false;
    // A repeated request returns at once, so the enter and leave signals fire only on a real
    // change.
    if (on == TextMode)
        return TextMode;
    TextMode = on;
    if (on)
    {
        Call(Vocabulary[kEnterTextModeSignal]);
        TextBlock.HorizontalAlignment = 1;
        TextBlock.VerticalAlignment = 1;
        TextBlock.Dirty = true;
        // Editing starts from the bare committed text, dropping the prefix and suffix shown
        // outside text mode.
        SetText(CommittedText);
        StartTyping();
    }
    else
    {
        StopTyping();
        TextBlock.HorizontalAlignment = int32_t(StoredAlignment.Horizontal);
        TextBlock.VerticalAlignment = int32_t(StoredAlignment.Vertical);
        TextBlock.Dirty = true;
        // The block's text is copied first because SetCommittedText rebuilds the display and
        // overwrites that same string.
        SetCommittedText(std::string(TextBlock.Text));
        Call(Vocabulary[kLeaveTextModeSignal]);
    }
    // Entering text mode puts the cursor after the last character, and leaving it resets the
    // cursor to 0.
    Cursor = TextMode ? uint32_t(TextBlock.Text.size()) : 0;
    ShowCursor();
    return TextMode;
}

void LineEdit::StartTyping()
{
    // Only one edit types at a time. Another edit in text mode is made to leave it, committing its
    // text, before this one takes the handler.
    if (g_typing && g_typing != this)
        g_typing->SetTextMode(false);
    g_typing = this;
    if (IPT::DeviceManager* devices = IPT::DeviceManager::Get())
        devices->GetKeyboard()->SetCharHandler(&LineEdit::HandleTextInput, this);
}

void LineEdit::StopTyping()
{
    // An edit that lost the slot to another must not clear that other edit's handler.
    if (g_typing != this)
        return;
    g_typing = nullptr;
    if (IPT::DeviceManager* devices = IPT::DeviceManager::Get())
        devices->GetKeyboard()->ClearCharHandler();
}

void LineEdit::SetCommittedText(const std::string& text)
{
    // The text is cut to MaxLength before comparing: with MaxLength 4, "abcdef" commits "abcd".
    const std::string committed = text.substr(0, MaxLength);
    if (committed != CommittedText)
    {
        CommittedText = committed;
        Call(Vocabulary[kChangedSignal]);
    }
    // The display is rebuilt even when the text is unchanged, so a new prefix, suffix or text mode
    // shows at once.
    RebuildDisplay();
}

void LineEdit::RebuildDisplay()
{
    // Outside text mode the display is the prefix, the committed text and the suffix: "$", "5" and
    // "%" display "$5%". Inside text mode it is the bare committed text.
    Text = TextMode ? CommittedText : Prefix + CommittedText + Suffix;
    SetText(Text);
    // The edit text may have become shorter than the indices into it.
    const auto length = uint32_t(Text.size());
    Cursor = std::min(Cursor, length);
    SelectionStart = std::min(SelectionStart, length);
    SelectionEnd = std::min(SelectionEnd, length);
    SelectionAnchor = std::min(SelectionAnchor, length);
    UpdateText();
    if (TextMode)
        ShowCursor();
}

void LineEdit::SetPrefix(const std::string& prefix)
{
    Prefix = prefix;
    RebuildDisplay();
}

void LineEdit::SetSuffix(const std::string& suffix)
{
    Suffix = suffix;
    RebuildDisplay();
}

void LineEdit::SetMaxLength(uint32_t length)
{
    MaxLength = length;
    // A committed text at or above the new maximum goes through SetCommittedText, which emits
    // changed() only when the cut actually shortened it.
    if (length <= CommittedText.size())
        SetCommittedText(CommittedText.substr(0, length));
}

void LineEdit::SetValidationRegex(const std::string& pattern)
{
    try
    {
        // assign throws before ValidationPattern is changed, so on failure the pattern text and
        // the compiled validator stay in step.
        Validator.assign(pattern);
        ValidationPattern = pattern;
    }
    catch (const boost::regex_error& error)
    {
        SYS::Report(SYS::Error, 0, "GUI: %s keeps its validation pattern: \"%s\" is no regular expression (%s)",
                    Name.c_str(), pattern.c_str(), error.what());
    }
}

void LineEdit::SetReadOnly(bool readOnly)
{
    if (readOnly)
        SetTextMode(false);
    // Text mode is left while ReadOnly is still false, since SetTextMode returns at once for a
    // read-only edit.
    ReadOnly = readOnly;
}

void LineEdit::SetSelectionColor(uint32_t argb)
{
    SelectionColor = argb;
    // Once a colour is set, it wins over the texture-based default in GetSelectionColorInUse.
    SelectionColorSet = true;
}

uint32_t LineEdit::GetSelectionColorInUse() const
{
    if (SelectionColorSet)
        return SelectionColor;
    return SelectionTexture ? 0xFFFFFFFFu : 0xFF808080u;
}

void LineEdit::LeaveTextModeAndFocus()
{
    // For an edit that is already focused, SetFocus returns early, so the edit stays out of text
    // mode.
    SetTextMode(false);
    SetFocus(true);
}

bool LineEdit::HandleTextInput(uint32_t code, intptr_t lParam, bool isCharacter, void* data)
{
    auto* edit = static_cast<LineEdit*>(data);
    // Characters go to HandleChar. Key presses go to HandleKey, with the low byte of lParam as the
    // count.
    return isCharacter ? edit->HandleChar(code) : edit->HandleKey(code, uint32_t(lParam) & 0xFFu);
}

bool LineEdit::Accepts(const std::string& candidate) const
{
    try
    {
        return boost::regex_match(candidate, Validator);
    }
    catch (const std::runtime_error& error)
    {
        // A pattern too complex for the text: the change is refused, as any other.
        SYS::Report(SYS::Warning, 0, "GUI: %s cannot check its text: %s", Name.c_str(), error.what());
        return false;
    }
}

template <class Change> bool LineEdit::Edit(Change change)
{
    std::string& edited = TextBlock.Text;
    // The default pattern matches every text: the change is made in place.
    if (ValidationPattern == kAnyText)
        change(edited);
    else
    {
        // Any other pattern changes a copy, and the copy is swapped in only when accepted, so a
        // rejected change leaves the edit text untouched.
        std::string candidate = edited;
        change(candidate);
        if (!Accepts(candidate))
            return false;
        edited.swap(candidate);
    }
    // SetText marks the block dirty and, in text mode, mirrors the edit text into the displayed
    // Text.
    SetText(edited);
    return true;
}

bool LineEdit::HandleChar(uint32_t character)
{
    if (!TextMode)
        return false;
    switch (character)
    {
    case kCopy:
        Copy();
        return true;
    case kPaste:
        Paste();
        return true;
    case kReturn:
        SetTextMode(false);
        return true;
    case kEscape:
        // The committed text is restored first, so the commit in SetTextMode(false) writes back an
        // unchanged text and emits nothing.
        SetText(CommittedText);
        SetTextMode(false);
        return true;
    case kTab:
        // Handing the focus on leaves text mode, which commits.
        if (Root* root = GetRoot())
            IsShiftDown() ? root->FocusPreviousOrFirst() : root->FocusNextOrFirst();
        return true;
    case kBackspace:
        Backspace();
        return true;
    default:
        break;
    }
    // Only bytes 32 to 255 are typed, and only while the text is shorter than MaxLength. The
    // length check uses the text before the selection is deleted, and the character is reported as
    // taken either way.
    if (character >= 32 && character <= 255 && TextBlock.Text.size() < MaxLength)
    {
        // Typing replaces the selection. Afterwards the cursor and an empty selection sit after
        // the new character.
        DeleteSelection();
        InsertText(std::string(1, char(character)));
        CollapseSelection();
    }
    return true;
}

void LineEdit::Copy()
{
    // A password never reaches the desktop's clipboard.
    if (Password)
        return;
    const std::string& text = TextBlock.Text;
    // Both indices are clamped to the current text, and with no selection the whole text is
    // copied.
    const size_t start = std::min<size_t>(SelectionStart, text.size());
    const size_t end = std::min<size_t>(SelectionEnd, text.size());
    Win::SetClipboardText(start < end ? text.substr(start, end - start) : text);
}

void LineEdit::Paste()
{
    // The selection is deleted even when the clipboard then yields no text.
    DeleteSelection();
    std::string pasted;
    if (!Win::GetClipboardText(pasted))
        return;
    InsertText(pasted);
    CollapseSelection();
}

void LineEdit::Backspace()
{
    // With a selection, Backspace deletes only the selection.
    if (DeleteSelection())
    {
        CollapseSelection();
        return;
    }
    if (Cursor == 0)
        return;
    // The erased character is the one before the cursor: with the cursor at 3 in "abcd", index 2
    // ('c') goes and the cursor moves to 2.
    const size_t at = std::min<size_t>(Cursor, TextBlock.Text.size()) - 1;
    // A rejected erase leaves the cursor and the selection unchanged.
    if (!Edit([at](std::string& text) { text.erase(at, 1); }))
        return;
    Cursor = uint32_t(at);
    CollapseSelection();
}

bool LineEdit::Delete()
{
    if (DeleteSelection())
        return true;
    // With the cursor at or past the end there is nothing to the right, and false reports the key
    // as not taken.
    if (Cursor >= TextBlock.Text.size())
        return false;
    const size_t at = Cursor;
    // true is answered even when the validator rejects the erase, and the cursor does not move.
    Edit([at](std::string& text) { text.erase(at, 1); });
    return true;
}

bool LineEdit::DeleteSelection()
{
    const size_t length = TextBlock.Text.size();
    const size_t start = std::min<size_t>(SelectionStart, length);
    const size_t end = std::min<size_t>(SelectionEnd, length);
    // Equal indices, or both clamped to the end, mean there is no selection to delete.
    if (start >= end)
        return false;
    if (!Edit([start, end](std::string& text) { text.erase(start, end - start); }))
        return false;
    // The selection is gone: none is left behind the shortened text.
    Cursor = uint32_t(start);
    CollapseSelection();
    return true;
}

void LineEdit::InsertText(const std::string& text)
{
    const size_t length = TextBlock.Text.size();
    // Only the room left under MaxLength is inserted: with length 30 and MaxLength 32, pasting
    // "hello" inserts "he". With no room, count is 0 and the insert adds nothing.
    const size_t count = std::min(text.size(), MaxLength > length ? MaxLength - length : 0);
    const size_t at = std::min<size_t>(Cursor, length);
    // text is captured by reference, which works because Edit runs the lambda before InsertText
    // returns.
    if (Edit([&text, at, count](std::string& edited) { edited.insert(at, text, 0, count); }))
        Cursor = uint32_t(at + count);
}

bool LineEdit::HandleKey(uint32_t virtualKey, uint32_t count)
{
    if (!TextMode)
        return false;
    const auto length = uint32_t(TextBlock.Text.size());
    // The cursor is clamped first because the text may have been replaced since the cursor was
    // set.
    Cursor = std::min(Cursor, length);
    switch (virtualKey)
    {
    case Win::VK_END:
        Cursor = length;
        break;
    case Win::VK_HOME:
        Cursor = 0;
        break;
    case Win::VK_LEFT:
        // Left stops at 0 instead of wrapping. Right adds in 64 bits, so a large count cannot
        // overflow before the clamp to the length.
        Cursor = Cursor > count ? Cursor - count : 0;
        break;
    case Win::VK_RIGHT:
        Cursor = uint32_t(std::min<uint64_t>(uint64_t(Cursor) + count, length));
        break;
    case Win::VK_UP:
        MoveLines(-int64_t(count));
        break;
    case Win::VK_DOWN:
        MoveLines(int64_t(count));
        break;
    case Win::VK_DELETE:
        return Delete();
    default:
        return false;
    }
    // Each movement collapses the selection, unless Shift is held, in which case it extends the
    // selection from the anchor.
    UpdateSelection(IsShiftDown());
    return true;
}

void LineEdit::UpdateSelection(bool extend)
{
    if (!extend)
    {
        CollapseSelection();
        return;
    }
    // After a collapse the anchor is the old cursor, so Shift+Right by 3 from 2 selects 2 to 5.
    // Only a move that leaves the cursor on an empty selection resets the anchor there.
    if (SelectionStart == SelectionEnd && Cursor == SelectionStart)
        SelectionAnchor = Cursor;
    else
    {
        SelectionStart = std::min(SelectionAnchor, Cursor);
        SelectionEnd = std::max(SelectionAnchor, Cursor);
    }
    ShowCursor();
}

void LineEdit::CollapseSelection()
{
    SelectionStart = SelectionEnd = SelectionAnchor = Cursor;
    ShowCursor();
}

void LineEdit::MoveLines(int64_t lines)
{
    const std::vector<Line> all = Lines();
    // A cursor at a line's start counts as the end of the line before.
    size_t current = 0;
    while (current + 1 < all.size() && all[current + 1].start < Cursor)
        ++current;
    // The target is capped at the last line, and a move above the first line leaves the cursor
    // where it is.
    const int64_t target = std::min<int64_t>(int64_t(current) + lines, int64_t(all.size()) - 1);
    if (target < 0)
        return;
    const Line& line = all[size_t(target)];
    const size_t column = Cursor - all[current].start;
    // A column past the end of the target line stops on that line's last character. Column 9 on a
    // line from 10 to 15 gives 14, so the cursor does not fall to the next line's start.
    const size_t last = line.end > line.start ? line.end - line.start - 1 : 0;
    Cursor = uint32_t(std::min(line.start + std::min(column, last), TextBlock.Text.size()));
}

std::vector<LineEdit::Line> LineEdit::Lines() const
{
    const std::string& text = TextBlock.Text;
    const GUI::Font* font = TextBlock.Font;
    // Without wrapping, without a font, or with an empty text, the whole text is one line. Callers
    // therefore always get at least one line.
    if (TextBlock.WrapMode != 1 || !font || text.empty())
        return {Line{0, text.size()}};
    std::vector<Line> lines;
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* start = begin; start < end;)
    {
        // A negative box width is treated as 0.
        const char* lineEnd = font->FindLineEnd(start, end, uint32_t(std::max(TextBlock.Box.width, 0))).end;
        lines.push_back(Line{size_t(start - begin), size_t(lineEnd - begin)});
        start = lineEnd;
    }
    return lines;
}

uint32_t LineEdit::WidthBetween(size_t start, size_t end) const
{
    const std::string& text = TextBlock.Text;
    return TextBlock.Font ? TextBlock.Font->GetTextWidth(text.data() + start, text.data() + end) : 0;
}

void LineEdit::ShowCursor()
{
    // The block's cursor index is 16 bits wide, so cursors past 65535 are clamped to it.
    TextBlock.CursorIndex = uint16_t(std::min<uint32_t>(Cursor, UINT16_MAX));
    // A changed text is laid out and placed at once; otherwise only the cursor moves.
    const bool dirty = TextBlock.Dirty;
    TextBlock.UpdateLayout();
    if (!dirty || TextBlock.Dirty)
        TextBlock.Place();
    // Only the edit that holds the keyboard moves the input-method rectangle.
    if (!TextMode || g_typing != this)
        return;
    // The block's coordinates are the parent's child coordinates; the input method's are the window's.
    const int32_t x = GlobalPositionX() - Rect.x + TextBlock.CursorX + TextBlock.TextRect.x;
    const int32_t y = GlobalPositionY() - Rect.y + TextBlock.CursorLineY + TextBlock.TextRect.y;
    const int32_t height = TextBlock.Font ? TextBlock.Font->GlyphHeight : 0;
    // The rectangle is 1 pixel wide and one glyph high, at the cursor.
    Win::SetTextInputRect(Win::Rect{x, y, x + 1, y + height});
}

uint32_t LineEdit::CursorIndexAt()
{
    int32_t localX = 0, localY = 0;
    GetLocalMousePosition(localX, localY);
    // The local pointer position is shifted by Rect's origin into the coordinates of the block's
    // TextRect.
    const int32_t x = localX + Rect.x, y = localY + Rect.y;
    TextBlock.UpdateLayout();
    const std::string& text = TextBlock.Text;
    const GUI::Font* font = TextBlock.Font;
    const GUI::Rect& area = TextBlock.TextRect;
    // The index defaults to the end of the text, which is the answer when the pointer is right of
    // or below the text area.
    size_t index = text.size();
    if (font && !text.empty())
    {
        const std::vector<Line> lines = Lines();
        // Rows above the area give -1 and are clamped to the first line, and rows below are
        // clamped to the last line.
        const int32_t row = y < area.y ? -1 : (y - area.y) / std::max(font->LineHeight, 1);
        const Line& line = lines[size_t(std::clamp<int32_t>(row, 0, int32_t(lines.size()) - 1))];
        // In text mode, the line's start is found with the alignment that text mode sets, 1.
        // Otherwise the block's own alignment is used.
        const int32_t alignment = TextMode ? 1 : TextBlock.HorizontalAlignment;
        const int32_t lineX = area.x + Font::AlignmentOffset(alignment, area.width, WidthBetween(line.start, line.end));
        const bool inside =
            y >= area.y && y < area.y + area.height && x < area.x + area.width && row < int32_t(lines.size());
        // Left of the line's start the index is 0, even outside the area.
        if (x < lineX)
            index = 0;
        else if (inside)
        {
            // The boundary nearer to the pointer.
            const int32_t pointer = x - lineX;
            int32_t before = 0;
            index = line.end;
            for (size_t i = line.start; i < line.end; ++i)
            {
                const auto advance = int32_t(font->CharWidth(uint8_t(text[i])));
                if (before + advance > pointer)
                {
                    // Example: a character 8 wide starting at 20. A pointer at 23 gives 3 < 5, so
                    // the index is before the character; at 25 the index is after it. A pointer
                    // past every character leaves line.end.
                    index = pointer - before < before + advance - pointer ? i : i + 1;
                    break;
                }
                before += advance;
            }
        }
    }
    // Outside text mode the display starts with the prefix, so an index at or after the prefix is
    // shifted back by its length into the committed text.
    if (!TextMode && index >= Prefix.size())
        index = std::min(index - Prefix.size(), text.size());
    return uint32_t(index);
}

void LineEdit::PlaceCursor()
{
    if (ReadOnly)
        return;
    const uint32_t index = CursorIndexAt();
    // The index is taken before entering text mode, because entering replaces the displayed text
    // and its alignment.
    if (!SetTextMode(true))
        return;
    // This replaces the end-of-text cursor that entering text mode set.
    Cursor = index;
    CollapseSelection();
}

void LineEdit::DragSelection()
{
    const uint32_t index = CursorIndexAt();
    // A drag still on the collapsed selection resets the anchor there. Otherwise the selection
    // spans anchor and pointer: anchor 4 with the pointer at 1 selects 1 to 4.
    if (index == SelectionStart && index == SelectionEnd)
        SelectionAnchor = index;
    else
    {
        SelectionStart = std::min(SelectionAnchor, index);
        SelectionEnd = std::max(SelectionAnchor, index);
    }
    Cursor = index;
    ShowCursor();
}

void LineEdit::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    AbstractButton::RegisterLuaMethods(table);
    // Lua's SetText sets the committed text, unlike the C++ SetText, so a script's change emits
    // changed() and rebuilds the display.
    LUA::RegisterObjectFunction<LineEdit>(table, "SetText",
                                          [](LineEdit& self, std::string text) { self.SetCommittedText(text); });
    // Lua's Text answers the committed text, not an edit still in progress.
    LUA::RegisterObjectFunction<LineEdit>(table, "Text", [](LineEdit& self) { return self.CommittedText; });
    LUA::RegisterMethod<LineEdit>(table, "SetPassword", &LineEdit::SetPassword);
}

template <> LineEditFactory& LineEditFactory::Instance()
{
    static LineEditFactory* instance = []
    {
        auto* factory = new LineEditFactory(Vocabulary[kQLineEdit]);
        factory->RegisterProperty(Vocabulary[kCursorTextureProperty], &ReadTextureProperty<&LineEdit::CursorTexture>,
                                  &WriteTextureProperty<&LineEdit::CursorTexture>);
        factory->RegisterProperty(Vocabulary[kSelectionTextureProperty],
                                  &ReadTextureProperty<&LineEdit::SelectionTexture>,
                                  &WriteTextureProperty<&LineEdit::SelectionTexture>);
        factory->RegisterProperty(Vocabulary[kSelectionColorProperty], &ReadSelectionColor, &WriteSelectionColor);
        factory->RegisterProperty(Vocabulary[kPrefixProperty], &ReadStringProperty<&LineEdit::SetPrefix>,
                                  &WriteStringProperty<&LineEdit::Prefix>);
        factory->RegisterProperty(Vocabulary[kSuffixProperty], &ReadStringProperty<&LineEdit::SetSuffix>,
                                  &WriteStringProperty<&LineEdit::Suffix>);
        factory->RegisterProperty(Vocabulary[kMaxLengthProperty], &ReadCountProperty<&LineEdit::SetMaxLength>,
                                  &WriteNumberProperty<&LineEdit::MaxLength>);
        // InputSize goes through the same count reader, so negative values also become 0.
        factory->RegisterProperty(Vocabulary[kInputSizeProperty], &ReadCountProperty<&LineEdit::SetInputSize>,
                                  &WriteInputSize);
        factory->RegisterProperty(Vocabulary[kReadOnlyProperty], &ReadBoolProperty<&LineEdit::SetReadOnly>,
                                  &WriteBoolProperty<&LineEdit::ReadOnly>);
        factory->RegisterProperty(Vocabulary[kValidationRegexProperty],
                                  &ReadStringProperty<&LineEdit::SetValidationRegex>,
                                  &WriteStringProperty<&LineEdit::ValidationPattern>);
        factory->RegisterProperty(Vocabulary[kPasswordProperty], &ReadBoolProperty<&LineEdit::Password>,
                                  &WriteBoolProperty<&LineEdit::Password>);
        // The text property goes through SetCommittedText, so a document's text is cut to the
        // MaxLength in force when it is read.
        factory->RegisterProperty(Vocabulary[kTextProperty], &ReadStringProperty<&LineEdit::SetCommittedText>,
                                  &WriteStringProperty<&LineEdit::CommittedText>);
        return factory;
    }();
    return *instance;
}
} // namespace GUI
