// An angle set with --theta: highlighted over the exported picture (and its
// labels) and over the worksheet's pictures, at the stage each shows, with
// every other pixel as it is without it.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapImage.h"
#include "ExportSupport.h"
#include "LessonRecorder.h"
#include "TeachingFrames.h"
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

// The PNG the exporter writes as Name in Folder for the lesson's first
// Steps of the curve, labelled or not, magnified Zoom times, with Theta.
QImage WrittenPng(const QTemporaryDir& Folder, const char* Name, bool Cosine, int Steps, bool Labels,
                  int Zoom, std::optional<double> Theta)
{
    TExportOptions Options;
    Options.Cosine = Cosine;
    Options.Steps = Steps;
    Options.Labels = Labels;
    Options.Zoom = Zoom;
    Options.Theta = Theta;
    Options.PngPath = Folder.filePath(Name).toStdString();
    ExportHere(Options);
    return ReadPicture(Folder.filePath(Name));
}

// The lesson's pictures as each step leaves them, with their moments.
struct TStepEnds : TFrameSink {
    std::vector<std::pair<TLessonMoment, TBitmap>> Ends;
    void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame, const std::vector<TRect>&) override
    {
        if (Frame.Moment.Finished)
            Ends.emplace_back(Frame.Moment, Picture);
    }
};

// Picture, left at Moment, magnified Zoom times under the labels of Texts
// as the window shows them once θ is set by hand (Theta; none: as the step
// left them): the step's P, H and angle give way to the highlight's, and the
// others keep clear of the highlight at the step's stage, none of their
// pixels under one of its own. NamedOut: the labels of O, P and H shown.
QImage LabelledAt(const TBitmap& Picture, TLessonMoment Moment, int Zoom, bool Cosine,
                  const TTeachingLayer::TTexts& Texts, std::optional<double> Theta,
                  std::vector<TTeachingLayer::TNamedLabel>* NamedOut = nullptr)
{
    TTeachingLayer Layer(Picture.Size(), LessonProjections(Picture.Size()), Zoom, Cosine, false, Texts);
    Moment.HandTheta = Theta;
    const auto Highlight =
        Theta ? HighlightAt({Picture.Width(), Picture.Height()}, Zoom, Cosine, Moment.Step, *Theta) : nullptr;
    static_cast<void>(Layer.Show(Moment, Picture, Highlight ? &Highlight->Layer() : nullptr));
    // The ticks and the leaders' dots, one pixel thick, are no labels.
    int Under = 0;
    for (const TRect& Mark : Highlight ? Layer.Marks() : std::vector<TRect>{})
        for (int Y = Mark.Top; Y < Mark.Bottom; ++Y)
            for (int X = Mark.Left; X < Mark.Right; ++X)
                Under += Mark.Width() > Zoom && Mark.Height() > Zoom && (Layer.Layer().Pixel(X, Y) >> 24) &&
                         (Highlight->Layer().Pixel(X, Y) >> 24);
    EXPECT_EQ(Under, 0) << "labels' pixels under the highlight";
    TBitmap Shown(Picture.Width() * Zoom, Picture.Height() * Zoom);
    ZoomArea(Picture, Shown, Picture.Rect(), Zoom);
    Layer.Compose(Shown, Shown.Rect());
    if (NamedOut)
        *NamedOut = Layer.NamedLabels();
    return ImageOver(Shown).copy();
}

// The names of the lesson's points among Labels.
std::string NamesOf(const std::vector<TTeachingLayer::TNamedLabel>& Labels)
{
    std::string Names;
    for (const auto& Label : Labels)
        if (std::string_view("OPH").find(Label.Name) != std::string_view::npos)
            Names += Label.Name;
    std::sort(Names.begin(), Names.end());
    return Names;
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
    const double Angle = Radians(Case.Degrees);
    const QImage Plain =
        WrittenPng(Folder, "plain.png", Case.Cosine, Case.Steps, Case.Labels, Case.Zoom, std::nullopt);
    const QImage Theta =
        WrittenPng(Folder, "theta.png", Case.Cosine, Case.Steps, Case.Labels, Case.Zoom, Angle);
    const auto Highlight =
        HighlightAt(TExportOptions::kDesignSize, Case.Zoom, Case.Cosine, Case.Steps, Angle);
    if (Case.Labels) {
        // Under the highlight, the labels as the window shows them with θ
        // set by hand: the step's P, H and angle give way to the highlight's.
        TLessonRecorder Recorder(Case.Cosine, TExportOptions::kDesignSize, kRepaintMs);
        TStepEnds Steps;
        Recorder.AddSink(&Steps);
        Recorder.Run(Case.Steps);
        const auto& [Moment, Picture] = Steps.Ends.back();
        std::vector<TTeachingLayer::TNamedLabel> Named;
        const QImage Labelled =
            LabelledAt(Picture, Moment, Case.Zoom, Case.Cosine, Recorder.StepTexts(), Angle, &Named);
        EXPECT_EQ(NamesOf(Named), "OO");
        EXPECT_TRUE(LabelledAt(Picture, Moment, Case.Zoom, Case.Cosine, Recorder.StepTexts(), std::nullopt) ==
                    Plain);
        ExpectHighlightOver(Labelled, Theta, *Highlight);
    } else {
        ExpectHighlightOver(Plain, Theta, *Highlight);
    }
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
        const QRgb Shown = Theta.pixel(X, Y * Case.Zoom);
        EXPECT_TRUE(Shown == TThetaHighlight::kInk || Shown == TThetaHighlight::kCore) << Y;
        ++Covered;
    }
    EXPECT_GT(Covered, 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThetaPngTest,
                         ::testing::Values(TPngCase{false, 4, false, 1, 120}, TPngCase{true, 4, true, 2, 60},
                                           TPngCase{false, 2, true, 1, 45}, TPngCase{false, 2, true, 1, 150},
                                           TPngCase{true, 3, true, 2, 210}),
                         ::testing::PrintToStringParamName());

// The animation shows the steps as they run, when the window shows no
// highlight and the labels name the step's own P, H and angle: the same
// frames with --theta as without it, while the PNG written with them ends
// on the highlight.
TEST(ThetaGifTest, TheAnimationIsTheLessonsOwn)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const auto Written = [&](const char* Name, std::optional<double> Theta) {
        TExportOptions Options;
        Options.Steps = 2;
        Options.Labels = true;
        Options.Theta = Theta;
        Options.GifPath = Folder.filePath(Name).toStdString() + ".gif";
        Options.PngPath = Folder.filePath(Name).toStdString() + ".png";
        ExportHere(Options);
        return std::pair{ReadBytes(Options.GifPath), ReadBytes(Options.PngPath)};
    };
    const auto [PlainGif, PlainPng] = Written("plain", std::nullopt);
    const auto [ThetaGif, ThetaPng] = Written("theta", Radians(150));
    EXPECT_FALSE(PlainGif.empty());
    EXPECT_TRUE(ThetaGif == PlainGif);
    EXPECT_FALSE(ThetaPng == PlainPng);
}

struct TGreyCase {
    bool Cosine;
    int Steps;
    int Degrees;
};

void PrintTo(const TGreyCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << "Steps" << Case.Steps << "At" << Case.Degrees;
}

class ThetaGreyTest : public ::testing::TestWithParam<TGreyCase> {};

// Printed in grey, the highlight's segment (PH, PH upright, the segment on
// the unrolled side) is told from the lesson's red ones by its shape, where
// their grey is alike: across its middle it is a double line five pixels
// wide, dark at both edges about a light core, where across the same place
// the lesson's lines are each a pixel or two wide.
TEST_P(ThetaGreyTest, TheHighlightIsADoubleLineInGrey)
{
    const TGreyCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const auto Grey = [&](const char* Name, std::optional<double> Theta) {
        return WrittenPng(Folder, Name, Case.Cosine, Case.Steps, true, 1, Theta)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const double Angle = Radians(Case.Degrees);
    const QImage Plain = Grey("plain.png", std::nullopt);
    const QImage Theta = Grey("theta.png", Angle);
    const auto Highlight = HighlightAt(TExportOptions::kDesignSize, 1, Case.Cosine, Case.Steps, Angle);
    // The segment the step stands at: face on in step 2, seen obliquely
    // (upright on the screen) after it.
    const TThetaHighlight::TFigure& Face = Highlight->Figures()[0];
    const TThetaHighlight::TFigure& Oblique = Highlight->Figures()[1];
    const auto [A, B] = Case.Steps == 2   ? std::pair{Face.H, Face.P}
                        : Case.Steps == 3 ? std::pair{Oblique.P, Oblique.Top}
                                          : std::pair{Oblique.Foot, Oblique.UnrolledTop};
    const bool Upright = std::abs(B.Y - A.Y) > std::abs(B.X - A.X);
    ASSERT_GT(std::max(std::abs(B.Y - A.Y), std::abs(B.X - A.X)), 20);
    const TPoint Middle{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
    const auto Across = [&](const QImage& Image, int By) {
        return qGray(Image.pixel(Middle.X + (Upright ? By : 0), Middle.Y + (Upright ? 0 : By)));
    };
    constexpr int kDark = 128;
    constexpr int kLight = 160;
    constexpr int kPaper = 245;
    for (const int By : {-2, 2})
        EXPECT_LT(Across(Theta, By), kDark) << "its edge at " << By;
    for (const int By : {-1, 0, 1}) {
        EXPECT_GT(Across(Theta, By), kLight) << "its core at " << By;
        EXPECT_LT(Across(Theta, By), kPaper) << "its core at " << By;
    }
    // The lesson's lines across the same place, each a narrow run.
    int Run = 0;
    int Lines = 0;
    for (int By = -12; By <= 12; ++By) {
        const bool Inked = Across(Plain, By) < kPaper;
        Lines += Inked && Run == 0;
        Run = Inked ? Run + 1 : 0;
        EXPECT_LE(Run, 2) << "the lesson's line at " << By;
    }
    EXPECT_GT(Lines, 0);
}

INSTANTIATE_TEST_SUITE_P(Segments, ThetaGreyTest,
                         ::testing::Values(TGreyCase{false, 2, 150}, TGreyCase{true, 2, 150},
                                           TGreyCase{false, 3, 120}, TGreyCase{true, 4, 120}),
                         ::testing::PrintToStringParamName());

// Each page of the worksheet has the highlight over its picture as that
// step leaves it, labelled as the window labels it with θ set by hand: in
// steps 2 and 3 the step's own P, H and angle give way to the highlight's.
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
    TStepEnds Steps;
    Recorder.AddSink(&PlainPages);
    Recorder.AddSink(&Pages);
    Recorder.AddSink(&Steps);
    Recorder.Run(4);
    const int Zoom = TWorksheet::PictureZoom(kSize);
    const TTeachingLayer::TTexts Texts = TWorksheetPages::WorksheetTexts(Recorder.StepTexts());
    ASSERT_EQ(Steps.Ends.size(), 4u);
    for (int Step = 1; Step <= 4; ++Step) {
        SCOPED_TRACE("step " + std::to_string(Step));
        const auto& [Moment, Picture] = Steps.Ends[static_cast<std::size_t>(Step - 1)];
        std::vector<TTeachingLayer::TNamedLabel> Named;
        const QImage Labelled = LabelledAt(Picture, Moment, Zoom, kCosine, Texts, Theta, &Named);
        EXPECT_EQ(NamesOf(Named), "OO");
        EXPECT_TRUE(LabelledAt(Picture, Moment, Zoom, kCosine, Texts, std::nullopt) ==
                    ImageOver(Plain.StepPicture(Step - 1)));
        ExpectHighlightOver(Labelled, ImageOver(Highlighted.StepPicture(Step - 1)),
                            *HighlightAt(kSize, Zoom, kCosine, Step, Theta));
    }
}

} // namespace
