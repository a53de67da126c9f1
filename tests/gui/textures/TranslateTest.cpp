#include "gui/GUI/Translate.h"

#include "support/TemporaryDataFolder.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libintl.h>
#include <string>

// The framework binds the "Game" catalogue to UTF-8; the interface draws Latin-1.
TEST(TranslateTest, UtfEightCataloguesAnswerLatinOneBytes)
{
    ZephTest::TemporaryDataFolder folder;
    ASSERT_EQ(std::system(
                  "mkdir -p Localization/xx/LC_MESSAGES && msgfmt -o Localization/xx/LC_MESSAGES/Game.mo " ZEPH_FIXTURES
                  "/gui/Game.po"),
              0);
    const std::string savedLocale = std::setlocale(LC_MESSAGES, nullptr);
    setenv("LANGUAGE", "xx", 1);
    // Not the "C" locale, where gettext never looks for catalogues.
    ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
    bindtextdomain("Game", "Localization");
    bind_textdomain_codeset("Game", "UTF-8");
    textdomain("Game");

    EXPECT_EQ(GUI::Translate("Start"), "D\xE9marrer \xE0 l'\xE9t\xE9");
    EXPECT_EQ(GUI::Translate("Caf\xC3\xA9"), "Kaffee ?") << "asked as read; beyond Latin-1 becomes '?'";
    EXPECT_EQ(GUI::Translate("Quit"), "Quit") << "no translation: the text itself";

    unsetenv("LANGUAGE");
    std::setlocale(LC_MESSAGES, savedLocale.c_str());
}
