#include "gui/GUI/Translate.h"

#include "gui/textures/TestLanguage.h"

// The framework binds the "Game" catalogue to UTF-8; the interface draws Latin-1.
TEST(TranslateTest, UtfEightCataloguesAnswerLatinOneBytes)
{
    ZephTest::TestLanguage language;
    EXPECT_EQ(GUI::Translate("Start"), "D\xE9marrer \xE0 l'\xE9t\xE9");
    EXPECT_EQ(GUI::Translate("Caf\xC3\xA9"), "Kaffee ?") << "asked as read; beyond Latin-1 becomes '?'";
    EXPECT_EQ(GUI::Translate("Quit"), "Quit") << "no translation: the text itself";
}
