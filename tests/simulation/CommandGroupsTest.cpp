// The simulation's command groups bound from command files.
#include "simulation/control/CommandGroups.h"

#include "core/XML/Platform.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/CommandParser.h"
#include "input/Win32DeviceManager.h"
#include "platform/input/FakeInput.h"
#include "support/TemporaryDataFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Each test gets a fresh XML layer and a fake back end with one keyboard, installed through
// installed_, which is declared after backEnd_ so it is constructed after it. A device manager is
// registered as the instance, and TearDown clears the instance before devices_ is destroyed.
class CommandGroupsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XML::Initialize());
        backEnd_.AddKeyboard("Keyboard");
        devices_ = std::make_unique<IPT::Win32DeviceManager>(nullptr);
        IPT::DeviceManager::SetInstance(devices_.get());
    }
    void TearDown() override { IPT::DeviceManager::SetInstance(nullptr); }

    // A parser that has read the commands file of that text.
    IPT::CommandParser& Parse(const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the parser
        // reads the complete file.
        std::ofstream("Commands.xml") << "<?xml version='1.0'?><commands>" << text << "</commands>";
        // A new parser each call means no commands from an earlier parse stay visible.
        parser_ = std::make_unique<IPT::CommandParser>();
        parser_->SetCommandManager(&manager_);
        parser_->Parse("Commands.xml");
        return *parser_;
    }

    ZephTest::TemporaryDataFolder folder_;
    DI::FakeBackEnd backEnd_;
    DI::ScopedBackEnd installed_{backEnd_};
    std::unique_ptr<IPT::Win32DeviceManager> devices_;
    IPT::CommandManager manager_;
    std::unique_ptr<IPT::CommandParser> parser_;
};

// Every command differs only by name; each is bound to the keyboard's KEY_P key.
std::string Command(const char* name)
{
    return std::string("<binary_command name='") + name +
           "'><binary_pressed><binary_control device='keyboard' name='KEY_P'/></binary_pressed></binary_command>";
}

// Binding looks each command up by its exact name within the group. A name that is absent or cased
// differently points at the shared default, which stays untriggered after Update.
TEST_F(CommandGroupsTest, NamesMatchExactlyAndMissingCommandsTakeTheDefaultThatNeverFires)
{
    IPTXML::PLAYERMOVEMENT movement;
    movement.Bind(Parse("<command_group name='PLAYER_MOVEMENT'>" + Command("PlayerForward") + Command("playerleft") +
                        "</command_group>"));
    ASSERT_NE(movement.category, nullptr);
    EXPECT_EQ(movement.category->GetName(), "PLAYER_MOVEMENT");
    EXPECT_EQ(movement.playerForward, movement.category->binaryCommands.at("PlayerForward"));
    EXPECT_EQ(movement.playerBackward, &IPT::BinaryCommand::Default()) << "absent";
    EXPECT_EQ(movement.playerLeft, &IPT::BinaryCommand::Default()) << "case counts";
    EXPECT_EQ(movement.playerRight, &IPT::BinaryCommand::Default());
    EXPECT_EQ(IPT::BinaryCommand::Default().GetName(), "DefaultBinaryCommand");
    movement.category->Update();
    EXPECT_FALSE(movement.playerBackward->IsTriggered());
}

// An empty file and an empty group both give the holders a non-null but empty category, with every
// command left at the default.
TEST_F(CommandGroupsTest, AFileWithoutCommandsOrGroupsGivesEveryHolderAnEmptyCategory)
{
    IPTXML::GAMESTATE game;
    IPTXML::RENDER render;
    for (const char* text : {"", "<command_group name='GAMESTATE'/>"})
    {
        IPT::CommandParser& parser = Parse(text);
        game.Bind(parser);
        render.Bind(parser);
        ASSERT_NE(game.category, nullptr) << text;
        EXPECT_TRUE(game.category->binaryCommands.empty());
        EXPECT_EQ(game.pause, &IPT::BinaryCommand::Default());
        EXPECT_EQ(game.debugCamera, &IPT::BinaryCommand::Default()) << "the last of the 32";
        EXPECT_EQ(render.renderTransparentWalls, &IPT::BinaryCommand::Default());
    }
}

// After three bindings, the holder points at the command of the newest category. Unbind then sets
// the category and the command pointers to null, not to the default.
TEST_F(CommandGroupsTest, BindingAgainReplacesTheCategoryAndUnbindingClearsTheHolder)
{
    IPTXML::PAUSESTATE pause;
    const std::string text = "<command_group name='PAUSESTATE'>" + Command("Pause") + "</command_group>";
    pause.Bind(Parse(text));
    pause.Bind(Parse(text));
    pause.Bind(Parse(text));
    ASSERT_NE(pause.category, nullptr);
    EXPECT_EQ(pause.pause, pause.category->binaryCommands.at("Pause")) << "the newest category's command";
    pause.Unbind();
    EXPECT_EQ(pause.category, nullptr);
    EXPECT_EQ(pause.pause, nullptr);
}
} // namespace
