// The exporter in each language: --lang chooses the language of the labels'
// captions and the worksheet; the lesson's own picture is the same in every
// language.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportOptions.h"
#include "ExportSupport.h"

namespace {

// Tests the language option at three levels: the parser called in this process, the program's exit
// code and error text, and the files the program writes. Worksheets are turned back into text by
// the external pdftotext and searched for phrases, while pictures are loaded and compared as whole
// images. Each test that runs the program does so in a temporary folder of its own, so the outputs
// of one test cannot be taken for those of another.
constexpr int kExitUsage = 2;

TEST(ExportLanguage, ReadFromTheCommandLine)
{
    // An empty Language marks a command line that must be refused, with Error as the exact
    // message; accepted rows expect an empty Error. "EN" is refused, so the match is
    // case-sensitive. "--lang=" gives a value that happens to be empty, whereas a trailing --lang
    // gives none, hence the two different messages.
    const struct {
        std::vector<std::string> Args;
        const char* Language;
        const char* Error;
    } Cases[] = {
        {{"--png", "a.png"}, "ja", ""},
        {{"--lang", "en", "--png", "a.png"}, "en", ""},
        {{"--lang=en", "--png", "a.png"}, "en", ""},
        {{"--lang", "ja", "--png", "a.png"}, "ja", ""},
        {{"--lang", "de", "--png", "a.png"}, "", "--lang 'de': choose en or ja"},
        {{"--lang", "EN", "--png", "a.png"}, "", "--lang 'EN': choose en or ja"},
        {{"--lang=", "--png", "a.png"}, "", "--lang '': choose en or ja"},
        {{"--png", "a.png", "--lang"}, "", "--lang needs a value: en|ja"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args.front() + " " + Case.Args.back());
        const TParsedCommandLine Parsed = ParseExportCommandLine(Case.Args);
        EXPECT_EQ(Parsed.Error, Case.Error);
        // The first character is the terminator exactly when the string is empty, which selects
        // the refused branch. In the other branch the ASSERT ends the test before Options is
        // dereferenced.
        if (*Case.Language) {
            ASSERT_TRUE(Parsed.Options);
            EXPECT_EQ(Parsed.Options->Language, Case.Language);
        } else {
            EXPECT_FALSE(Parsed.Options);
        }
    }
    EXPECT_NE(ExportUsage().find("--lang en|ja"), std::string::npos);
}

TEST(ExportLanguage, ABadLanguageIsRefusedInOneLine)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const TProgramRun Run = RunProgram({"--lang", "fr", "--png", "a.png"}, Folder.path());
    EXPECT_EQ(Run.ExitCode, kExitUsage);
    // The newline inside the expected prefix pins the end of the message; what the program prints
    // after that line is left open.
    EXPECT_TRUE(Run.Err.startsWith("torumika-export: --lang 'fr': choose en or ja\n")) << Run.Err.toStdString();
    // A refused command line must leave the folder empty, not even a started a.png.
    EXPECT_EQ(FilesIn(Folder.path()), QStringList());
}

// The worksheet's text as pdftotext reads it.
QString PdfText(const QString& Path)
{
    QProcess Reader;
    Reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Path,
                                               QStringLiteral("-")});
    // EXPECT is used here because gtest's ASSERT macros return without a value and so cannot stand
    // in a function that returns a QString. The wait also yields false when pdftotext cannot be
    // started.
    EXPECT_TRUE(Reader.waitForFinished(60000));
    EXPECT_EQ(Reader.exitCode(), 0) << "pdftotext (poppler-utils) is needed";
    // Lines broken where the page's width ends are one text again; every
    // space (the ideographic one too) reads as one.
    return QString::fromUtf8(Reader.readAllStandardOutput()).simplified();
}

// One character in either range is enough. The first range covers the ideographic space, kana and
// common kanji, the second the full-width forms, such as the ｓｉｎ of the Japanese title. θ, ° and
// the minus sign − lie outside both, so English text may use them.
bool HasJapanese(const QString& Text)
{
    for (const QChar C : Text)
        if ((C.unicode() >= 0x3000 && C.unicode() <= 0x9FFF) || (C.unicode() >= 0xFF00 && C.unicode() <= 0xFFEF))
            return true;
    return false;
}

struct TWorksheetCase {
    // Empty means that the program is run without --lang, which tests the default.
    const char* Language;
    const char* Choice;
    // Phrases may occur in any order, but each must match with single spaces, since PdfText has
    // collapsed the white space.
    std::vector<const char*> Says;
    bool Japanese;
};

class WorksheetLanguageTest : public ::testing::TestWithParam<TWorksheetCase> {};

TEST_P(WorksheetLanguageTest, SaysEverythingInTheChosenLanguage)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QStringList Args{"--quiet", "--choice", GetParam().Choice, "--pdf", "w.pdf"};
    if (*GetParam().Language)
        Args += {"--lang", GetParam().Language};
    ASSERT_EQ(RunProgram(Args, Folder.path()).ExitCode, 0);
    const QString Text = PdfText(QDir(Folder.path()).filePath("w.pdf"));
    for (const char* Said : GetParam().Says)
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Said))) << Said << "\nin: " << Text.toStdString();
    // The phrases only prove what is present; this also catches a Japanese remnant in an English
    // worksheet.
    EXPECT_EQ(HasJapanese(Text), GetParam().Japanese) << Text.toStdString();
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TWorksheetCase& Case, std::ostream* Out)
{
    *Out << (*Case.Language ? Case.Language : "default") << "_" << Case.Choice;
}

// The printed names, such as en_sin or default_sin, become the test names, and gtest requires
// those to be unique: a second case with the same language and choice needs a longer name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorksheetLanguageTest,
    ::testing::Values(
        TWorksheetCase{"en",
                       "sin",
                       {"Torumika sin θ worksheet", "Step 1: draw the unit circle", "What to look at",
                        "What I noticed",
                        "Step 2: drop the perpendicular PH from the point P on the circumference to the x axis",
                        "from θ = 0° in steps of 4°",
                        "What is the y coordinate of P, sin θ, when θ is 90°, 180°, 270° and 360°?",
                        "Step 3: stand PH upright at P", "the circle of radius 1 centred at the origin",
                        "Where sin θ is negative (180° < θ < 360°)", "the curved surface of the cylinder",
                        "Step 4: peel the curved surface off the cylinder", "Table of the values of θ and sin θ",
                        "Answers: the values of θ and sin θ", "the table on the previous page",
                        "when θ is 90°, 180°, 270° and 360°, the y coordinate of P, sin θ, is 1, 0, −1 and 0",
                        "θ (degrees)", "θ (radians)"},
                       false},
        TWorksheetCase{"en",
                       "cos",
                       {"Torumika cos θ worksheet",
                        "Step 2: drop the perpendicular PH from the point P on the circumference to the y axis",
                        "What is the x coordinate of P, cos θ, when θ is 0°, 90°, 180° and 270°?",
                        "Fill in the cos θ column; exact values such as fractions and square roots are fine",
                        "when θ is 0°, 90°, 180° and 270°, the x coordinate of P, cos θ, is 1, 0, −1 and 0"},
                       false},
        TWorksheetCase{"",
                       "sin",
                       {"トルミカ ｓｉｎθ ワークシート", "ステップ１ 単位円を描く", "見るところ", "気づいたこと",
                        "θ と sin θ の値の表", "θ（度）"},
                       true}),
    ::testing::PrintToStringParamName());

// The labels speak the chosen language; the lesson's picture under them is
// the same pixels in every language.
TEST(ExportLanguage, LabelsInTheChosenLanguageOverTheSamePicture)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QDir Dir(Folder.path());
    for (const char* Language : {"ja", "en"}) {
        ASSERT_EQ(RunProgram({"--quiet", "--lang", Language, "--png", QString("plain-%1.png").arg(Language)},
                             Folder.path())
                      .ExitCode,
                  0);
        ASSERT_EQ(RunProgram({"--quiet", "--lang", Language, "--labels", "--png",
                              QString("labels-%1.png").arg(Language)},
                             Folder.path())
                      .ExitCode,
                  0);
    }
    ASSERT_EQ(RunProgram({"--quiet", "--labels", "--png", "labels-default.png"}, Folder.path()).ExitCode, 0);
    const QImage PlainJa(Dir.filePath("plain-ja.png"));
    const QImage PlainEn(Dir.filePath("plain-en.png"));
    const QImage LabelsJa(Dir.filePath("labels-ja.png"));
    const QImage LabelsEn(Dir.filePath("labels-en.png"));
    // Two images that failed to load compare equal, so without this check the next comparison
    // could pass with no picture at all.
    ASSERT_FALSE(PlainJa.isNull());
    EXPECT_EQ(PlainEn, PlainJa);
    // Japanese is the default.
    EXPECT_EQ(QImage(Dir.filePath("labels-default.png")), LabelsJa);
    // With the sizes known to be equal, the inequality below can only come from the pixels.
    ASSERT_EQ(LabelsEn.size(), LabelsJa.size());
    EXPECT_NE(LabelsEn, LabelsJa);
}

} // namespace
