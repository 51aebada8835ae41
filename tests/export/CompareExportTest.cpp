// --both and --level: the other curve and the level line over the exported
// picture, every other pixel as it is without them, the labels clear of
// them.

#include <algorithm>
#include <optional>
#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BitmapImage.h"
#include "ExportSupport.h"
#include "LessonRecorder.h"
#include "TeachingLayer.h"
#include "ThetaHighlight.h"
#include "Views.h"

namespace {

constexpr double kRepaintMs = 1.0;

struct TCompareCase {
    const char* Name;
    bool Cosine;
    int Steps;
    bool Labels;
    int Zoom;
    TCompareChoice Compare;
    std::optional<double> Theta;
};

void PrintTo(const TCompareCase& Case, std::ostream* Out) { *Out << Case.Name; }

QImage WrittenPng(const QTemporaryDir& Folder, const char* Name, const TCompareCase& Case, bool Beside)
{
    TExportOptions Options;
    Options.Cosine = Case.Cosine;
    Options.Steps = Case.Steps;
    Options.Labels = Case.Labels;
    Options.Zoom = Case.Zoom;
    if (Beside) {
        Options.Theta = Case.Theta;
        Options.Compare = Case.Compare;
    }
    Options.PngPath = Folder.filePath(Name).toStdString();
    ExportHere(Options);
    return ReadPicture(Folder.filePath(Name));
}

// The lesson's last picture and its moment.
struct TLastEnd : TFrameSink {
    TLessonMoment Moment;
    TBitmap Picture;
    void FrameShown(const TBitmap& Shown, const TTimelineFrame& Frame, const std::vector<TRect>&) override
    {
        if (Frame.Moment.Finished) {
            Moment = Frame.Moment;
            Picture = Shown;
        }
    }
};

class CompareExportTest : public ::testing::TestWithParam<TCompareCase> {};

// Unlabelled, only the highlight's pixels differ from the PNG written
// without the options, and every one of them is there; labelled, no label's
// pixel lies under one of its own.
TEST_P(CompareExportTest, AddsOnlyWhatIsShownBesideTheLesson)
{
    const TCompareCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QImage Plain = WrittenPng(Folder, "plain.png", Case, false);
    const QImage Beside = WrittenPng(Folder, "beside.png", Case, true);
    const TSize Size{TExportOptions::kDesignSize.width(), TExportOptions::kDesignSize.height()};
    TThetaHighlight Highlight(Size, LessonProjections(Size), Case.Zoom, false);
    static_cast<void>(Highlight.Show(Case.Steps, TCurveChoice::Of(Case.Cosine), Case.Theta, Case.Compare));
    ASSERT_TRUE(Highlight.Shown());
    const TBitmap& Layer = Highlight.Layer();
    ASSERT_EQ(Beside.size(), Plain.size());
    ASSERT_EQ(Beside.width(), Layer.Width());
    int Other = 0;
    int Level = 0;
    for (int Y = 0; Y < Beside.height(); ++Y)
        for (int X = 0; X < Beside.width(); ++X) {
            const TPixel Mark = Layer.Pixel(X, Y);
            if (Mark >> 24) {
                ASSERT_EQ(Beside.pixel(X, Y), Mark) << X << "," << Y;
            } else if (!Case.Labels) {
                ASSERT_EQ(Beside.pixel(X, Y), Plain.pixel(X, Y)) << X << "," << Y;
            }
            Other += Mark == TThetaHighlight::kOtherInk;
            Level += Mark == TThetaHighlight::kLevelInk;
        }
    EXPECT_EQ(Other > 500, Case.Compare.Both);
    EXPECT_EQ(Level > 500, Case.Compare.Level.has_value());
    if (!Case.Labels)
        return;
    // The labels as the picture shows them with these marks over it.
    TLessonRecorder Recorder(Case.Cosine, TExportOptions::kDesignSize, kRepaintMs);
    TLastEnd Last;
    Recorder.AddSink(&Last);
    Recorder.Run(Case.Steps);
    TTeachingLayer Labels(Size, LessonProjections(Size), Case.Zoom, Case.Cosine, false, Recorder.StepTexts());
    TLessonMoment Moment = Last.Moment;
    Moment.HandTheta = Case.Theta;
    Moment.Compare = Case.Compare;
    static_cast<void>(Labels.Show(Moment, Last.Picture, &Layer));
    int Under = 0;
    // The ticks and the leaders' dots, one pixel thick, are no labels.
    for (const TRect& Mark : Labels.Marks())
        for (int Y = Mark.Top; Y < Mark.Bottom; ++Y)
            for (int X = Mark.Left; X < Mark.Right; ++X)
                Under += Mark.Width() > Case.Zoom && Mark.Height() > Case.Zoom &&
                         (Labels.Layer().Pixel(X, Y) >> 24) && (Layer.Pixel(X, Y) >> 24);
    EXPECT_EQ(Under, 0) << "labels' pixels under what is shown beside the lesson";
    // None of the lesson's named labels gives way: they move, they stay.
    TTeachingLayer Alone(Size, LessonProjections(Size), Case.Zoom, Case.Cosine, false, Recorder.StepTexts());
    TLessonMoment Unshown = Last.Moment;
    Unshown.HandTheta = Case.Theta;
    static_cast<void>(Alone.Show(Unshown, Last.Picture, nullptr));
    const auto Names = [](const std::vector<TTeachingLayer::TNamedLabel>& Labels) {
        std::string Text;
        for (const auto& Label : Labels)
            Text += Label.Name;
        std::sort(Text.begin(), Text.end());
        return Text;
    };
    EXPECT_EQ(Names(Labels.NamedLabels()), Names(Alone.NamedLabels()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareExportTest,
    ::testing::Values(
        TCompareCase{"SinBoth", false, 4, false, 1, {.Both = true}, std::nullopt},
        TCompareCase{"CosBothAndLevelLabelled", true, 4, true, 1, {.Both = true, .Level = 0.5}, std::nullopt},
        TCompareCase{
            "SinLevelLabelledZoom2", false, 4, true, 2, {.Level = -std::numbers::sqrt3 / 2}, std::nullopt},
        TCompareCase{"SinBothAtTheta", false, 4, false, 1, {.Both = true}, kTwoPi / 12},
        TCompareCase{"CosLevelAfterStep1", true, 1, true, 1, {.Level = 0.3}, std::nullopt},
        TCompareCase{"SinLevelAfterStep3", false, 3, false, 1, {.Level = 0}, std::nullopt}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
