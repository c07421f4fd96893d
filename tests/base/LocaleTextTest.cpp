#include "LocaleText.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Switches the process's character classification for one test and puts it back afterwards.
class CtypeLocale : public testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, FSaved.c_str()); }
    void Use(const char* Name)
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, Name), nullptr) << Name << " is missing (package locales-all)";
    }

private:
    std::string FSaved = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(CtypeLocale, FoldsLetterCaseAsTheLocaleDoes)
{
    const struct {
        const char* Locale;
        std::string A, B;
        bool Same;
    } Cases[] = {
        {"C", "Rock", "rOCK", true},
        {"C", "", "", true},
        {"C", "Rock", "Rocks", false},
        {"C", "Rock", "Rock ", false},
        {"C", "\xc4rger", "\xe4rger", false}, // no letters above 0x7F in C
        {"C", std::string("a\0b", 3), std::string("A\0B", 3), true},
        {"C", std::string("a\0b", 3), std::string("a\0c", 3), false},
        {"de_DE", "\xc4rger", "\xe4RGER", true}, // ISO-8859-1 letters
        {"de_DE", "\xc4", "\xe5", false},
        {"de_DE.UTF-8", "\xc3\x84RGER", "\xc3\xa4rger", true}, // UTF-8 letters
        {"de_DE.UTF-8", "\xc4", "\xe4", false},                // bytes that start no character
        {"de_DE.UTF-8", "a\xff" "b", "A\xff" "B", true},
        {"de_DE.UTF-8", "ab\xc3", "AB\xc3", true},
        {"de_DE.UTF-8", "ab\xc3", "AB\xc3\x84", false},
        {"de_DE.UTF-8", "\xc3\x84", "\xc3", false},
        {"en_US.UTF-8", "TITLE", "title", true},
        {"tr_TR.UTF-8", "TITLE", "title", false},            // dotted and dotless i are different letters
        {"tr_TR.UTF-8", "\xc4\xb0stanbul", "istanbul", true}, // capital dotted I folds to i
    };
    for (const auto& Case : Cases) {
        Use(Case.Locale);
        EXPECT_EQ(AnsiSameText(Case.A, Case.B), Case.Same) << Case.Locale << ": " << Case.A << " / " << Case.B;
        EXPECT_EQ(AnsiSameText(Case.B, Case.A), Case.Same) << Case.Locale << ": " << Case.B << " / " << Case.A;
    }
}

TEST_F(CtypeLocale, IndexOfFindsTheFirstMatchOrNone)
{
    Use("de_DE.UTF-8");
    TStringList List;
    List.SetCommaText("\"Rock\", \"rock\", \"\", \"Schlager \xc3\x84ra\"");
    EXPECT_EQ(List.IndexOf("ROCK"), 0);
    EXPECT_EQ(List.IndexOf("rock"), 0);
    EXPECT_EQ(List.IndexOf(""), 2);
    EXPECT_EQ(List.IndexOf("SCHLAGER \xc3\xa4RA"), 3);
    EXPECT_EQ(List.IndexOf("Roc"), -1);
    EXPECT_EQ(TStringList().IndexOf(""), -1);
}

} // namespace
