/*
 * Tests the editing behaviour of a line edit driven through a fake keyboard's text-input handler.
 * It covers validation patterns, maximum length, clipboard copy and paste, Shift selections,
 * committing on Return or focus loss, read-only mode, pointer placement and drags, and XML and Lua
 * properties. Type turns a small bracket notation into keyboard deliveries, holding the test Shift
 * state only around one named key. Selected reads the selection back as a substring. TearDown
 * clears the test key states so a held key cannot leak into a later test.
 */
#include "gui/GUI/LineEdit.h"

#include "ButtonFixture.h"
#include "input/FakeDevices.h"
#include "platform/window/Clipboard.h"
#include "platform/window/KeyStateForTests.h"
#include "platform/window/Keys.h"
#include "support/XmlText.h"

#include <map>

using GUI::LineEdit;

namespace
{
// Line edits with the keyboard's text-input handler on a fake keyboard and the mouse on a fake mouse.
class LineEditTest : public ZephTest::ButtonTest
{
protected:
    void TearDown() override
    {
        // Key states are cleared before the base teardown, so nothing torn down there sees a held
        // Shift.
        Win::ClearKeyStatesForTests();
        ButtonTest::TearDown();
    }

    // A line edit at (10, 20), 200 x 20, holding the committed text.
    LineEdit* AddEdit(const std::string& committed = "")
    {
        auto* edit = Add(new LineEdit, GUI::Rect{10, 20, 200, 20});
        edit->Name = "edit";
        edit->SetEnabledColorValue(0xFFFFFFFF);
        edit->SetCommittedText(committed);
        edit->MinWidth = edit->MaxWidth = 200;
        edit->RecomputeLayout();
        return edit;
    }

    // Typed through the keyboard's handler: each character, or between angle brackets a key
    // ("<LEFT>"), a control character ("<BS>", "<RET>", "<ESC>", "<TAB>", "<C-C>", "<C-V>"), or a key
    // with Shift held ("<S-RIGHT>"). The answer of the last message.
    bool Type(const std::string& input)
    {
        // Each name maps to a code and a flag: true delivers it as a character message, false as a
        // key message. The control entries are ASCII codes: 8 backspace, 9 tab, 13 return, 27
        // escape, 3 Ctrl+C and 22 Ctrl+V.
        static const std::map<std::string, std::pair<uint32_t, bool>> named = {
            {"LEFT", {Win::VK_LEFT, false}},
            {"RIGHT", {Win::VK_RIGHT, false}},
            {"UP", {Win::VK_UP, false}},
            {"DOWN", {Win::VK_DOWN, false}},
            {"HOME", {Win::VK_HOME, false}},
            {"END", {Win::VK_END, false}},
            {"DEL", {Win::VK_DELETE, false}},
            {"F1", {Win::VK_F1, false}},
            {"BS", {8, true}},
            {"TAB", {9, true}},
            {"RET", {13, true}},
            {"ESC", {27, true}},
            {"C-C", {3, true}},
            {"C-V", {22, true}},
        };
        bool consumed = false;
        for (size_t i = 0; i < input.size(); ++i)
        {
            if (input[i] != '<')
            {
                // consumed keeps only the answer to the last delivery, which is what Type returns.
                consumed = devices.Keyboard().Deliver(uint8_t(input[i]), true);
                continue;
            }
            // The name lies between the brackets. i jumps to the closing '>', so the loop resumes
            // after it.
            const size_t close = input.find('>', i);
            std::string name = input.substr(i + 1, close - i - 1);
            i = close;
            // A leading "S-" is stripped, and Shift is held only for this one delivery. It is
            // released right after, so "<S-RIGHT><RIGHT>" moves once with Shift and once without.
            const bool shift = name.rfind("S-", 0) == 0;
            if (shift)
                name.erase(0, 2);
            Win::SetKeyStateForTests(Win::VK_SHIFT, shift);
            // at() throws on a name missing from the table.
            const auto& [code, isCharacter] = named.at(name);
            consumed = devices.Keyboard().Deliver(code, isCharacter);
            Win::SetKeyStateForTests(Win::VK_SHIFT, false);
        }
        return consumed;
    }

    std::string Selected(const LineEdit* edit) const
    {
        // Both ends are clamped to the text length. The selection reads as empty unless
        // SelectionStart < SelectionEnd.
        const std::string& text = edit->TextBlock.Text;
        const size_t start = std::min<size_t>(edit->SelectionStart, text.size());
        const size_t end = std::min<size_t>(edit->SelectionEnd, text.size());
        return start < end ? text.substr(start, end - start) : std::string();
    }

    ZephTest::TestDeviceManager devices{0};
};
} // namespace

TEST_F(LineEditTest, EditingSteps)
{
    // Each row names the committed text, validation pattern, maximum length, clipboard and input,
    // then the expected text, cursor and selection. Traced for "a paste cut to the room left":
    // "ab" with maximum 3 leaves room for one character, so Home, Right and paste "xyz" insert
    // only "x", giving "axb" with the cursor at 2. For "Shift+Home selects back", the cursor
    // starts at the end (4), Left makes it 3, and Shift+Home selects 0 to 3, "abc". "a refused
    // backspace" fails because "a" does not match the pattern "ab".
    const struct
    {
        const char* label;
        const char* committed;
        const char* pattern;
        uint32_t maxLength;
        const char* clipboard;
        const char* input;
        const char* text;
        uint32_t cursor;
        const char* selected;
    } cases[] = {
        {"typing", "", ".*", 100, "", "abc", "abc", 3, ""},
        {"digits only: a letter is refused", "", "[0-9]*", 100, "", "a5", "5", 1, ""},
        {"digits only: the empty text is accepted", "", "[0-9]*", 100, "", "5<BS>", "", 0, ""},
        {"a refused backspace", "ab", "ab", 100, "", "<BS>", "ab", 2, ""},
        {"full: a character is ignored", "abc", ".*", 3, "", "d", "abc", 3, ""},
        {"full: a paste inserts nothing", "abc", ".*", 3, "xyz", "<C-V>", "abc", 3, ""},
        {"a paste cut to the room left", "ab", ".*", 3, "xyz", "<HOME><RIGHT><C-V>", "axb", 2, ""},
        {"Shift+Right twice", "abcd", ".*", 100, "", "<HOME><RIGHT><S-RIGHT><S-RIGHT>", "abcd", 3, "bc"},
        {"Left clears the selection", "abcd", ".*", 100, "", "<HOME><RIGHT><S-RIGHT><S-RIGHT><LEFT>", "abcd", 2, ""},
        {"Shift+Home selects back", "abcd", ".*", 100, "", "<LEFT><S-HOME>", "abcd", 0, "abc"},
        {"Backspace over a selection", "abcd", ".*", 100, "", "<HOME><RIGHT><S-RIGHT><S-RIGHT><BS>", "ad", 1, ""},
        {"Delete over a selection", "abcd", ".*", 100, "", "<HOME><RIGHT><S-RIGHT><S-RIGHT><DEL>", "ad", 1, ""},
        {"a selection after a Delete starts at the cursor", "abcdef", ".*", 100, "",
         "<HOME><RIGHT><RIGHT><RIGHT><S-LEFT><S-LEFT><DEL><S-RIGHT>", "adef", 2, "d"},
        {"typing over a selection", "abcd", ".*", 100, "", "<HOME><RIGHT><S-RIGHT><S-RIGHT>x", "axd", 2, ""},
        {"a paste over a selection", "abcd", ".*", 100, "xy", "<HOME><S-RIGHT><C-V>", "xybcd", 2, ""},
        {"Delete before the cursor's character", "abcd", ".*", 100, "", "<HOME><DEL>", "bcd", 0, ""},
        {"Home and End", "abcd", ".*", 100, "", "<HOME>x<END>y", "xabcdy", 6, ""},
        {"Up on one line", "abcd", ".*", 100, "", "<HOME><RIGHT><UP>", "abcd", 1, ""},
        {"Down on one line keeps the cursor", "abcd", ".*", 100, "", "<HOME><RIGHT><DOWN>", "abcd", 1, ""},
        {"Down at the end moves one left", "abcd", ".*", 100, "", "<DOWN>", "abcd", 3, ""},
        {"other control characters", "ab", ".*", 100, "", "\x01\x7F", "ab\x7F", 3, ""},
    };
    // Each case uses a fresh edit. It is deleted at the end, which also removes its keyboard
    // handler before the next case types.
    for (const auto& c : cases)
    {
        LineEdit* edit = AddEdit(c.committed);
        edit->SetValidationRegex(c.pattern);
        edit->SetMaxLength(c.maxLength);
        Win::SetClipboardText(c.clipboard);
        // An ASSERT here ends the whole table at the first case that cannot enter text mode.
        ASSERT_TRUE(edit->SetTextMode(true)) << c.label;
        Type(c.input);
        EXPECT_EQ(edit->TextBlock.Text, c.text) << c.label;
        EXPECT_EQ(edit->Cursor, c.cursor) << c.label;
        EXPECT_EQ(Selected(edit), c.selected) << c.label;
        // These three checks hold for every case: the selection never passes the text, the text
        // block's cursor mirrors Cursor, and nothing is committed while editing.
        EXPECT_LE(edit->SelectionEnd, edit->TextBlock.Text.size()) << c.label << ": no selection behind the text";
        EXPECT_EQ(edit->TextBlock.CursorIndex, edit->Cursor) << c.label;
        EXPECT_EQ(edit->CommittedText, c.committed) << c.label << ": editing commits nothing";
        delete edit;
    }
}

TEST_F(LineEditTest, LeavingTextModeCommitsOnce)
{
    LineEdit* edit = AddEdit();
    Record(edit, "changed()");
    Record(edit, "enter_text_mode()");
    Record(edit, "leave_text_mode()");
    edit->SetPrefix("<");
    edit->SetSuffix(">");
    // Outside text mode the display text is prefix + committed + suffix, here "<>".
    EXPECT_EQ(edit->TextBlock.Text, "<>");
    EXPECT_TRUE(edit->SetTextMode(true));
    EXPECT_EQ(edit->TextBlock.Text, "") << "the bare text while editing";
    EXPECT_EQ(edit->TextBlock.HorizontalAlignment, 1);
    Type("abc");
    EXPECT_EQ(edit->CommittedText, "");
    // Return is consumed, commits "abc", leaves text mode and resets the cursor to 0. The order is
    // enter, then changed(), then leave.
    EXPECT_TRUE(Type("<RET>"));
    EXPECT_FALSE(edit->TextMode);
    EXPECT_EQ(edit->CommittedText, "abc");
    EXPECT_EQ(edit->TextBlock.Text, "<abc>");
    EXPECT_EQ(edit->Cursor, 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"enter_text_mode()", "changed()", "leave_text_mode()"}));
    // Leaving text mode removes the handler, so the keyboard no longer consumes characters.
    EXPECT_FALSE(devices.Keyboard().Deliver('x', true)) << "the handler is gone";

    events.clear();
    edit->SetTextMode(true);
    // Escape leaves text mode without committing, so no changed() is emitted.
    Type("xy<ESC>");
    EXPECT_EQ(edit->CommittedText, "abc") << "Escape throws the edit away";
    EXPECT_EQ(events, (std::vector<std::string>{"enter_text_mode()", "leave_text_mode()"}));

    events.clear();
    edit->SetFocus(true);
    EXPECT_TRUE(edit->TextMode) << "the focus enters text mode";
    Type("d");
    // Losing the focus commits like Return, so "d" is appended.
    edit->SetFocus(false);
    EXPECT_FALSE(edit->TextMode);
    EXPECT_EQ(edit->CommittedText, "abcd");
    EXPECT_EQ(events, (std::vector<std::string>{"enter_text_mode()", "changed()", "leave_text_mode()"}));
}

TEST_F(LineEditTest, KeysThatAreNotEditingGoOn)
{
    LineEdit* edit = AddEdit("ab");
    // HandleChar refuses characters until text mode is entered.
    EXPECT_FALSE(edit->HandleChar('x')) << "outside text mode";
    edit->SetTextMode(true);
    // Delete at the end with nothing selected and an unhandled F1 both answer false, so the key
    // goes on to other handlers.
    EXPECT_FALSE(Type("<DEL>")) << "Delete at the end with nothing selected";
    EXPECT_FALSE(Type("<F1>"));
    EXPECT_TRUE(Type("<LEFT>"));
    EXPECT_TRUE(Type("<DEL>"));
    EXPECT_TRUE(Type("\x01")) << "control characters are taken";
    // In a Win32 key message's lParam, bit 30 marks a repeat and the low word is the repeat count,
    // so Left moves twice. The cursor is already at 1 and stops at 0.
    EXPECT_TRUE(devices.Keyboard().Deliver(Win::VK_LEFT, false, 0x40000000 | 2)) << "a repeat count of 2";
    EXPECT_EQ(edit->Cursor, 0u);
    EXPECT_EQ(edit->TextBlock.Text, "a");
}

TEST_F(LineEditTest, CopyLeavesPasswordsOffTheClipboard)
{
    LineEdit* edit = AddEdit("abcd");
    edit->SetTextMode(true);
    Win::SetClipboardText("before");
    Type("<C-C>");
    std::string copied;
    ASSERT_TRUE(Win::GetClipboardText(copied));
    EXPECT_EQ(copied, "abcd") << "nothing selected: the whole text";
    // From the end (4), Left makes the cursor 3, and two Shift+Lefts select 1 to 3, "bc".
    Type("<LEFT><S-LEFT><S-LEFT><C-C>");
    ASSERT_TRUE(Win::GetClipboardText(copied));
    EXPECT_EQ(copied, "bc");
    edit->SetPassword(true);
    Win::SetClipboardText("before");
    Type("<C-C>");
    ASSERT_TRUE(Win::GetClipboardText(copied));
    // With a password set, Ctrl+C leaves the clipboard as it was and changes no text.
    EXPECT_EQ(copied, "before") << "a password never reaches the clipboard";
    EXPECT_EQ(edit->TextBlock.Text, "abcd");
}

TEST_F(LineEditTest, AReadOnlyLineEditNeverEditsText)
{
    LineEdit* edit = AddEdit("ab");
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->SetTextMode(true));
    edit->SetFocus(true);
    EXPECT_TRUE(edit->Focused);
    EXPECT_FALSE(edit->TextMode);
    edit->SetPressed(true, 0, 0);
    // The focus and a press both leave a read-only edit out of text mode.
    EXPECT_FALSE(edit->TextMode) << "a press places no cursor";

    LineEdit* other = AddEdit("cd");
    other->SetTextMode(true);
    Type("e");
    // Turning read-only on while editing leaves text mode and commits the typed "e".
    other->SetReadOnly(true);
    EXPECT_FALSE(other->TextMode) << "becoming read-only leaves text mode";
    EXPECT_EQ(other->CommittedText, "cde");
}

TEST_F(LineEditTest, ALayoutPassKeepsTheEditInProgress)
{
    LineEdit* edit = AddEdit("ab");
    edit->SetPrefix("[");
    edit->SetTextMode(true);
    Type("c");
    // During text mode a layout pass keeps the edited bare text "abc" rather than rebuilding "[ab"
    // from the committed text.
    root->RecomputeLayout();
    EXPECT_EQ(edit->TextBlock.Text, "abc");
    EXPECT_EQ(edit->Rect.width, 200);
    Type("<RET>");
    EXPECT_EQ(edit->CommittedText, "abc");
    root->RecomputeLayout();
    EXPECT_EQ(edit->TextBlock.Text, "[abc") << "outside text mode the display text";
}

TEST_F(LineEditTest, CommittedTextsAreCutToTheMaximumLength)
{
    LineEdit* edit = AddEdit("abcd");
    Record(edit, "changed()");
    edit->SetMaxLength(4);
    // The text is already 4 long, so nothing changes and no signal fires.
    EXPECT_TRUE(events.empty()) << "unchanged";
    edit->SetMaxLength(2);
    EXPECT_EQ(edit->CommittedText, "ab");
    edit->SetCommittedText("wxyz");
    EXPECT_EQ(edit->CommittedText, "wx");
    edit->SetMaxLength(0);
    EXPECT_EQ(edit->CommittedText, "");
    // Three changes emitted changed(): the cut to "ab", the new text cut to "wx", and the cut to
    // "".
    EXPECT_EQ(events.size(), 3u);

    edit->SetMaxLength(10);
    edit->SetCommittedText("abcdef");
    edit->SetTextMode(true);
    // From the end of "abcdef" (cursor 6), two Shift+Lefts leave the cursor at 4 with 4 to 6
    // selected. Both lie past the new two-character text.
    Type("<S-LEFT><S-LEFT>");
    edit->SetCommittedText("ab");
    EXPECT_EQ(edit->TextBlock.Text, "ab") << "in text mode the edit is replaced";
    EXPECT_LE(edit->Cursor, 2u) << "indices clamped to the new text";
    EXPECT_LE(edit->SelectionEnd, 2u);
}

TEST_F(LineEditTest, AnInvalidPatternIsReportedAndTheOldOneKept)
{
    LineEdit* edit = AddEdit();
    edit->SetValidationRegex("[0-9]*");
    edit->SetValidationRegex("([0-9]");
    EXPECT_EQ(edit->ValidationPattern, "[0-9]*");
    // The unbalanced pattern is rejected with exactly one log line naming it. The earlier
    // digits-only pattern stays in force, so "a" is refused.
    ASSERT_EQ(log_->lines.size(), 1u);
    EXPECT_NE(log_->lines[0].find("([0-9]"), std::string::npos);
    edit->SetTextMode(true);
    Type("a1");
    EXPECT_EQ(edit->TextBlock.Text, "1");
}

TEST_F(LineEditTest, OneLineEditTypesAtATime)
{
    LineEdit* first = AddEdit();
    LineEdit* second = AddEdit();
    first->SetTextMode(true);
    Type("a");
    second->SetTextMode(true);
    // Entering text mode in the second edit makes the first one leave and commit what it had
    // typed.
    EXPECT_FALSE(first->TextMode) << "the other one leaves text mode";
    EXPECT_EQ(first->CommittedText, "a");
    Type("b");
    EXPECT_EQ(second->TextBlock.Text, "b");
    delete second;
    EXPECT_FALSE(devices.Keyboard().Deliver('c', true)) << "a destroyed line edit leaves the keyboard";
}

TEST_F(LineEditTest, ThePointerPlacesTheCursorAndDragsASelection)
{
    LineEdit* edit = AddEdit("abcd");
    edit->SetPrefix("xy");
    edit->Hovered = true;
    // Letters advance 10: x = 10 + 23 is nearer the boundary after the second letter.
    devices.Mouse().SetPosition(10 + 23, 25);
    // The root gives the focus before it presses.
    edit->SetFocus(true);
    // The press takes the position from the fake mouse, not from its own arguments. Offset 23 from
    // the left edge is nearest boundary 20, index 2 of the bare "abcd".
    edit->SetPressed(true, 23, 5);
    EXPECT_TRUE(edit->TextMode);
    EXPECT_EQ(edit->Cursor, 2u) << "placed in the bare text shown once the focus entered text mode";

    edit->SetTextMode(false);
    edit->SetPressed(false, 0, 0);
    // Offset 47 in the display text "xyabcd" is nearest boundary 50, index 5. Subtracting the
    // 2-character prefix gives 3.
    devices.Mouse().SetPosition(10 + 47, 25);
    edit->SetPressed(true, 0, 0);
    EXPECT_EQ(edit->Cursor, 3u) << "outside text mode the prefix is counted off: 5 - 2";

    devices.Mouse().SetPosition(10 + 12, 25);
    // The selection keeps the pressed index 3 as its anchor. Offset 12 rounds to index 1,
    // selecting 1 to 3 ("bc") and moving the cursor to 1.
    edit->CallXY("drag()", 0, 0);
    EXPECT_EQ(Selected(edit), "bc");
    EXPECT_EQ(edit->Cursor, 1u);
    devices.Mouse().SetPosition(5, 25);
    edit->CallXY("drag()", 0, 0);
    EXPECT_EQ(Selected(edit), "abc") << "left of the text: 0";
    // Past the text the index is its end, 4, so 3 to 4 selects "d".
    devices.Mouse().SetPosition(300, 25);
    edit->CallXY("drag()", 0, 0);
    EXPECT_EQ(Selected(edit), "d") << "beyond the text: its end";
}

TEST_F(LineEditTest, PropertiesAndLuaMethods)
{
    const std::string ui = "<ui><widget class=\"QLineEdit\" name=\"edit\">"
                           "<property name=\"maxLength\"><number>5</number></property>"
                           "<property name=\"text\"><string>abcdefg</string></property>"
                           "<property name=\"prefix\"><string>[</string></property>"
                           "<property name=\"suffix\"><string>]</string></property>"
                           "<property name=\"inputSize\"><number>3</number></property>"
                           "<property name=\"validationRegex\"><string>[a-z]*</string></property>"
                           "<property name=\"password\"><bool>true</bool></property>"
                           "<property name=\"selectionColor\"><string>ff00ff00</string></property>"
                           "<property name=\"cursorTexture\"><pixmap>nil</pixmap></property>"
                           "<property name=\"inputMask\"><string>999</string></property>"
                           "<property name=\"readOnly\"><bool>true</bool></property></widget></ui>";
    auto* edit = dynamic_cast<LineEdit*>(Create(ui, "edit"));
    ASSERT_NE(edit, nullptr);
    // "abcdefg" is cut to the maximum length of 5.
    EXPECT_EQ(edit->CommittedText, "abcde");
    EXPECT_EQ(edit->TextBlock.Text, "[abcde]");
    EXPECT_EQ(edit->GetInputSize(), 3u);
    EXPECT_EQ(edit->ValidationPattern, "[a-z]*");
    EXPECT_TRUE(edit->Password);
    // The selection colour string is read as hexadecimal ARGB.
    EXPECT_EQ(edit->GetSelectionColorInUse(), 0xFF00FF00u);
    EXPECT_EQ(edit->CursorTexture, nullptr);
    EXPECT_TRUE(edit->ReadOnly);

    const struct
    {
        const char* property;
        const char* tag;
        const char* written;
    } writes[] = {
        {"inputSize", "number", "3"},
        {"maxLength", "number", "5"},
        {"text", "string", "abcde"},
        {"prefix", "string", "["},
        {"validationRegex", "string", "[a-z]*"},
        {"readOnly", "bool", "true"},
    };
    // Each property is written back into an empty <property/> element under its value tag, and the
    // written text is compared.
    for (const auto& w : writes)
    {
        ZephTest::XmlText property("<property/>");
        GUI::LineEditFactory::Instance()
            .Properties.at(w.property)
            ->Write(edit, const_cast<xercesc::DOMElement*>(property.Root()));
        EXPECT_EQ(XML::GetChildText(property.Root(), w.tag, ""), w.written) << w.property;
    }

    root->AddChild(0, edit);
    Publish(edit, "edit");
    // Run returns an empty string when the script succeeds and the error text otherwise. SetText
    // replaces the committed text, so the display becomes "[xyz]".
    EXPECT_EQ(Run("edit:SetText('xyz') assert(edit:Text() == 'xyz') edit:SetPassword(false)"), "");
    EXPECT_FALSE(edit->Password);
    EXPECT_EQ(edit->TextBlock.Text, "[xyz]");
    // A number passed to SetText is rejected with Lua's "bad argument" error.
    EXPECT_NE(Run("edit:SetText(5)").find("bad argument"), std::string::npos);
}
