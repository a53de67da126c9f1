/*
 * Checks modifiers: the device manager's table of predefined modifiers (SHFT, CTRL, ALT, ANY) that
 * follow keyboard keys, modifier lists parsed from comma-separated names, and command categories
 * that reject a binding when a category modifier it does not require is held. Each row sets the
 * fake keyboard with HoldOnly and reads the controls at once, without a frame. Only the category
 * tests update a command and end the frame.
 */
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/InputTest.h"

#include <vector>

namespace
{
using namespace ZephTest;

class ModifierTest : public InputTest
{
protected:
    IPT::ModifierManager& Table() { return devices_.GetModifierTable(); }
    // Puts exactly the listed keys down. Clearing every key first keeps one row's keys from
    // leaking into the next row.
    void HoldOnly(std::vector<int32_t> codes)
    {
        devices_.Keyboard().down = {};
        for (int32_t code : codes)
            Hold(code);
    }
};

// SHFT is on for either shift key. A SHFT,CTRL list is AllOn only when both are held, and ANY is
// on whatever is held. An empty list counts as AllOn. FindModifierOfControl maps the right shift
// key back to SHFT and gives nullptr for A.
TEST_F(ModifierTest, PredefinedModifiersFollowTheirKeys)
{
    IPT::ModifierManager shiftAndControl;
    shiftAndControl.AddModifiers(Table(), "SHFT,CTRL");
    const struct
    {
        const char* message;
        std::vector<int32_t> held;
        bool shift;
        bool allOn;
    } rows[] = {
        {"nothing held", {}, false, false},
        {"left shift", {kLeftShift}, true, false},
        {"right shift", {kRightShift}, true, false},
        {"shift and control", {kRightShift, kLeftControl}, true, true},
        {"control alone", {kLeftControl}, false, false},
    };
    for (const auto& row : rows)
    {
        HoldOnly(row.held);
        EXPECT_EQ(Table().FindModifier("SHFT")->IsOn(), row.shift) << row.message;
        EXPECT_EQ(shiftAndControl.AllOn(), row.allOn) << row.message;
        EXPECT_TRUE(Table().FindModifier("ANY")->IsOn()) << row.message;
    }
    EXPECT_TRUE(IPT::ModifierManager().AllOn()) << "an empty list";
    EXPECT_EQ(Table().FindModifierOfControl(Key(kRightShift)), Table().FindModifier("SHFT"));
    EXPECT_EQ(Table().FindModifierOfControl(Key(kKeyA)), nullptr);
}

// Names are matched exactly, so 'ctrl' and ' CTRL' (with its leading space) are not found. Empty
// entries are skipped and a repeated name is listed once. An unknown name yields an off modifier
// named Empty rather than nullptr.
TEST_F(ModifierTest, TextsNameModifiersExactlyAndOnce)
{
    const struct
    {
        const char* text;
        std::vector<std::string> names;
    } rows[] = {
        {"CTRL,,CTRL", {"CTRL"}},
        {"SHFT, CTRL", {"SHFT"}},
        {"ctrl,ALT,", {"ALT"}},
        {",ANY", {"ANY"}},
        {"", {}},
    };
    for (const auto& row : rows)
    {
        IPT::ModifierManager list;
        list.AddModifiers(Table(), row.text);
        std::vector<std::string> names;
        for (const IPT::Modifier* modifier : list.GetModifiers())
            names.push_back(modifier->GetName());
        EXPECT_EQ(names, row.names) << '"' << row.text << '"';
    }
    IPT::Modifier* absent = Table().FindModifier("FN");
    EXPECT_EQ(absent->GetName(), "Empty");
    EXPECT_FALSE(absent->IsOn());
    EXPECT_EQ(Table().GetOrCreateModifier("SHFT"), Table().FindModifier("SHFT")) << "no second SHFT";
}

// The category lists SHFT, ALT and CTRL. A binding with no modifier fails once shift or control is
// held, and ANY lifts that rule. A SHFT binding fails when alt is held too. ANY,CTRL needs control
// but tolerates alt.
TEST_F(ModifierTest, CategoryModifiersExcludeBindingsThatDoNotRequireThem)
{
    IPT::CommandCategory category("game", "SHFT,ALT,CTRL");
    const struct
    {
        const char* message;
        const char* required;
        std::vector<int32_t> held;
        bool triggered;
    } rows[] = {
        {"no modifier, nothing else held", "", {}, true},
        {"no modifier, shift held", "", {kLeftShift}, false},
        {"no modifier, control held", "", {kLeftControl}, false},
        {"ANY, shift held", "ANY", {kLeftShift}, true},
        {"SHFT with shift", "SHFT", {kLeftShift}, true},
        {"SHFT with shift and alt", "SHFT", {kLeftShift, kLeftAlt}, false},
        {"SHFT without shift", "SHFT", {}, false},
        {"ANY and CTRL with control and alt", "ANY,CTRL", {kLeftControl, kLeftAlt}, true},
        {"ANY and CTRL without control", "ANY,CTRL", {kLeftAlt}, false},
    };
    int index = 0;
    for (const auto& row : rows)
    {
        // Each row gets a new command (command0, command1 and so on), so bindings from earlier
        // rows don't pile up on one command.
        IPT::BinaryCommand* command = category.AddBinaryCommand("command" + std::to_string(index++));
        command->AddControl(Key(kKeyA), &category, row.required);
        HoldOnly(row.held);
        Hold(kKeyA);
        command->Update();
        EXPECT_EQ(command->IsTriggered(), row.triggered) << row.message;
        // Ends the input frame between rows, as a full frame would.
        devices_.EndFrame();
    }
}

// Left shift is SHFT's own key, so holding it turns SHFT on. A binding of that key alone still
// triggers and is not rejected by its own modifier.
TEST_F(ModifierTest, AModifierKeyBoundAloneIsNotExcludedByItsOwnModifier)
{
    IPT::CommandCategory category("game", "SHFT");
    IPT::BinaryCommand* sprint = category.AddBinaryCommand("Sprint");
    sprint->AddControl(Key(kLeftShift), &category, "");
    Hold(kLeftShift);
    sprint->Update();
    EXPECT_TRUE(sprint->IsTriggered());
}
} // namespace
