// The labels while θ is set by hand: they keep clear of the highlight's
// lines, dots and readout, each still by its point or joined to it by a
// leader that shows, at every stage, for both curves, at both sizes; in the
// window and the page whichever of the two overlays the lesson tells first.

#include <cmath>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "HighlightOverlay.h"
#include "LabelTexts.h"
#include "LabelsOverlay.h"
#include "LessonFixture.h"
#include "StageFixture.h"
#include "TeachingLayer.h"
#include "ThetaHighlight.h"

namespace {

double Radians(double Degrees) { return Degrees * kTwoPi / 360; }

bool Opaque(TPixel P) { return (P >> 24) != 0; }

// The multiples of 30° and 45°, which the class sets most, and a few others,
// of every turn.
std::vector<int> Degrees()
{
    std::vector<int> All;
    for (int D = 0; D <= 360; ++D)
        if (D % 30 == 0 || D % 45 == 0)
            All.push_back(D);
    for (const int D : {1, 17, 100, 164, 203, 291, 333, 359})
        All.push_back(D);
    // Past a whole turn and below zero, the curve continued after step 4.
    for (const int D : {-720, -390, -30, 390, 540, 720})
        All.push_back(D);
    return All;
}

using ClearOfHighlightTest = LessonStagesTest;

// Where Labels' letters or halo (a label's opaque pixels, the ticks and the
// leaders' dots aside) meet an opaque pixel of Highlight, and where a named label stands
// neither by its point nor joined to it by a leader half of whose dots show
// (on the blank picture, clear of the highlight); empty when none does.
std::string Faults(const TTeachingLayer& Labels, const TBitmap& Highlight, const TBitmap& Picture)
{
    std::ostringstream Out;
    const TBitmap& Layer = Labels.Layer();
    for (const TRect& Mark : Labels.Marks()) {
        // The ticks and leaders' dots, one pixel thick, are no labels.
        if (Mark.Width() == 1 || Mark.Height() == 1)
            continue;
        int Met = 0;
        for (int Y = Mark.Top; Y < Mark.Bottom; ++Y)
            for (int X = Mark.Left; X < Mark.Right; ++X)
                Met += Opaque(Layer.Pixel(X, Y)) && Opaque(Highlight.Pixel(X, Y));
        if (Met)
            Out << "a label at " << Mark.Left << "," << Mark.Top << " " << Mark.Width() << "x"
                << Mark.Height() << " meets " << Met << " of the highlight's pixels; ";
    }
    for (const TTeachingLayer::TNamedLabel& Label : Labels.NamedLabels()) {
        const TRect& L = Label.Label;
        const int Dx = std::clamp(Label.Point.X, L.Left, L.Right - 1) - Label.Point.X;
        const int Dy = std::clamp(Label.Point.Y, L.Top, L.Bottom - 1) - Label.Point.Y;
        if (Dx * Dx + Dy * Dy <= L.Height() * L.Height())
            continue;
        std::size_t Shown = 0;
        for (const TRect& Dot : Label.Leader)
            Shown += Picture.Pixel(Dot.Left, Dot.Top) == 0xFFFFFFFFu &&
                     !Opaque(Highlight.Pixel(Dot.Left, Dot.Top));
        if (Label.Leader.empty() || 2 * Shown < Label.Leader.size())
            Out << Label.Name << " at " << L.Left << "," << L.Top << " stands away from its point "
                << Label.Point.X << "," << Label.Point.Y << " with " << Shown << " of " << Label.Leader.size()
                << " leader dots showing; ";
    }
    return Out.str();
}

std::string NamesOf(const TTeachingLayer& Labels)
{
    std::string Names;
    for (const TTeachingLayer::TNamedLabel& Label : Labels.NamedLabels())
        Names += std::string(1, Label.Name) + std::to_string(Label.View);
    return Names;
}

class ClearOfHighlightSizeTest : public ClearOfHighlightTest,
                                 public ::testing::WithParamInterface<TSizeCase> {};

// After each step, at every angle: no label's letters or halo stand on the
// highlight; each label the angle leaves (O, the ticks and levels of the
// unrolled curve) is still shown, by its point or with a leader that shows.
TEST_P(ClearOfHighlightSizeTest, LabelsKeepClearOfTheHighlight)
{
    const auto [Cosine, Large] = GetParam();
    const auto Views = Lesson.Projections();
    int Checked = 0;
    for (int Stage = 1; Stage <= 4; ++Stage) {
        const TStage& Drawn = After(Cosine, Stage);
        const TSize Size = Drawn.Picture.Size();
        TTeachingLayer Labels(Size, Views, 1, Cosine, false, LabelTexts(Cosine), Large);
        TThetaHighlight Highlight(Size, Views, 1, false, Large);
        for (const int D : Degrees()) {
            SCOPED_TRACE("step " + std::to_string(Stage) + ", θ = " + std::to_string(D) + "°");
            TLessonMoment Moment = Drawn.Moment;
            Moment.Stage = Stage;
            Moment.HandTheta = Radians(D);
            // Unaware of the highlight, the labels the angle leaves.
            TTeachingLayer Unaware(Size, Views, 1, Cosine, false, LabelTexts(Cosine), Large);
            static_cast<void>(Unaware.Show(Moment, Drawn.Picture));
            static_cast<void>(Highlight.Show(Stage, Moment.Curve, Moment.HandTheta));
            static_cast<void>(Labels.Show(Moment, Drawn.Picture, &Highlight.Layer()));
            EXPECT_EQ(Faults(Labels, Highlight.Layer(), Drawn.Picture), "");
            EXPECT_EQ(NamesOf(Labels), NamesOf(Unaware));
            // As a layer made for this angle alone places them.
            TTeachingLayer Fresh(Size, Views, 1, Cosine, false, LabelTexts(Cosine), Large);
            static_cast<void>(Fresh.Show(Moment, Drawn.Picture, &Highlight.Layer()));
            EXPECT_TRUE(Fresh.Layer() == Labels.Layer());
            ++Checked;
        }
    }
    EXPECT_EQ(Checked, 4 * static_cast<int>(Degrees().size()));
}

INSTANTIATE_TEST_SUITE_P(CurvesAndSizes, ClearOfHighlightSizeTest, EverySizeCase(), SizeCaseName);

// In the window and the page, whichever overlay the lesson tells first of
// an angle, and with "Large" told to the labels before the highlight (as
// the window's check box does), the labels keep clear of the highlight
// shown; taking the angle away brings them back as they were.
TEST_F(ClearOfHighlightTest, TheOverlaysAgreeInEitherOrder)
{
    for (const bool LabelsFirst : {true, false}) {
        SCOPED_TRACE(LabelsFirst ? "labels first" : "highlight first");
        TLabelsOverlay Labels(Image);
        THighlightOverlay Highlight(Image);
        Labels.SetHighlight(&Highlight);
        Lesson.AttachOverlay(LabelsFirst ? static_cast<TLessonOverlay&>(Labels) : Highlight);
        Lesson.AttachOverlay(LabelsFirst ? static_cast<TLessonOverlay&>(Highlight) : Labels);
        Choose(0);
        for (int Step = 1; Step <= 4; ++Step)
            Press(Step);
        ASSERT_NE(Labels.Layer(), nullptr);
        const TBitmap Before = Labels.Layer()->Layer();
        for (const bool Large : {false, true, false}) {
            // "Large" while the angle is shown, the labels told first.
            Lesson.SetHandTheta(Radians(270));
            Labels.SetLarge(Large);
            Highlight.SetLarge(Large);
            for (const int D : {270, 90, 180, 360}) {
                SCOPED_TRACE(std::to_string(D) + "°" + (Large ? " large" : ""));
                Lesson.SetHandTheta(Radians(D));
                ASSERT_NE(Highlight.Highlight(), nullptr);
                ASSERT_NE(Labels.Layer(), nullptr);
                EXPECT_EQ(Faults(*Labels.Layer(), Highlight.Highlight()->Layer(), Picture()), "");
            }
            Lesson.SetHandTheta(std::nullopt);
        }
        Labels.SetLarge(false);
        EXPECT_TRUE(Labels.Layer()->Layer() == Before);
        Lesson.DetachOverlay(Labels);
        Lesson.DetachOverlay(Highlight);
    }
}

} // namespace
