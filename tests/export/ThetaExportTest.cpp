// An angle set with --theta: highlighted over the exported picture (and its
// labels) and over the worksheet's pictures, at the stage each shows, with
// every other pixel as it is without it.

#include <memory>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapImage.h"
#include "ExportSupport.h"
#include "LessonRecorder.h"
#include "ThetaHighlight.h"
#include "Views.h"
#include "Worksheet.h"

namespace {

constexpr double kRepaintMs = 1.0;

double Radians(double Degrees) { return Degrees * kTwoPi / 360; }

// The highlight as it stands over a picture of Size after Stage steps.
std::unique_ptr<TThetaHighlight> HighlightAt(QSize Size, int Zoom, bool Cosine, int Stage, double Theta)
{
    const TSize Picture{Size.width(), Size.height()};
    auto Highlight = std::make_unique<TThetaHighlight>(Picture, LessonProjections(Picture), Zoom, false);
    Highlight->Show(Stage, TCurveChoice::Of(Cosine), Theta);
    return Highlight;
}

// Pixels of With that differ from Without are the highlight's, and every
// pixel the highlight shows is there.
void ExpectHighlightOver(const QImage& Without, const QImage& With, const TThetaHighlight& Highlight)
{
    const TBitmap& Layer = Highlight.Layer();
    ASSERT_EQ(With.size(), Without.size());
    ASSERT_EQ(With.width(), Layer.Width());
    int Shown = 0;
    for (int Y = 0; Y < With.height(); ++Y)
        for (int X = 0; X < With.width(); ++X) {
            const TPixel Mark = Layer.Pixel(X, Y);
            const QRgb Want = (Mark >> 24) ? Mark : Without.pixel(X, Y);
            ASSERT_EQ(With.pixel(X, Y), Want) << X << "," << Y;
            Shown += Mark == TThetaHighlight::kInk;
        }
    EXPECT_GT(Shown, 500);
}

struct TPngCase {
    bool Cosine;
    int Steps;
    bool Labels;
    int Zoom;
    int Degrees;
};

void PrintTo(const TPngCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << "Steps" << Case.Steps << (Case.Labels ? "Labelled" : "Plain")
         << "Zoom" << Case.Zoom << "At" << Case.Degrees;
}

class ThetaPngTest : public ::testing::TestWithParam<TPngCase> {};

// Only the highlight's pixels differ from the PNG written without --theta,
// and at a lesson point of the last step they cover the red segment the
// lesson drew on the unrolled side.
TEST_P(ThetaPngTest, AddsOnlyTheHighlightOverThePicture)
{
    const TPngCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    // The same export without the angle and with it.
    const auto Written = [&](const char* Name, std::optional<double> Theta) {
        TExportOptions Options;
        Options.Cosine = Case.Cosine;
        Options.Steps = Case.Steps;
        Options.Labels = Case.Labels;
        Options.Zoom = Case.Zoom;
        Options.Theta = Theta;
        Options.PngPath = Folder.filePath(Name).toStdString();
        ExportHere(Options);
        return ReadPicture(Folder.filePath(Name));
    };
    const double Angle = Radians(Case.Degrees);
    const QImage Plain = Written("plain.png", std::nullopt);
    const QImage Theta = Written("theta.png", Angle);
    const auto Highlight =
        HighlightAt(TExportOptions::kDesignSize, Case.Zoom, Case.Cosine, Case.Steps, Angle);
    ExpectHighlightOver(Plain, Theta, *Highlight);
    if (Case.Steps < 4)
        return;
    // Along the segment the lesson drew at θ on the unrolled side, seen
    // obliquely: red in the plain picture, the highlight's in this one.
    const TThetaHighlight::TFigure& Oblique = Highlight->Figures()[1];
    int Covered = 0;
    for (int Y = std::min(Oblique.Foot.Y, Oblique.UnrolledTop.Y);
         Y <= std::max(Oblique.Foot.Y, Oblique.UnrolledTop.Y); ++Y) {
        const int X = Oblique.Foot.X * Case.Zoom;
        if (Plain.pixel(X, Y * Case.Zoom) != 0xFFFF0000u)
            continue;
        EXPECT_EQ(Theta.pixel(X, Y * Case.Zoom), TThetaHighlight::kInk) << Y;
        ++Covered;
    }
    EXPECT_GT(Covered, 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThetaPngTest,
                         ::testing::Values(TPngCase{false, 4, false, 1, 120}, TPngCase{true, 4, true, 2, 60},
                                           TPngCase{false, 2, true, 1, 45}),
                         ::testing::PrintToStringParamName());

// Each page of the worksheet has the highlight over its labelled picture as
// that step leaves the picture, and nothing else changed.
TEST(ThetaWorksheetTest, HighlightsEachStepsPictureAtItsStage)
{
    constexpr QSize kSize = TExportOptions::kDesignSize;
    constexpr bool kCosine = true;
    const double Theta = Radians(150);
    TLessonRecorder Recorder(kCosine, kSize, kRepaintMs);
    TWorksheet Plain(kCosine, false, "cos");
    TWorksheet Highlighted(kCosine, false, "cos");
    TWorksheetPages PlainPages(Plain, kSize, Recorder.Views(), kCosine, false, Recorder.StepTexts());
    TWorksheetPages Pages(Highlighted, kSize, Recorder.Views(), kCosine, false, Recorder.StepTexts(), Theta);
    Recorder.AddSink(&PlainPages);
    Recorder.AddSink(&Pages);
    Recorder.Run(4);
    const int Zoom = TWorksheet::PictureZoom(kSize);
    for (int Step = 1; Step <= 4; ++Step) {
        SCOPED_TRACE("step " + std::to_string(Step));
        ExpectHighlightOver(ImageOver(Plain.StepPicture(Step - 1)),
                            ImageOver(Highlighted.StepPicture(Step - 1)),
                            *HighlightAt(kSize, Zoom, kCosine, Step, Theta));
    }
}

} // namespace
