// What is shown beside the lesson, over the real lesson run headless: the
// other curve where the other lesson draws it, the shift of π/2 between the
// crests, and the level line's crossings with the circle and with the curve
// at the angles where the curve takes the level.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "HighlightOverlay.h"
#include "LessonFixture.h"
#include "Solve.h"
#include "ThetaHighlight.h"

namespace {

constexpr TPixel kRed = 0xFFFF0000u;
constexpr TPixel kBlue = 0xFF0000FFu;

// Whether Picture holds a pixel of one of Colours within one pixel of At.
bool Near(const TBitmap& Picture, TPoint At, std::initializer_list<TPixel> Colours)
{
    for (int Dy = -1; Dy <= 1; ++Dy)
        for (int Dx = -1; Dx <= 1; ++Dx)
            if (Picture.Rect().Contains(At.X + Dx, At.Y + Dy) &&
                std::find(Colours.begin(), Colours.end(), Picture.Pixel(At.X + Dx, At.Y + Dy)) !=
                    Colours.end())
                return true;
    return false;
}

// The lesson's picture after step 4, for the sine and the cosine, each run
// once for all the tests that look at it.
class CompareLessonTest : public LessonTest {
protected:
    const TBitmap& Finished(bool Cosine)
    {
        std::optional<TBitmap>& Kept = Pictures()[Cosine ? 1 : 0];
        if (!Kept) {
            Choose(Cosine ? 1 : 0);
            for (int Step = 1; Step <= 4; ++Step)
                Press(Step);
            Kept = Picture();
        }
        return *Kept;
    }

private:
    static std::array<std::optional<TBitmap>, 2>& Pictures()
    {
        static std::array<std::optional<TBitmap>, 2> Kept;
        return Kept;
    }
};

class BothCurvesTest : public CompareLessonTest, public ::testing::WithParamInterface<bool> {};

// The other curve's tops stand, at every lesson point and in both views,
// where the formula puts them and within a pixel of the segments the other
// lesson itself draws there; its dashes pass through every one of them in a
// colour of its own.
TEST_P(BothCurvesTest, TheOtherCurveStandsWhereTheOtherLessonDrawsIt)
{
    const bool Cosine = GetParam();
    const TBitmap& Other = Finished(!Cosine);
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(Other.Size(), Views, 1, false);
    ASSERT_FALSE(Highlight.Show(4, TCurveChoice::Of(Cosine), std::nullopt, {.Both = true}).empty());
    const TCurveChoice OtherCurve = TCurveChoice::Of(!Cosine);
    for (std::size_t View = 0; View < Views.size(); ++View) {
        const TThetaHighlight::TCompareFigure& Figure = Highlight.CompareFigures()[View];
        ASSERT_EQ(Figure.OtherTops.size(), static_cast<std::size_t>(kPointCount + 1));
        for (int I = 0; I <= kPointCount; ++I) {
            const TPoint Top = Figure.OtherTops[static_cast<std::size_t>(I)];
            EXPECT_EQ(Top, Views[View].Project(UnrolledTop(OtherCurve, LessonAngle(I)))) << View << " " << I;
            EXPECT_EQ(Figure.OtherFeet[static_cast<std::size_t>(I)], Views[View].Project(FinalFoot(I)));
            // Seen face on, the other lesson's segments lie across one
            // another and its inverting pen takes them away where they cross.
            if (View == 1)
                EXPECT_TRUE(Near(Other, Top, {kRed, kBlue})) << "point " << I;
            EXPECT_TRUE(Near(Highlight.Layer(), Top, {TThetaHighlight::kOtherInk}))
                << "view " << View << ", point " << I;
        }
    }
}

// The arrow of the shift runs along the axis from the sine's crest at π/2 to
// the cosine's at 0, π/2 long on the unrolled side, and is drawn.
TEST_P(BothCurvesTest, TheShiftRunsFromCrestToCrest)
{
    const bool Cosine = GetParam();
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(kPictureDesignSize, Views, 1, false);
    static_cast<void>(Highlight.Show(4, TCurveChoice::Of(Cosine), std::nullopt, {.Both = true}));
    const TVector3 SineCrest = UnrolledTop(TCurveChoice::Of(false), std::numbers::pi / 2);
    const TVector3 CosineCrest = UnrolledTop(TCurveChoice::Of(true), 0);
    EXPECT_EQ(SineCrest.Z, 1);
    EXPECT_EQ(CosineCrest.Z, 1);
    EXPECT_NEAR(std::hypot(SineCrest.X - CosineCrest.X, SineCrest.Y - CosineCrest.Y), std::numbers::pi / 2,
                1e-12);
    for (std::size_t View = 0; View < Views.size(); ++View) {
        const TThetaHighlight::TCompareFigure& Figure = Highlight.CompareFigures()[View];
        EXPECT_EQ(Figure.ArrowFrom, Views[View].Project(SineCrest));
        EXPECT_EQ(Figure.ArrowTo, Views[View].Project(CosineCrest));
        // No lesson point's top stands higher above its foot than a crest.
        for (const bool Curve : {false, true})
            for (int I = 0; I <= kPointCount; ++I)
                EXPECT_LE(CurveHeight(TCurveChoice::Of(Curve), LessonAngle(I)), 1.0);
        EXPECT_TRUE(Near(Highlight.Layer(), Figure.ArrowFrom, {TThetaHighlight::kOtherInk}));
        EXPECT_TRUE(Near(Highlight.Layer(), Figure.ArrowTo, {TThetaHighlight::kOtherInk}));
    }
    // Its name and the shift's mark are written, inside the picture.
    const TRect Bounds{0, 0, kPictureDesignSize.Width, kPictureDesignSize.Height};
    for (const TRect Area : {Highlight.OtherNameArea(), Highlight.ShiftMarkArea()}) {
        EXPECT_FALSE(Area.IsEmpty());
        EXPECT_EQ(Area.Intersected(Bounds), Area);
    }
}

// Nothing of the other curve before the side is peeled; nothing at all with
// nothing chosen.
TEST_P(BothCurvesTest, WaitsForStepFour)
{
    const TCurveChoice Curve = TCurveChoice::Of(GetParam());
    TThetaHighlight Highlight(kPictureDesignSize, Lesson.Projections(), 1, false);
    for (int Stage = 0; Stage <= 3; ++Stage) {
        EXPECT_TRUE(Highlight.Show(Stage, Curve, std::nullopt, {.Both = true}).empty()) << Stage;
        EXPECT_FALSE(Highlight.Shown()) << Stage;
    }
    EXPECT_TRUE(Highlight.Show(4, Curve, std::nullopt, {}).empty());
    EXPECT_FALSE(Highlight.Shown());
}

// With θ set by hand, the other curve's value lights up too: its segment at
// θ on the unrolled side and its perpendicular from P, in its colour.
TEST_P(BothCurvesTest, LightsBothValuesAtTheta)
{
    const bool Cosine = GetParam();
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(kPictureDesignSize, Views, 1, false);
    const double Theta = std::numbers::pi / 6;
    static_cast<void>(Highlight.Show(4, TCurveChoice::Of(Cosine), Theta, {.Both = true}));
    const TCurveChoice Other = TCurveChoice::Of(!Cosine);
    for (std::size_t View = 0; View < Views.size(); ++View) {
        const TThetaHighlight::TCompareFigure& Figure = Highlight.CompareFigures()[View];
        EXPECT_EQ(Figure.OtherTop, Views[View].Project(UnrolledTop(Other, Theta)));
        EXPECT_EQ(Figure.OtherH,
                  Views[View].Project(PerpendicularFoot(Other, std::cos(Theta), std::sin(Theta))));
        EXPECT_TRUE(Near(Highlight.Layer(), Figure.OtherTop, {TThetaHighlight::kOtherInk}));
    }
}

INSTANTIATE_TEST_SUITE_P(EachCurve, BothCurvesTest, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Cos" : "Sin"; });

struct TLevelCase {
    bool Cosine;
    int Stage;
};

void PrintTo(const TLevelCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << "Stage" << Case.Stage;
}

class LevelLineTest : public CompareLessonTest, public ::testing::WithParamInterface<TLevelCase> {};

// For every exact level, in both views: the crossings with the circle and
// with the curve (or the raised segments) stand where the formula puts them
// at the angles where the curve takes the level, within a pixel of the
// circle and the curve the lesson draws through its points, joined in pairs
// of the same angle; the chord's ends are the circle's crossings.
TEST_P(LevelLineTest, CrossesTheCircleAndTheCurveAtTheSameAngles)
{
    const TLevelCase& Case = GetParam();
    const TCurveChoice Curve = TCurveChoice::Of(Case.Cosine);
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(kPictureDesignSize, Views, 1, false);
    for (const double K : ExactLevels()) {
        static_cast<void>(Highlight.Show(Case.Stage, Curve, std::nullopt, {.Level = K}));
        const std::vector<double> Solutions = LevelSolutions(Curve, K);
        ASSERT_EQ(Solutions.size(), std::abs(K) == 1 ? 1u : 2u);
        EXPECT_FALSE(Highlight.LevelReadoutArea().IsEmpty());
        for (std::size_t View = 0; View < Views.size(); ++View) {
            const TProjection& V = Views[View];
            const TThetaHighlight::TCompareFigure& Figure = Highlight.CompareFigures()[View];
            ASSERT_EQ(Figure.CircleCrossings.size(), Solutions.size());
            ASSERT_EQ(Figure.CurveCrossings.size(), Case.Stage >= 3 ? Solutions.size() : 0u);
            ASSERT_EQ(Figure.Chord.size(), 2u);
            EXPECT_EQ(Figure.LevelLine.empty(), Case.Stage < 4);
            for (std::size_t I = 0; I < Solutions.size(); ++I) {
                const double T = Solutions[I];
                EXPECT_NEAR(CurveHeight(Curve, T), K, 1e-12);
                const TPoint OnCircle = Figure.CircleCrossings[I];
                EXPECT_EQ(OnCircle, V.Project(CirclePoint(std::cos(T), std::sin(T))));
                // On the circle the lesson draws through its points.
                const int Before = static_cast<int>(std::floor(T / LessonAngle(1)));
                const auto CircleAt = [&V](int Index) {
                    const double A = LessonAngle(Index);
                    return PixelSpot(V, CirclePoint(std::cos(A), std::sin(A)));
                };
                EXPECT_LE(SegmentDistance(OnCircle, CircleAt(Before), CircleAt(Before + 1)), 1.0)
                    << "k " << K << ", view " << View;
                EXPECT_TRUE(Near(Highlight.Layer(), OnCircle, {TThetaHighlight::kLevelInk}));
                // One chord end at each crossing (at ±1 both ends are one).
                const bool AtEnd = std::abs(Figure.Chord[0].X - OnCircle.X) <= 1 &&
                                       std::abs(Figure.Chord[0].Y - OnCircle.Y) <= 1 ||
                                   std::abs(Figure.Chord[1].X - OnCircle.X) <= 1 &&
                                       std::abs(Figure.Chord[1].Y - OnCircle.Y) <= 1;
                EXPECT_TRUE(AtEnd) << "k " << K << ", view " << View;
                if (Case.Stage < 3)
                    continue;
                const TPoint OnCurve = Figure.CurveCrossings[I];
                const auto TopAt = [&](int Index) {
                    const double A = LessonAngle(Index);
                    return Case.Stage == 3 ? PixelSpot(V, {std::cos(A), std::sin(A), CurveHeight(Curve, A)})
                                           : PixelSpot(V, UnrolledTop(Curve, A));
                };
                EXPECT_EQ(OnCurve, Case.Stage == 3 ? V.Project({std::cos(T), std::sin(T), K})
                                                   : V.Project(UnrolledTop(Curve, T)));
                // On the curve through the lesson's tops; across the bend of
                // the unrolled axis the formula's straight foot is the chord.
                EXPECT_LE(SegmentDistance(OnCurve, TopAt(Before), TopAt(Before + 1)), 1.0)
                    << "k " << K << ", view " << View;
                EXPECT_TRUE(Near(Highlight.Layer(), OnCurve, {TThetaHighlight::kLevelInk}));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachCurveAndStage, LevelLineTest,
                         ::testing::Values(TLevelCase{false, 1}, TLevelCase{false, 3}, TLevelCase{false, 4},
                                           TLevelCase{true, 1}, TLevelCase{true, 2}, TLevelCase{true, 4}));

// The crossings stand on what the lesson itself drew at stage 4: at a
// level taken only at lesson points (the sine's 0 at 0° and 180°, the
// cosine's ±1 at 0° and 180°), on the lesson's red or blue pixels.
class LevelOnLessonPointsTest : public CompareLessonTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LevelOnLessonPointsTest, StandsOnTheLessonsOwnPoints)
{
    const bool Cosine = GetParam();
    const TBitmap& Drawn = Finished(Cosine);
    const TCurveChoice Curve = TCurveChoice::Of(Cosine);
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(Drawn.Size(), Views, 1, false);
    const std::vector<double> Levels = Cosine ? std::vector<double>{-1, 1} : std::vector<double>{0};
    for (const double K : Levels) {
        static_cast<void>(Highlight.Show(4, Curve, std::nullopt, {.Level = K}));
        for (std::size_t View = 0; View < Views.size(); ++View)
            for (const TPoint At : Highlight.CompareFigures()[View].CurveCrossings)
                EXPECT_TRUE(Near(Drawn, At, {kRed, kBlue})) << "k " << K << ", view " << View;
    }
}

INSTANTIATE_TEST_SUITE_P(EachCurve, LevelOnLessonPointsTest, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Cos" : "Sin"; });

// The level line taken on the picture follows the pointer: dragged along
// its direction of motion by the pixels of a change of 1/2, it stands at the
// level 1/2 higher; far from it, the pointer takes nothing.
TEST(LevelGrip, FollowsThePointerAlongTheLevel)
{
    const auto Views = LessonProjections(kPictureDesignSize);
    for (const bool Cosine : {false, true}) {
        const TCurveChoice Curve = TCurveChoice::Of(Cosine);
        // The middle of the chord at k = 0, in the circle seen face on.
        const TPoint Middle = Views[0].Project({});
        const std::optional<TLevelGrip> Grip = GripLevel(Middle, 4, Curve, 0, Views, 12);
        ASSERT_TRUE(Grip.has_value());
        const TPoint Half = Views[0].Project(Cosine ? TVector3{0.5, 0, 0} : TVector3{0, 0.5, 0});
        EXPECT_NEAR(Grip->LevelAt(Half), 0.5, 1e-9);
        // However far the pointer goes, the level stops at 1.
        EXPECT_EQ(Grip->LevelAt({Middle.X + 4000, Middle.Y - 4000}), 1.0);
        EXPECT_FALSE(GripLevel({0, 0}, 4, Curve, 0, Views, 12).has_value());
        // Before step 1 nothing is drawn to take.
        EXPECT_FALSE(GripLevel(Middle, 0, Curve, 0, Views, 12).has_value());
        // From stage 4 on, the line across the unrolled side takes it too.
        const TVector3 Foot = UnrolledFoot(std::numbers::pi / 3);
        const TPoint OnSide = Views[1].Project({Foot.X, Foot.Y, 0.25});
        const std::optional<TLevelGrip> Side = GripLevel(OnSide, 4, Curve, 0.25, Views, 12);
        ASSERT_TRUE(Side.has_value());
        EXPECT_NEAR(Side->LevelAt(Views[1].Project({Foot.X, Foot.Y, 0.75})), 0.75, 1e-9);
        EXPECT_FALSE(GripLevel(OnSide, 3, Curve, 0.25, Views, 2).has_value());
    }
}

// "大きく" doubles what is new as it doubles θ's readout: the solutions,
// the other curve's name and the shift's mark, each pixel a 2 x 2 block.
TEST(CompareLarge, DoublesTheNewTexts)
{
    const auto Views = LessonProjections(kPictureDesignSize);
    TThetaHighlight Small(kPictureDesignSize, Views, 1, false);
    TThetaHighlight Large(kPictureDesignSize, Views, 1, false, true);
    const TCompareChoice Compare{.Both = true, .Level = 0.5};
    static_cast<void>(Small.Show(4, TCurveChoice::Of(false), std::nullopt, Compare));
    static_cast<void>(Large.Show(4, TCurveChoice::Of(false), std::nullopt, Compare));
    const auto Areas = [](const TThetaHighlight& H) {
        return std::array<TRect, 3>{H.LevelReadoutArea(), H.OtherNameArea(), H.ShiftMarkArea()};
    };
    for (std::size_t I = 0; I < 3; ++I) {
        const TRect S = Areas(Small)[I];
        const TRect L = Areas(Large)[I];
        ASSERT_FALSE(S.IsEmpty()) << I;
        EXPECT_EQ(L.Width(), 2 * S.Width()) << I;
        EXPECT_EQ(L.Height(), 2 * S.Height()) << I;
    }
}

// With θ set after step 4 the curve is continued beside the lesson's period:
// the level line runs across it at height k, and its crossings stand where
// the continued curve takes k, at every turn's solutions.
TEST(CompareContinued, TheLevelCrossesTheContinuedCurve)
{
    const auto Views = LessonProjections(kPictureDesignSize);
    for (const bool Cosine : {false, true}) {
        TThetaHighlight Highlight(kPictureDesignSize, Views, 1, false);
        const TCurveChoice Curve = TCurveChoice::Of(Cosine);
        static_cast<void>(Highlight.Show(4, Curve, 400 * kTwoPi / 360, {.Level = 0.5}));
        ASSERT_TRUE(Highlight.Continued().has_value());
        const auto& C = *Highlight.Continued();
        ASSERT_EQ(Highlight.ContinuedLevel().size(), 2u);
        for (const TPoint End : Highlight.ContinuedLevel())
            EXPECT_NEAR(End.Y, C.AxisY - 0.5 * C.PixelsPerUnit, 0.5);
        // Two solutions a turn, four turns.
        ASSERT_EQ(Highlight.ContinuedCrossings().size(), 8u);
        for (const TPoint At : Highlight.ContinuedCrossings()) {
            const double T = (At.X - C.ZeroX) / C.PixelsPerRadian;
            EXPECT_NEAR(CurveHeight(Curve, T), 0.5, 2 / C.PixelsPerUnit + std::abs(0.5 / C.PixelsPerRadian));
            EXPECT_TRUE(Near(Highlight.Layer(), At, {TThetaHighlight::kLevelInk}));
        }
    }
}

// Whatever is shown together, at either size, θ's readout, the solutions,
// the other curve's name, the shift's mark and the continued curve each
// stand in a place of their own: none covers another.
TEST(CompareTexts, NoneCoversAnother)
{
    const auto Views = LessonProjections(kPictureDesignSize);
    const TCompareChoice Choices[] = {{.Both = true},
                                      {.Level = 0.5},
                                      {.Both = true, .Level = 0.5},
                                      {.Both = true, .Level = -std::sqrt(3.0) / 2}};
    for (const bool Large : {false, true})
        for (const bool Cosine : {false, true})
            for (const TCompareChoice& Compare : Choices)
                for (const int Degrees : {30, 150, 390, -30, -600}) {
                    SCOPED_TRACE(testing::Message()
                                 << (Large ? "large " : "") << (Cosine ? "cos " : "sin ") << Compare.Both
                                 << " " << Compare.Level.value_or(9) << " at " << Degrees);
                    TThetaHighlight H(kPictureDesignSize, Views, 1, false, Large);
                    static_cast<void>(H.Show(4, TCurveChoice::Of(Cosine), Degrees * kTwoPi / 360, Compare));
                    std::vector<TRect> Areas{H.ReadoutArea(), H.LevelReadoutArea(), H.OtherNameArea(),
                                             H.ShiftMarkArea()};
                    if (H.Continued())
                        Areas.push_back(H.Continued()->Area);
                    for (std::size_t I = 0; I < Areas.size(); ++I)
                        for (std::size_t J = I + 1; J < Areas.size(); ++J)
                            EXPECT_TRUE(Areas[I].Intersected(Areas[J]).IsEmpty()) << I << " and " << J;
                }
}

} // namespace
