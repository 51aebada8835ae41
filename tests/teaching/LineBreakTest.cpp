// Line breaking of the captions the labels wrap: every step's heading, for
// both curves, in both languages, wrapped at every width from its widest
// phrase to the picture's (which takes in the room of the headings at both
// sizes), checked against the rules of its language; and the rules
// themselves on the cases that broke them.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Glyphs.h"
#include "LabelTexts.h"
#include "LineBreak.h"
#include "Sprites.h"
#include "Texts.h"
#include "Views.h"

namespace {

// The widest a heading's ink may be: the picture's width less its margins
// and the halo, as the labels at their own size have it.
constexpr int kWidestLine = kPictureDesignSize.Width - 12 - 4;

int InkWidth(std::string_view Text)
{
    int Advance = 0;
    return InkBox(Text, Advance).Width();
}

std::u32string CodePoints(std::string_view Text)
{
    std::u32string Codes;
    ForEachCodePoint(Text, [&](char32_t Code) { Codes += Code; });
    return Codes;
}

std::u32string WithoutSpaces(std::string_view Text)
{
    std::u32string Codes;
    for (const char32_t Code : CodePoints(Text))
        if (Code != U' ' && Code != U'　')
            Codes += Code;
    return Codes;
}

bool In(std::u32string_view Set, char32_t Code) { return Set.find(Code) != std::u32string_view::npos; }
bool Hiragana(char32_t Code) { return Code >= 0x3041 && Code <= 0x309F; }

// The rules, written out here on their own: what no line starts or ends with.
constexpr std::u32string_view kNeverFirst = U"、。，．・：」』）】ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョを";
constexpr std::u32string_view kNeverLast = U"「『（【";
constexpr std::u32string_view kBreaksAfter = U"、。）」』】：";

struct TCaption {
    std::string Language;
    bool Cosine;
    int Step;
    std::string Text;
};

std::vector<TCaption> AllCaptions()
{
    std::vector<TCaption> All;
    for (const char* Language : {"ja", "en"})
        for (const bool Cosine : {false, true}) {
            const std::string Was(::Language());
            SetLanguage(Language);
            const TTeachingLayer::TTexts Texts = LabelTexts(Cosine);
            for (int Step = 1; Step <= 4; ++Step) {
                const auto I = static_cast<std::size_t>(Step - 1);
                std::string Heading = Texts.HeadingFormat;
                Heading.replace(Heading.find("{1}"), 3, Texts.Captions[I]);
                Heading.replace(Heading.find("{2}"), 3, Texts.Hints[I]);
                All.push_back({Language, Cosine, Step, Heading});
            }
            SetLanguage(Was);
        }
    return All;
}

// What is wrong with Lines as Text wrapped at Width, or nothing.
std::string Fault(const TCaption& Caption, const std::vector<std::string>& Lines, int Width)
{
    std::string All;
    for (const std::string& Line : Lines) {
        All += Line;
        if (InkWidth(Line) > Width)
            return "a line wider than " + std::to_string(Width) + ": " + Line;
        const std::u32string Codes = CodePoints(Line);
        if (Codes.empty() || Codes.front() == U' ' || Codes.back() == U' ' || Codes.front() == U'　' ||
            Codes.back() == U'　')
            return "a line empty or with a space at its edge: '" + Line + "'";
    }
    if (WithoutSpaces(All) != WithoutSpaces(Caption.Text))
        return "the lines do not read as the caption";
    if (Caption.Language == "en") {
        std::string Spaced;
        for (const std::string& Line : Lines)
            Spaced += (Spaced.empty() ? "" : " ") + Line;
        return Spaced == Caption.Text ? "" : "a break elsewhere than at a space";
    }
    for (std::size_t I = 0; I + 1 < Lines.size(); ++I) {
        const char32_t Last = CodePoints(Lines[I]).back();
        const char32_t First = CodePoints(Lines[I + 1]).front();
        const std::string At = "'" + Lines[I] + "' | '" + Lines[I + 1] + "'";
        if (In(kNeverFirst, First))
            return "a line starts with what may not start one: " + At;
        if (In(kNeverLast, Last))
            return "a line ends with what may not end one: " + At;
        if (Hiragana(First) && !In(U"、。", Last))
            return "hiragana torn from its word: " + At;
        // With no space between them, a break follows a particle or punctuation.
        const std::size_t Joined = Caption.Text.find(Lines[I] + Lines[I + 1]);
        if (Joined != std::string::npos && !Hiragana(Last) && !In(kBreaksAfter, Last))
            return "a break inside a word: " + At;
    }
    return "";
}

TEST(LineBreak, EveryCaptionAtEveryWidthFollowsItsLanguagesRules)
{
    for (const TCaption& Caption : AllCaptions()) {
        SCOPED_TRACE(Caption.Language + (Caption.Cosine ? " cos" : " sin") + " step " +
                     std::to_string(Caption.Step));
        int Narrowest = 1;
        for (const TLinePiece& Phrase : LinePhrases(Caption.Text))
            Narrowest = std::max(Narrowest, InkWidth(Phrase.Text));
        EXPECT_LT(Narrowest, kWidestLine / 3) << "no phrase takes a third of the picture";
        for (int Width = Narrowest; Width <= kWidestLine; ++Width) {
            const std::vector<std::string> Lines = WrapLines(Caption.Text, Width, InkWidth);
            const std::string Wrong = Fault(Caption, Lines, Width);
            ASSERT_EQ(Wrong, "") << "at " << Width << " pixels";
        }
        EXPECT_EQ(WrapLines(Caption.Text, kWidestLine, InkWidth), std::vector<std::string>{Caption.Text})
            << "the labels at their own size keep a heading on one line";
    }
}

// The breaks that misled the class, and what the rules make of them.
TEST(LineBreak, PhrasesKeepTheirParticlesAndNoLineStartsWithOne)
{
    struct TCase {
        const char* Text;
        std::vector<std::string> Phrases;
    };
    const TCase Cases[] = {
        {"円周上の点Ｐからｘ軸に垂線ＰＨを下ろす",
         {"円周上の", "点Ｐから", "ｘ軸に", "垂線ＰＨを", "下ろす"}},
        {"ＰＨ を Ｐ の上に立てる", {"ＰＨ を", "Ｐ の", "上に", "立てる"}},
        {"ステップ２　円柱の側面を剥がす", {"ステップ２", "円柱の", "側面を", "剥がす"}},
        {"（点Ｐ）、そして「ｘ軸」へ", {"（点Ｐ）、", "そして", "「ｘ軸」へ"}},
        {"Step 2: drop the perpendicular PH", {"Step", "2:", "drop", "the", "perpendicular", "PH"}},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Phrases;
        for (const TLinePiece& Phrase : LinePhrases(Case.Text))
            Phrases.push_back(Phrase.Text);
        EXPECT_EQ(Phrases, Case.Phrases) << Case.Text;
    }
    // A phrase wider than the line is broken inside, but never before small
    // kana or the prolonged sound mark.
    const std::vector<std::string> Narrow = WrapLines("ステップ", 2 * InkWidth("ス"), InkWidth);
    EXPECT_EQ(Narrow, (std::vector<std::string>{"ス", "テッ", "プ"}));
}

} // namespace
