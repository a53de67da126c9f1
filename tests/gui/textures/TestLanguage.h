#pragma once

#include "support/TemporaryDataFolder.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libintl.h>
#include <string>

namespace ZephTest
{
// The "Game" catalogue of a test language, built from tests/fixtures/gui/Game.po in a temporary
// folder and bound in UTF-8 as the framework binds it, while the object lives.
class TestLanguage
{
public:
    TestLanguage() : savedLocale_(std::setlocale(LC_MESSAGES, nullptr))
    {
        EXPECT_EQ(std::system("mkdir -p Localization/xx/LC_MESSAGES && msgfmt -o "
                              "Localization/xx/LC_MESSAGES/Game.mo " ZEPH_FIXTURES "/gui/Game.po"),
                  0);
        setenv("LANGUAGE", "xx", 1);
        // Not the "C" locale, where gettext never looks for catalogues.
        EXPECT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
        bindtextdomain("Game", "Localization");
        bind_textdomain_codeset("Game", "UTF-8");
        textdomain("Game");
    }
    ~TestLanguage()
    {
        unsetenv("LANGUAGE");
        std::setlocale(LC_MESSAGES, savedLocale_.c_str());
    }
    TestLanguage(const TestLanguage&) = delete;
    TestLanguage& operator=(const TestLanguage&) = delete;

private:
    TemporaryDataFolder folder_;
    std::string savedLocale_;
};
} // namespace ZephTest
