/*
 * Checks the text catalogue and the functions that look texts up in it. Two tests walk the raw
 * table, a flat array of rows, for gaps and for key order; the others go through the public calls
 * for choosing a language, translating, reading a locale and filling places. The chosen language
 * outlives a single call, so a test that changes it does so through a scope object whose end puts
 * Japanese back.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Catalogue.h"
#include "Texts.h"

namespace {

// Chooses a language for one test and goes back to Japanese after it.
class TLanguageScope {
public:
    // A refused code is reported but does not stop the test, which then runs on in the language
    // set before.
    explicit TLanguageScope(std::string_view Code) { EXPECT_TRUE(SetLanguage(Code)) << Code; }
    ~TLanguageScope() { SetLanguage("ja"); }
};

// The catalogue holds a row for every text the programs' sources hand to it
// (xgettext finds them at build time): one that a language lacks, the
// source language included, is named here.
TEST(Texts, EveryLanguageHasEveryText)
{
    ASSERT_GE(kCatalogue.Languages.size(), 2u);
    EXPECT_EQ(kCatalogue.Languages[0], "ja");
    ASSERT_GT(kCatalogue.RowCount(), 0u);
    // A row is its key followed by one cell for each language, in the order of Languages. With a
    // row length of 3, row 2 has its key at 6 and its cells at 7 and 8. Whole rows keep the
    // indexing below inside the array.
    ASSERT_EQ(kCatalogue.Texts.size() % kCatalogue.RowLength(), 0u);
    std::vector<std::string> Missing;
    for (std::size_t Row = 0; Row < kCatalogue.RowCount(); ++Row)
        for (std::size_t Language = 0; Language < kCatalogue.Languages.size(); ++Language)
            if (kCatalogue.Texts[Row * kCatalogue.RowLength() + 1 + Language].empty())
                Missing.push_back(std::string(kCatalogue.Languages[Language]) + ": " +
                                  std::string(kCatalogue.Texts[Row * kCatalogue.RowLength()]));
    std::string Named;
    for (const std::string& Text : Missing)
        Named += "\n  " + Text;
    EXPECT_TRUE(Missing.empty()) << Missing.size() << " texts missing:" << Named;
}

TEST(Texts, KeysAreSortedForTheSearch)
{
    // Strictly less, so a duplicate key fails as well as one out of order.
    for (std::size_t Row = 1; Row < kCatalogue.RowCount(); ++Row)
        EXPECT_LT(kCatalogue.Texts[(Row - 1) * kCatalogue.RowLength()],
                  kCatalogue.Texts[Row * kCatalogue.RowLength()]);
}

TEST(Texts, TranslatesInTheChosenLanguage)
{
    EXPECT_EQ(Language(), "ja");
    EXPECT_EQ(Tr("ステップ１"), "ステップ１");
    EXPECT_EQ(Tr("なにか知らない言葉"), "なにか知らない言葉");
    {
        const TLanguageScope English("en");
        EXPECT_EQ(Tr("ステップ１"), "Step 1");
        EXPECT_EQ(Tr("終了"), "End");
        // A text the catalogue lacks shows as written.
        EXPECT_EQ(Tr("なにか知らない言葉"), "なにか知らない言葉");
    }
    // A refused code must leave the current language as it was.
    EXPECT_FALSE(SetLanguage("xx"));
    EXPECT_EQ(Language(), "ja");
}

TEST(Texts, LanguageOfLocale)
{
    // "english" begins with "en" yet gives "ja": the language part has to match whole, up to a
    // mark such as "_" or "@".
    const struct {
        const char* Locale;
        const char* Language;
    } Cases[] = {
        {"en", "en"},      {"en_GB.UTF-8", "en"}, {"en_US", "en"}, {"en@quot", "en"}, {"ja_JP.UTF-8", "ja"},
        {"C", "ja"},       {"C.UTF-8", "ja"},     {"POSIX", "ja"}, {"", "ja"},        {"de_DE.UTF-8", "ja"},
        {"english", "ja"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(LanguageOfLocale(Case.Locale), Case.Language) << Case.Locale;
}

TEST(Texts, LanguageOfEnvironmentTakesTheFirstSetVariable)
{
    // A null value removes the variable, while "" sets it to empty; the rows below need both.
    const auto Set = [](const char* Name, const char* Value) {
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    };
    const struct {
        const char* All;
        const char* Messages;
        const char* Lang;
        const char* Language;
    } Cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "en"}, {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
        {"en_GB.UTF-8", "ja_JP", "ja_JP", "en"}, {"", "", "en_US", "en"},
        {nullptr, nullptr, nullptr, "ja"},
    };
    // Each row sets or removes all three variables, so none keeps a value from the row before.
    for (const auto& Case : Cases) {
        Set("LC_ALL", Case.All);
        Set("LC_MESSAGES", Case.Messages);
        Set("LANG", Case.Lang);
        EXPECT_EQ(LanguageOfEnvironment(), Case.Language)
            << (Case.All ? Case.All : "-") << " " << (Case.Messages ? Case.Messages : "-") << " "
            << (Case.Lang ? Case.Lang : "-");
    }
}

TEST(Texts, FormatFillsNumberedPlaces)
{
    // Places count from 1, so {2} takes "b" whatever its position in the text.
    EXPECT_EQ(TrFormat("{2} と {1}", {"a", "b"}), "b と a");
    // A place without an argument, and braces that name none, stay as written.
    EXPECT_EQ(TrFormat("{3}{x}{", {"a"}), "{3}{x}{");
}

} // namespace
