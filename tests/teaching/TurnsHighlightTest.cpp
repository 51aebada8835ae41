// The highlight of an angle past one turn or below zero: P, H and the
// segments stand where θ lands on the circle, the angle at O winds as θ
// does, and after step 4 the curve continued beside the lesson's period
// puts θ's foot and top where the formula does, the stretch from 0 to θ as
// long as the arc.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "LessonFixture.h"
#include "Texts.h"
#include "ThetaHighlight.h"
#include "Views.h"

namespace {

double Radians(double Degrees) { return Degrees * kTwoPi / 360; }

const std::array<TProjection, 2> kViews = LessonProjections(kPictureDesignSize);

TThetaHighlight::TFigure FigureAt(int Stage, bool Cosine, double Degrees, std::size_t View)
{
    TThetaHighlight Highlight(kPictureDesignSize, kViews, 1, false);
    Highlight.Show(Stage, TCurveChoice::Of(Cosine), Radians(Degrees));
    EXPECT_TRUE(Highlight.Shown());
    return Highlight.Figures()[View];
}

// θ and θ ± 360° put P, H, the upright PH and the segment on the lesson's
// unrolled side at the same pixels, at every stage, in both views.
TEST(TurnsHighlight, ThetaAndAWholeTurnAwayStandAtTheSamePlace)
{
    for (const bool Cosine : {false, true})
        for (int Stage = 1; Stage <= 4; ++Stage)
            for (int Degrees = -360; Degrees <= 360; Degrees += 15)
                for (const int Away : {-360, 360}) {
                    if (std::abs(Degrees + Away) > 720)
                        continue;
                    for (std::size_t View = 0; View < 2; ++View) {
                        const auto A = FigureAt(Stage, Cosine, Degrees, View);
                        const auto B = FigureAt(Stage, Cosine, Degrees + Away, View);
                        SCOPED_TRACE(::testing::Message()
                                     << (Cosine ? "cos " : "sin ") << "stage " << Stage << " " << Degrees
                                     << "° and " << Degrees + Away << "°, view " << View);
                        EXPECT_TRUE(A.O == B.O);
                        EXPECT_TRUE(A.P == B.P);
                        if (Stage >= 2)
                            EXPECT_TRUE(A.H == B.H);
                        if (Stage >= 3)
                            EXPECT_TRUE(A.Top == B.Top);
                        // A whole turn lands on the period's end, 0 on its start:
                        // there the two feet of the unrolled side differ.
                        if (Stage >= 4 && Degrees % 360 != 0) {
                            EXPECT_TRUE(A.Foot == B.Foot);
                            EXPECT_TRUE(A.UnrolledTop == B.UnrolledTop);
                        }
                    }
                }
}

// How far the angle's line winds about O, in degrees, counter-clockwise as
// the picture's y axis points down.
double Winding(const std::vector<TPoint>& Line, TPoint O)
{
    double Total = 0;
    for (std::size_t I = 1; I < Line.size(); ++I) {
        const double A = std::atan2(-(Line[I - 1].Y - O.Y), Line[I - 1].X - O.X);
        const double B = std::atan2(-(Line[I].Y - O.Y), Line[I].X - O.X);
        Total += std::remainder(B - A, kTwoPi);
    }
    return Total * 360 / kTwoPi;
}

// The angle at O, seen face on, winds round O as far as θ and the way θ
// turns; past the first turn it winds in, inside the first turn's arc.
TEST(TurnsHighlight, TheAngleAtOIsASpiralOfThetasTurns)
{
    for (const int Degrees : {-720, -390, -360, -30, 30, 300, 390, 700, 720}) {
        const auto F = FigureAt(1, false, Degrees, 0);
        EXPECT_NEAR(Winding(F.AngleArc, F.O), Degrees, 2) << Degrees << "°";
        const auto Far = [&F](std::size_t I) {
            return std::hypot(F.AngleArc[I].X - F.O.X, F.AngleArc[I].Y - F.O.Y);
        };
        // Half a turn past the first and more: it ends well inside where it
        // began, clear of the first turn's arc.
        if (std::abs(Degrees) >= 540)
            EXPECT_LT(Far(F.AngleArc.size() - 1), Far(0) - 5) << Degrees << "°";
    }
    // Within the first turn the angle is the arc it always was.
    const auto Once = FigureAt(1, false, 300, 0);
    for (std::size_t I = 0; I < Once.AngleArc.size(); ++I)
        EXPECT_NEAR(std::hypot(Once.AngleArc[I].X - Once.O.X, Once.AngleArc[I].Y - Once.O.Y),
                    std::hypot(Once.AngleArc[0].X - Once.O.X, Once.AngleArc[0].Y - Once.O.Y), 1.5);
}

// The picture after step 4, for the sine and the cosine, run once.
class ContinuedCurveTest : public LessonTest, public ::testing::WithParamInterface<bool> {
protected:
    const TBitmap& AfterStepFour()
    {
        static std::array<std::optional<TBitmap>, 2> Kept;
        std::optional<TBitmap>& Picture = Kept[GetParam() ? 1 : 0];
        if (!Picture) {
            Choose(GetParam() ? 1 : 0);
            for (int Step = 1; Step <= 4; ++Step)
                Press(Step);
            Picture = this->Picture();
        }
        return *Picture;
    }
};

bool Inked(const TBitmap& Layer, TPoint At)
{
    for (int Dy = -1; Dy <= 1; ++Dy)
        for (int Dx = -1; Dx <= 1; ++Dx) {
            const TPixel P = Layer.Pixel(At.X + Dx, At.Y + Dy);
            if (P == TThetaHighlight::kInk || P == TThetaHighlight::kCore)
                return true;
        }
    return false;
}

// The continued curve stands where the lesson draws nothing; its points lie
// within a pixel of the curve of the formula at its scale; θ's foot and top
// stand where the formula puts them and are drawn; the stretch from 0 to θ
// is as long as the arc, all its turns counted.
TEST_P(ContinuedCurveTest, PutsThetaWhereTheFormulaDoesAtEveryTurn)
{
    const bool Cosine = GetParam();
    const TCurveChoice Curve = TCurveChoice::Of(Cosine);
    const TBitmap& Lesson = AfterStepFour();
    for (const bool Large : {false, true})
        for (const int Degrees : {-720, -400, -390, -30, 0, 30, 200, 390, 540, 700, 720}) {
            SCOPED_TRACE(::testing::Message() << Degrees << "°" << (Large ? ", large" : ""));
            const double Theta = Radians(Degrees);
            TThetaHighlight Highlight(kPictureDesignSize, kViews, 1, false, Large);
            Highlight.Show(4, Curve, Theta);
            // The readout, at either size, stands where the lesson draws nothing.
            const TRect Readout = Highlight.ReadoutArea();
            for (int Y = Readout.Top; Y < Readout.Bottom; ++Y)
                for (int X = Readout.Left; X < Readout.Right; ++X)
                    ASSERT_EQ(Lesson.Pixel(X, Y), 0xFFFFFFFFu)
                        << "the readout covers the lesson at " << X << "," << Y;
            // At either size of the readout there is room for the sine's;
            // beside the large readout the cosine's would take the place of
            // the curve's equation, or be too narrow to read.
            if (Large && Cosine) {
                EXPECT_FALSE(Highlight.Continued());
                continue;
            }
            ASSERT_TRUE(Highlight.Continued());
            const TThetaHighlight::TContinued& C = *Highlight.Continued();
            // In the picture's free area, clear of the readout.
            EXPECT_EQ(C.Area.Intersected(Lesson.Rect()), C.Area);
            EXPECT_TRUE(C.Area.Intersected(Highlight.ReadoutArea()).IsEmpty());
            for (int Y = C.Area.Top; Y < C.Area.Bottom; ++Y)
                for (int X = C.Area.Left; X < C.Area.Right; ++X)
                    ASSERT_EQ(Lesson.Pixel(X, Y), 0xFFFFFFFFu) << "the lesson draws at " << X << "," << Y;
            // Its texts and marks keep inside it: nothing just above or below.
            for (const int Y : {C.Area.Top - 4, C.Area.Top - 1, C.Area.Bottom, C.Area.Bottom + 3})
                for (int X = C.Area.Left; X < C.Area.Right; ++X)
                    ASSERT_EQ(Highlight.Layer().Pixel(X, Y) >> 24, 0u)
                        << "outside the box at " << X << "," << Y;
            // Two turns each way, and one period of the lesson many pixels wide.
            const TThetaHighlight::TContinuedPoint From = Highlight.ContinuedAt(-2 * kTwoPi, 0);
            const TThetaHighlight::TContinuedPoint To = Highlight.ContinuedAt(2 * kTwoPi, 0);
            EXPECT_GE(From.X, C.Area.Left);
            EXPECT_LE(To.X, C.Area.Right);
            EXPECT_GT(C.PixelsPerRadian * kTwoPi, 60);
            // The curve: each point within a pixel of the formula's curve.
            for (const TPoint P : C.Curve) {
                double Nearest = 1e9;
                for (double T = -2 * kTwoPi; T <= 2 * kTwoPi; T += 0.002) {
                    const auto Q = Highlight.ContinuedAt(T, CurveHeight(Curve, T));
                    Nearest = std::min(Nearest, std::hypot(P.X - Q.X, P.Y - Q.Y));
                }
                ASSERT_LE(Nearest, 1.0) << P.X << "," << P.Y;
            }
            // θ's foot on the axis and top on the curve, at θ itself.
            const double FootX = C.ZeroX + Theta * C.PixelsPerRadian;
            EXPECT_LE(std::hypot(C.Foot.X - FootX, C.Foot.Y - C.AxisY), 1.0);
            const double TopY = C.AxisY - CurveHeight(Curve, Theta) * C.PixelsPerUnit;
            EXPECT_LE(std::hypot(C.Top.X - FootX, C.Top.Y - TopY), 1.0);
            EXPECT_TRUE(Inked(Highlight.Layer(), C.Foot));
            EXPECT_TRUE(Inked(Highlight.Layer(), C.Top));
            // The stretch from 0 to θ: the arc's length, |θ|, at the curve's scale.
            ASSERT_EQ(C.Stretch.size(), 2u);
            const double Stretch = std::abs(C.Stretch[1].X - C.Stretch[0].X) / C.PixelsPerRadian;
            // Within 2 %, or the pixel its ends are rounded to.
            EXPECT_NEAR(Stretch, std::abs(Theta), std::max(0.02 * std::abs(Theta), 1 / C.PixelsPerRadian));
            EXPECT_TRUE(Inked(Highlight.Layer(), {(C.Stretch[0].X + C.Stretch[1].X) / 2, C.Stretch[0].Y}));
        }
}

// Beside the large readout too the continued curve is shown at every θ of
// the two turns each way, in either unit and language: in the picture, where
// the lesson draws nothing, clear of the readout, θ's foot inside it.
TEST_P(ContinuedCurveTest, BesideTheLargeReadoutItIsShownAtEveryTheta)
{
    if (GetParam())
        GTEST_SKIP() << "no room for the cosine's beside the large readout";
    const TBitmap& Lesson = AfterStepFour();
    const std::string Was(Language());
    for (const char* Code : {"ja", "en"})
        for (const bool InRadians : {false, true}) {
            SetLanguage(Code);
            TThetaHighlight Highlight(kPictureDesignSize, kViews, 1, InRadians, true);
            TRect Checked;
            for (int Degrees = -720; Degrees <= 720; Degrees += 5) {
                SCOPED_TRACE(::testing::Message()
                             << Code << (InRadians ? " rad " : " deg ") << Degrees << "°");
                Highlight.Show(4, TCurveChoice::Of(GetParam()), Radians(Degrees));
                ASSERT_TRUE(Highlight.Continued());
                const TThetaHighlight::TContinued& C = *Highlight.Continued();
                EXPECT_EQ(C.Area.Intersected(Lesson.Rect()), C.Area);
                EXPECT_TRUE(C.Area.Intersected(Highlight.ReadoutArea()).IsEmpty());
                EXPECT_GE(C.Foot.X, C.Area.Left);
                EXPECT_LT(C.Foot.X, C.Area.Right);
                if (C.Area == Checked)
                    continue;
                Checked = C.Area;
                for (int Y = C.Area.Top; Y < C.Area.Bottom; ++Y)
                    for (int X = C.Area.Left; X < C.Area.Right; ++X)
                        ASSERT_EQ(Lesson.Pixel(X, Y), 0xFFFFFFFFu) << "the lesson draws at " << X << "," << Y;
            }
        }
    SetLanguage(Was);
}

INSTANTIATE_TEST_SUITE_P(SineAndCosine, ContinuedCurveTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Cos" : "Sin");
                         });

// Before the side is peeled there is no continued curve.
TEST(TurnsHighlight, NoContinuedCurveBeforeStepFour)
{
    for (int Stage = 1; Stage <= 3; ++Stage) {
        TThetaHighlight Highlight(kPictureDesignSize, kViews, 1, false);
        Highlight.Show(Stage, TCurveChoice::Of(false), Radians(390));
        EXPECT_FALSE(Highlight.Continued()) << Stage;
    }
}

} // namespace

namespace {

// Moved from θ to θ, in either unit and for either curve, the highlight's
// layer is the one a fresh highlight draws at the last θ: what the last θ
// left, on the continued curve too, is gone.
TEST(TurnsHighlight, MovedItShowsWhatAFreshOneShows)
{
    for (const bool Cosine : {false, true})
        for (const bool InRadians : {false, true}) {
            TThetaHighlight Moved(kPictureDesignSize, kViews, 1, InRadians);
            for (const int Degrees : {30, 390, -400, 720, 10, -720, 200}) {
                SCOPED_TRACE(::testing::Message() << (Cosine ? "cos " : "sin ")
                                                  << (InRadians ? "rad " : "deg ") << Degrees << "°");
                Moved.Show(4, TCurveChoice::Of(Cosine), Radians(Degrees));
                TThetaHighlight Fresh(kPictureDesignSize, kViews, 1, InRadians);
                Fresh.Show(4, TCurveChoice::Of(Cosine), Radians(Degrees));
                EXPECT_TRUE(Moved.Layer() == Fresh.Layer());
            }
            // The unit changed on the way: the continued curve's turns are
            // named in it.
            Moved.SetAngleInRadians(!InRadians);
            Moved.Show(4, TCurveChoice::Of(Cosine), Radians(390));
            TThetaHighlight Fresh(kPictureDesignSize, kViews, 1, !InRadians);
            Fresh.Show(4, TCurveChoice::Of(Cosine), Radians(390));
            EXPECT_TRUE(Moved.Layer() == Fresh.Layer());
        }
}

} // namespace
