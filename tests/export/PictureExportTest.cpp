// The still outputs: the PNG is the window's own bitmap after the last step,
// and the worksheet has a page per step with a sharp picture and its text,
// the table to fill in and the answers, all of it text that can be read back.

#include <algorithm>
#include <map>
#include <regex>

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportSupport.h"
#include "Texts.h"
#include "Worksheet.h"

namespace {

// The window's pictures after each step, one lesson run per choice and size.
const TWindowRun& WindowRun(bool Cosine, QSize Size)
{
    static std::map<std::tuple<bool, int, int>, TWindowRun> Runs;
    const auto Key = std::make_tuple(Cosine, Size.width(), Size.height());
    auto Found = Runs.find(Key);
    if (Found == Runs.end())
        Found = Runs.emplace(Key, RunInWindow(Cosine, Size, 4)).first;
    return Found->second;
}

struct TPngCase {
    bool Cosine;
    int Steps;
    QSize Size;
};

class PngExportTest : public ::testing::TestWithParam<TPngCase> {};

TEST_P(PngExportTest, IsTheWindowsBitmapAfterTheLastStep)
{
    const TPngCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Cosine = Case.Cosine;
    Options.Steps = Case.Steps;
    Options.Size = Case.Size;
    Options.PngPath = Folder.filePath("after.png").toStdString();
    ExportHere(Options);

    const TWindowRun& Window = WindowRun(Case.Cosine, Case.Size);
    ASSERT_EQ(Window.PictureAfterStep.size(), 4u);
    const QImage Expected = Window.PictureAfterStep[Case.Steps - 1];
    const QImage Written = ReadPicture(Folder.filePath("after.png"));
    ASSERT_EQ(Written.size(), Case.Size);
    EXPECT_TRUE(Written == Expected) << "the PNG differs from the window's bitmap";
    EXPECT_EQ(FilesIn(Folder.path()), QStringList{"after.png"});
}

std::vector<TPngCase> PngCases()
{
    std::vector<TPngCase> Cases;
    for (const bool Cosine : {false, true})
        for (int Steps = 1; Steps <= 4; ++Steps)
            Cases.push_back({Cosine, Steps, TExportOptions::kDesignSize});
    // Odd sides, smaller than the design: the picture is drawn about the
    // centre of whatever size the control has.
    Cases.push_back({false, 4, QSize(401, 299)});
    return Cases;
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TPngCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << "Steps" << Case.Steps << "_" << Case.Size.width() << "x"
         << Case.Size.height();
}

INSTANTIATE_TEST_SUITE_P(EachStepAndChoice, PngExportTest, ::testing::ValuesIn(PngCases()),
                         ::testing::PrintToStringParamName());

// The objects of a PDF's page tree, counted in its uncompressed structure.
struct TPdfFacts {
    int Pages = 0;
    int CountEntry = -1;
    std::vector<int> ImageWidths;
    bool MinchoEmbedded = false;
};

TPdfFacts ReadPdfFacts(const QString& Path)
{
    QFile File(Path);
    TPdfFacts Facts;
    if (!File.open(QIODevice::ReadOnly))
        return Facts;
    const std::string Pdf = File.readAll().toStdString();
    const std::regex Page(R"(/Type\s*/Page[^s])");
    Facts.Pages = static_cast<int>(std::distance(std::sregex_iterator(Pdf.begin(), Pdf.end(), Page), {}));
    std::smatch Match;
    if (std::regex_search(Pdf, Match, std::regex(R"(/Type\s*/Pages[^>]*/Count\s+(\d+))")))
        Facts.CountEntry = std::stoi(Match[1]);
    const std::regex Image(R"(/Subtype\s*/Image[^>]*?/Width\s+(\d+))");
    for (auto It = std::sregex_iterator(Pdf.begin(), Pdf.end(), Image); It != std::sregex_iterator(); ++It)
        Facts.ImageWidths.push_back(std::stoi((*It)[1]));
    Facts.MinchoEmbedded = std::regex_search(Pdf, std::regex(R"(/BaseFont\s*/(\w+\+)?IPA\w*Mincho)")) &&
                           Pdf.find("/FontFile2") != std::string::npos;
    return Facts;
}

// The text of each page of a PDF, as poppler's pdftotext reads it back.
QStringList PdfPageTexts(const QString& Path)
{
    const QString Program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (Program.isEmpty())
        return {};
    QProcess Process;
    // In the page's layout, so that a table's row reads as one line.
    Process.start(Program, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), Path,
                            QStringLiteral("-")});
    if (!Process.waitForFinished() || Process.exitCode() != 0)
        return {};
    QStringList Pages = QString::fromUtf8(Process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The last page ends in a form feed too.
    if (!Pages.isEmpty() && Pages.last().trimmed().isEmpty())
        Pages.removeLast();
    return Pages;
}

struct TWorksheetCase {
    bool Cosine;
    bool Radians;
    int Steps;
    // Some rows of the answers, as they must read.
    std::vector<std::pair<const char*, const char*>> Answers;
    // What the steps' pages must say, and what they must not, wherever
    // their lines break.
    std::vector<const char*> Says;
    std::vector<const char*> NeverSays;
    // What the answers' page must say beside its table.
    std::vector<const char*> AnswersSay = {};
};

// Text with every space and line break taken out, for finding a phrase
// whatever the page's layout did to it.
QString Unbroken(QString Text)
{
    Text.remove(QRegularExpression(QStringLiteral("\\s")));
    return Text.remove(QStringLiteral("　"));
}

class WorksheetExportTest : public ::testing::TestWithParam<TWorksheetCase> {};

TEST_P(WorksheetExportTest, HasAPageForEachStepTheTableToFillInAndTheAnswersAsText)
{
    // An A4 page is 8.27 inches wide; a picture this many pixels wide is at
    // 300 dpi or finer however it is placed on the page.
    constexpr int kPixelsFor300DpiAcrossA4 = 2481;
    const TWorksheetCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Cosine = Case.Cosine;
    Options.AngleInRadians = Case.Radians;
    Options.Steps = Case.Steps;
    Options.PdfPath = Folder.filePath("worksheet.pdf").toStdString();
    ExportHere(Options);

    // After step 4 a page solves sin θ = 1/2 (cos θ = 1/2) with its picture.
    const int Solving = Case.Steps == 4 ? 1 : 0;
    const TPdfFacts Facts = ReadPdfFacts(Folder.filePath("worksheet.pdf"));
    EXPECT_EQ(Facts.Pages, Case.Steps + Solving + 2);
    EXPECT_EQ(Facts.CountEntry, Case.Steps + Solving + 2);
    ASSERT_EQ(Facts.ImageWidths.size(), static_cast<std::size_t>(Case.Steps + Solving));
    for (const int Width : Facts.ImageWidths) {
        EXPECT_GE(Width, kPixelsFor300DpiAcrossA4);
        // Magnified by whole pixels, never resampled.
        EXPECT_EQ(Width % TExportOptions::kDesignSize.width(), 0) << Width;
    }
    EXPECT_TRUE(Facts.MinchoEmbedded) << "the Japanese text needs the Mincho face embedded";

    const QStringList Pages = PdfPageTexts(Folder.filePath("worksheet.pdf"));
    ASSERT_EQ(Pages.size(), Case.Steps + Solving + 2) << "pdftotext (poppler-utils) must read the worksheet";
    const QString Function = Case.Cosine ? QStringLiteral("cos θ") : QStringLiteral("sin θ");
    static const char* const kCaptions[] = {"ステップ１", "ステップ２", "ステップ３", "ステップ４"};
    // PH is dropped to the x axis for the sine, to the y axis for the cosine.
    const char* const kHints[] = {"単位円を描く",
                                  Case.Cosine ? "円周上の点Ｐからｙ軸に垂線ＰＨを下ろす"
                                              : "円周上の点Ｐからｘ軸に垂線ＰＨを下ろす",
                                  "ＰＨをＰの上に立てる", "円柱の側面を剥がす"};
    QString StepPages;
    for (int Step = 1; Step <= Case.Steps; ++Step) {
        const QString& Page = Pages[Step - 1];
        EXPECT_TRUE(Page.contains(QString::fromUtf8(kCaptions[Step - 1]))) << Page.toStdString();
        EXPECT_TRUE(Page.contains(QString::fromUtf8(kHints[Step - 1]))) << Page.toStdString();
        EXPECT_TRUE(Page.contains(QStringLiteral("見るところ"))) << Page.toStdString();
        StepPages += Unbroken(Page);
    }
    for (const char* Phrase : Case.Says)
        EXPECT_TRUE(StepPages.contains(Unbroken(QString::fromUtf8(Phrase)))) << Phrase;
    for (const char* Phrase : Case.NeverSays)
        EXPECT_FALSE(StepPages.contains(Unbroken(QString::fromUtf8(Phrase)))) << Phrase;
    const QString& Table = Pages[Case.Steps + Solving];
    const QString& Answers = Pages[Case.Steps + Solving + 1];
    if (Solving) {
        const QString Solve = Unbroken(Pages[Case.Steps]);
        EXPECT_TRUE(Solve.contains(Unbroken(Function + QStringLiteral("＝1/2を円とグラフで解く"))))
            << Solve.toStdString();
        EXPECT_TRUE(Solve.contains(QStringLiteral("をすべて求めましょう"))) << Solve.toStdString();
        const char* const Solutions = Case.Cosine ? (Case.Radians ? "π/3、5π/3" : "60°、300°")
                                                  : (Case.Radians ? "π/6、5π/6" : "30°、150°");
        // The question leaves the answer to the class; the answers give it.
        EXPECT_FALSE(Solve.contains(Unbroken(QString::fromUtf8(Solutions)))) << Solve.toStdString();
        EXPECT_TRUE(Unbroken(Answers).contains(
            Unbroken(Function + QStringLiteral(" ＝ 1/2 の答え：θ ＝ ") + QString::fromUtf8(Solutions))))
            << Answers.toStdString();
    }
    EXPECT_TRUE(Table.contains(Function) && Answers.contains(Function));
    for (const char* Phrase : Case.AnswersSay)
        EXPECT_TRUE(Unbroken(Answers).contains(Unbroken(QString::fromUtf8(Phrase)))) << Phrase;
    for (const char* Row : {"0°", "30°", "45°", "60°", "90°", "120°", "135°", "270°", "330°", "360°", "π/6",
                            "3π/4", "11π/6", "2π"}) {
        EXPECT_TRUE(Table.contains(QString::fromUtf8(Row))) << Row;
        EXPECT_TRUE(Answers.contains(QString::fromUtf8(Row))) << Row;
    }
    // Left blank: none of the values stands in the table to fill in.
    for (const char* Value : {"1/2", "√2/2", "√3/2", "0.866"})
        EXPECT_FALSE(Table.contains(QString::fromUtf8(Value))) << Value;
    // Each answer on the line of its angle.
    const QStringList AnswerLines = Answers.split(QLatin1Char('\n'));
    for (const auto& [Angle, Value] : Case.Answers) {
        const auto Line = std::find_if(AnswerLines.begin(), AnswerLines.end(), [&](const QString& L) {
            return L.simplified().startsWith(QString::fromUtf8(Angle) + QLatin1Char(' '));
        });
        ASSERT_NE(Line, AnswerLines.end()) << Angle;
        EXPECT_TRUE(Line->simplified().endsWith(QString::fromUtf8(Value))) << Line->toStdString();
    }
}

// The case's name, in the test list and in a failure report alike.
void PrintTo(const TWorksheetCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << (Case.Radians ? "Rad" : "Deg") << "Steps" << Case.Steps;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, WorksheetExportTest,
    ::testing::Values(
        TWorksheetCase{false,
                       false,
                       4,
                       {{"30°", "1/2"},
                        {"60°", "√3/2 ≈ 0.866"},
                        {"180°", "0"},
                        {"225°", "−√2/2 ≈ −0.707"},
                        {"270°", "−1"}},
                       {"θ ＝ 0° から 4° ずつ", "90°、180°、270°、360° のとき", "180° ＜ θ ＜ 360°",
                        // Step 2 asks for P's coordinate, which is signed, never
                        // for a length.
                        "θ が 90°、180°、270°、360° のとき、Ｐのｙ座標 sin θ はいくつでしょう",
                        // The unrolled axis as the picture draws it: bent where
                        // the two peeled parts meet.
                        "268° までの部分は θ ＝ 268° で", "272° からの部分は θ ＝ 272° で",
                        "270° のところで 4° 折れ曲がっています"},
                       {"まっすぐな横軸", "ｙ軸に下ろ", "ＰＨの長さはいくつ"},
                       {"θ が 90°、180°、270°、360° のとき、Ｐのｙ座標 sin θ はそれぞれ 1、0、−1、0 です"}},
        TWorksheetCase{true,
                       false,
                       1,
                       {{"0°", "1"},
                        {"60°", "1/2"},
                        {"150°", "−√3/2 ≈ −0.866"},
                        {"270°", "0"},
                        {"315°", "√2/2 ≈ 0.707"}},
                       {},
                       {"ｘ軸に下ろ"}},
        // In radians, the degrees stand in brackets beside the angles that
        // are no tick of the picture.
        TWorksheetCase{
            true,
            true,
            4,
            {{"0", "1"}, {"π/3", "1/2"}, {"5π/6", "−√3/2 ≈ −0.866"}, {"3π/2", "0"}, {"7π/4", "√2/2 ≈ 0.707"}},
            {"ｙ軸に下ろした垂線", "θ ＝ 0 から π/45（4°）ずつ",
             "θ が 0、π/2、π、3π/2 のとき、Ｐのｘ座標 cos θ はいくつでしょう", "π/2 ＜ θ ＜ 3π/2",
             "67π/45（268°）までの部分は θ ＝ 67π/45 で", "68π/45（272°）からの部分は θ ＝ 68π/45 で",
             "3π/2 のところで π/45（4°）折れ曲がっています"},
            {"ｘ軸に下ろ", "θ ＝ 0°", "90°", "270°", "まっすぐな横軸", "ＰＨの長さはいくつ"},
            {"θ が 0、π/2、π、3π/2 のとき、Ｐのｘ座標 cos θ はそれぞれ 1、0、−1、0 です"}},
        TWorksheetCase{false,
                       true,
                       2,
                       {{"π/6", "1/2"}, {"π", "0"}, {"3π/2", "−1"}},
                       {"θ が π/2、π、3π/2、2π のとき、Ｐのｙ座標 sin θ はいくつでしょう"},
                       {"θ ＝ 0°", "90°", "270°", "ＰＨの長さはいくつ"},
                       {"θ が π/2、π、3π/2、2π のとき、Ｐのｙ座標 sin θ はそれぞれ 1、0、−1、0 です"}}),
    ::testing::PrintToStringParamName());

// Japanese sets no space beside a full-width letter, digit or bracket
// ("ＰＨをＰの上に", "（268°）までの"), whatever angle stands in a text; and
// the worksheet's face has a degree sign no wider than a digit, where the
// lesson's fixed-width face has it a full character wide, reading as a space
// before a bracket ("360° ）").
TEST(WorksheetTextTest, JapaneseHasNoSpaceBesideFullWidthLettersOrBracketsNorAWideDegreeSign)
{
    const std::string Was(Language());
    ASSERT_TRUE(SetLanguage("ja"));
    const QRegularExpression Stray(QStringLiteral("[０-９Ａ-Ｚａ-ｚ（）] | [０-９Ａ-Ｚａ-ｚ（）]"));
    for (const bool Cosine : {false, true}) {
        for (const bool Radians : {false, true}) {
            const TWorksheet Worksheet(Cosine, Radians, QStringLiteral("ｓｉｎθ"));
            std::vector<QString> Texts{Worksheet.Question(), Worksheet.QuestionAnswer()};
            for (int Step = 1; Step <= 4; ++Step)
                for (const QString& Line : Worksheet.Guidance(Step))
                    Texts.push_back(Line);
            for (const QString& Text : Texts)
                EXPECT_FALSE(Text.contains(Stray)) << Text.toStdString();
        }
    }
    SetLanguage(Was);
    const QFontMetricsF Metrics(TWorksheet::TextFont(12));
    EXPECT_LE(Metrics.horizontalAdvance(QStringLiteral("°")), Metrics.horizontalAdvance(QStringLiteral("0")));
}

} // namespace
