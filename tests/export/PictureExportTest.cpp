// The still outputs: the PNG is the window's own bitmap after the last step,
// and the handout has a page per step with a sharp picture and its text.

#include <map>
#include <regex>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportSupport.h"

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

INSTANTIATE_TEST_SUITE_P(EachStepAndChoice, PngExportTest, ::testing::ValuesIn(PngCases()),
                         [](const ::testing::TestParamInfo<TPngCase>& Info) {
                             return std::string(Info.param.Cosine ? "Cos" : "Sin") + "Steps" +
                                    std::to_string(Info.param.Steps) + "_" +
                                    std::to_string(Info.param.Size.width()) + "x" +
                                    std::to_string(Info.param.Size.height());
                         });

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

class HandoutExportTest : public ::testing::TestWithParam<int> {};

TEST_P(HandoutExportTest, HasOnePageForEachStepWithASharpPictureAndTheMinchoText)
{
    // An A4 page is 8.27 inches wide; a picture this many pixels wide is at
    // 300 dpi or finer however it is placed on the page.
    constexpr int kPixelsFor300DpiAcrossA4 = 2481;
    const int Steps = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TExportOptions Options;
    Options.Steps = Steps;
    Options.PdfPath = Folder.filePath("handout.pdf").toStdString();
    ExportHere(Options);

    const TPdfFacts Facts = ReadPdfFacts(Folder.filePath("handout.pdf"));
    EXPECT_EQ(Facts.Pages, Steps);
    EXPECT_EQ(Facts.CountEntry, Steps);
    ASSERT_EQ(Facts.ImageWidths.size(), static_cast<std::size_t>(Steps));
    for (const int Width : Facts.ImageWidths) {
        EXPECT_GE(Width, kPixelsFor300DpiAcrossA4);
        // Enlarged by whole pixels, never resampled.
        EXPECT_EQ(Width % TExportOptions::kDesignSize.width(), 0) << Width;
    }
    EXPECT_TRUE(Facts.MinchoEmbedded) << "the Japanese headings need the Mincho face embedded";
}

INSTANTIATE_TEST_SUITE_P(Steps, HandoutExportTest, ::testing::Values(1, 4));

} // namespace
