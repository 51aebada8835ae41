// The highlight of an angle past one turn or below zero: P, H and the
// segments stand where θ lands on the circle, the angle at O winds as θ
// does, and after step 4 the curve continued beside the lesson's period
// puts θ's foot and top where the formula does, the stretch from 0 to θ as
// long as the arc.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "LabelTexts.h"
#include "LessonFixture.h"
#include "StageFixture.h"
#include "TeachingLayer.h"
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
            // At either size of the readout there is room for it.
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
            // Two turns each way, or three that hold the lesson's period and
            // θ, and one period of the lesson many pixels wide.
            const TThetaHighlight::TContinuedPoint From = Highlight.ContinuedAt(C.From, 0);
            const TThetaHighlight::TContinuedPoint To = Highlight.ContinuedAt(C.To, 0);
            EXPECT_GE(From.X, C.Area.Left);
            EXPECT_LE(To.X, C.Area.Right);
            EXPECT_GE(C.To - C.From, 3 * kTwoPi - 1e-9);
            EXPECT_LE(C.From, std::min(Theta, 0.0));
            EXPECT_GE(C.To, std::max(Theta, kTwoPi));
            EXPECT_GT(C.PixelsPerRadian * kTwoPi, 60);
            // The curve: each point within a pixel of the formula's curve.
            for (const TPoint P : C.Curve) {
                double Nearest = 1e9;
                for (double T = C.From; T <= C.To; T += 0.002) {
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

namespace {

// Counts the pixels the lesson drew (those not white) in any rectangle of
// its picture at once.
class TDrawnCount {
public:
    explicit TDrawnCount(const TBitmap& Picture)
        : FWidth(Picture.Width() + 1), FSums(static_cast<std::size_t>(FWidth) * (Picture.Height() + 1), 0)
    {
        for (int Y = 0; Y < Picture.Height(); ++Y)
            for (int X = 0; X < Picture.Width(); ++X)
                At(X + 1, Y + 1) =
                    At(X, Y + 1) + At(X + 1, Y) - At(X, Y) + (Picture.Pixel(X, Y) != 0xFFFFFFFFu);
    }
    int In(const TRect& Area) const
    {
        const TRect R = Area.Intersected({0, 0, FWidth - 1, static_cast<int>(FSums.size()) / FWidth - 1});
        if (R.IsEmpty())
            return 0;
        return Sum(R.Right, R.Bottom) - Sum(R.Left, R.Bottom) - Sum(R.Right, R.Top) + Sum(R.Left, R.Top);
    }

private:
    int& At(int X, int Y) { return FSums[static_cast<std::size_t>(Y) * FWidth + X]; }
    int Sum(int X, int Y) const { return FSums[static_cast<std::size_t>(Y) * FWidth + X]; }
    int FWidth;
    std::vector<int> FSums;
};

// Whether the readouts and the continued curve find room, over the
// lesson's picture after each step.
class RoomTest : public LessonStagesTest, public ::testing::WithParamInterface<TSizeCase> {
protected:
    const TStage& After(int Stage) { return LessonStagesTest::After(GetParam().Cosine, Stage); }

    // The texts of the labels shown with Highlight, their ticks and leaders'
    // dots (one pixel across) aside.
    std::vector<TRect> LabelTexts(const TStage& Drawn, int Stage, const TThetaHighlight& Highlight,
                                  std::optional<double> Theta, const TCompareChoice& Compare, bool InRadians)
    {
        const bool Cosine = GetParam().Cosine;
        TTeachingLayer Labels(Drawn.Picture.Size(), kViews, 1, Cosine, InRadians, ::LabelTexts(Cosine),
                              GetParam().Large);
        TLessonMoment Moment = Drawn.Moment;
        Moment.Stage = Stage;
        Moment.HandTheta = Theta;
        Moment.Compare = Compare;
        static_cast<void>(Labels.Show(Moment, Drawn.Picture, &Highlight.Layer()));
        std::vector<TRect> Texts;
        for (const TRect& Mark : Labels.Marks())
            if (Mark.Width() > 1 && Mark.Height() > 1)
                Texts.push_back(Mark);
        return Texts;
    }

    // What the class may choose beside the lesson: nothing, the other curve,
    // a level (exact ones and one between), both.
    static std::vector<TCompareChoice> Choices()
    {
        std::vector<TCompareChoice> All;
        for (const bool Both : {false, true})
            for (const double K :
                 {-2.0, -1.0, -std::sqrt(3.0) / 2, -0.5, 0.0, 0.3, 0.5, std::sqrt(2.0) / 2, 1.0})
                All.push_back(K < -1 ? TCompareChoice{.Both = Both, .Level = std::nullopt}
                                     : TCompareChoice{.Both = Both, .Level = K});
        return All;
    }
};

std::string Named(const TCompareChoice& Compare)
{
    std::ostringstream Out;
    Out << (Compare.Both ? "both curves" : "one curve");
    if (Compare.Level)
        Out << ", level " << *Compare.Level;
    return Out.str();
}

bool Meets(const std::vector<TRect>& Areas, const TRect& Area)
{
    return std::any_of(Areas.begin(), Areas.end(),
                       [&](const TRect& Other) { return !Other.Intersected(Area).IsEmpty(); });
}

// At every stage, in either unit and language, with whatever is chosen
// beside the lesson, at angles of every turn: θ's readout and the
// solutions' stand where the lesson has drawn nothing and the labels have
// written nothing.
TEST_P(RoomTest, TheReadoutsStandClearOfTheLessonsDrawing)
{
    const std::string Was(Language());
    std::vector<int> Angles;
    for (int D = -720; D <= 720; D += 30)
        Angles.push_back(D);
    for (const int D : {-695, -405, -30, 17, 135, 200, 390, 585, 700})
        Angles.push_back(D);
    // The circle seen face on.
    const TRect Circle{kViews[0].Project(CirclePoint(-1, 0)).X, 0, kPictureDesignSize.Width,
                       kPictureDesignSize.Height};
    for (int Stage = 1; Stage <= 4; ++Stage) {
        const TStage& Drawn = After(Stage);
        const TDrawnCount Lesson(Drawn.Picture);
        for (const char* Code : {"ja", "en"})
            for (const bool InRadians : {false, true}) {
                SetLanguage(Code);
                TThetaHighlight Highlight(Drawn.Picture.Size(), kViews, 1, InRadians, GetParam().Large);
                for (const TCompareChoice& Compare : Choices()) {
                    if (Compare.Both && Stage < 4)
                        continue;
                    for (const int D : Angles) {
                        SCOPED_TRACE(::testing::Message()
                                     << "stage " << Stage << ", " << Code << (InRadians ? " rad, " : " deg, ")
                                     << Named(Compare) << ", θ = " << D << "°");
                        const double Theta = Radians(D);
                        static_cast<void>(Highlight.Show(Stage, Drawn.Moment.Curve, Theta, Compare));
                        // The large readouts of θ and of the solutions beside
                        // both curves, or beside the cosine's trough, take
                        // more rows than the picture has left of the circle
                        // after step 4: there they stand whole left of it.
                        const bool Room = !(GetParam().Large && Stage == 4 && Compare.Level &&
                                            (Compare.Both || GetParam().Cosine));
                        for (const TRect& Area : {Highlight.ReadoutArea(), Highlight.LevelReadoutArea()}) {
                            EXPECT_LE(Area.Right, Circle.Left);
                            if (Room)
                                ASSERT_EQ(Lesson.In(Area), 0)
                                    << "a readout at " << Area.Left << "," << Area.Top << " " << Area.Width()
                                    << "x" << Area.Height();
                        }
                        if (!Room)
                            continue;
                        // The labels, which place themselves after, at a few.
                        if (D % 225 != 0 && D != 30)
                            continue;
                        const std::vector<TRect> Texts =
                            LabelTexts(Drawn, Stage, Highlight, Theta, Compare, InRadians);
                        EXPECT_FALSE(Meets(Texts, Highlight.ReadoutArea()));
                        EXPECT_FALSE(Meets(Texts, Highlight.LevelReadoutArea()));
                    }
                }
            }
    }
    SetLanguage(Was);
}

// After step 4, in every combination of the choices, at every θ 5° apart:
// the continued curve is shown, inside the picture, clear of both readouts,
// of the other curve's name and of the shift's mark, of every pixel the
// lesson drew and of the labels' texts, θ's foot inside it.
TEST_P(RoomTest, TheContinuedCurveIsShownInEveryCombination)
{
    const std::string Was(Language());
    const TStage& Drawn = After(4);
    const TDrawnCount Lesson(Drawn.Picture);
    const TRect Bounds = Drawn.Picture.Rect();
    for (const char* Code : {"ja", "en"})
        for (const bool InRadians : {false, true}) {
            SetLanguage(Code);
            TThetaHighlight Highlight(Drawn.Picture.Size(), kViews, 1, InRadians, GetParam().Large);
            for (const TCompareChoice& Compare : Choices())
                for (int D = -720; D <= 720; D += 5) {
                    SCOPED_TRACE(::testing::Message() << Code << (InRadians ? " rad, " : " deg, ")
                                                      << Named(Compare) << ", θ = " << D << "°");
                    const double Theta = Radians(D);
                    static_cast<void>(Highlight.Show(4, Drawn.Moment.Curve, Theta, Compare));
                    ASSERT_TRUE(Highlight.Continued());
                    const TThetaHighlight::TContinued& C = *Highlight.Continued();
                    EXPECT_EQ(C.Area.Intersected(Bounds), C.Area);
                    const std::vector<TRect> Others{Highlight.ReadoutArea(), Highlight.LevelReadoutArea(),
                                                    Highlight.OtherNameArea(), Highlight.ShiftMarkArea()};
                    ASSERT_FALSE(Meets(Others, C.Area));
                    ASSERT_EQ(Lesson.In(C.Area), 0);
                    EXPECT_GE(C.Foot.X, C.Area.Left);
                    EXPECT_LT(C.Foot.X, C.Area.Right);
                    if (D % 225 == 0)
                        EXPECT_FALSE(
                            Meets(LabelTexts(Drawn, 4, Highlight, Theta, Compare, InRadians), C.Area));
                }
        }
    SetLanguage(Was);
}

// After step 4 the other curve's name stands clear of every pixel the
// lesson drew (its axes' names among them), θ set or not, the level shown
// or not.
TEST_P(RoomTest, TheOtherCurvesNameStandsClearOfTheLessonsDrawing)
{
    const TStage& Drawn = After(4);
    const TDrawnCount Lesson(Drawn.Picture);
    TThetaHighlight Highlight(Drawn.Picture.Size(), kViews, 1, false, GetParam().Large);
    for (const TCompareChoice& Compare :
         {TCompareChoice{.Both = true}, TCompareChoice{.Both = true, .Level = 0.5}})
        for (const std::optional<double> Theta :
             {std::optional<double>{}, std::optional<double>{Radians(30)},
              std::optional<double>{Radians(405)}, std::optional<double>{Radians(-200)}}) {
            SCOPED_TRACE(::testing::Message() << Named(Compare) << ", θ " << (Theta ? *Theta : -99.0));
            static_cast<void>(Highlight.Show(4, Drawn.Moment.Curve, Theta, Compare));
            const TRect Name = Highlight.OtherNameArea();
            ASSERT_FALSE(Name.IsEmpty());
            EXPECT_EQ(Lesson.In(Name), 0) << "the name at " << Name.Left << "," << Name.Top << " "
                                          << Name.Width() << "x" << Name.Height();
        }
}

INSTANTIATE_TEST_SUITE_P(CurvesAndSizes, RoomTest, EverySizeCase(), SizeCaseName);

} // namespace
