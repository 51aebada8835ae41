// The highlight of an angle set by hand over the real lesson, run headless:
// it stands on what the lesson drew, in both views and at every stage, in a
// colour of its own and in double lines wider than the lesson's; it changes only
// where its marks come and go, and never touches the lesson's picture.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "HighlightOverlay.h"
#include "LabelsOverlay.h"
#include "LessonFixture.h"
#include "ThetaHighlight.h"

namespace {

constexpr TPixel kRed = 0xFFFF0000u;
constexpr TPixel kBlue = 0xFF0000FFu;
constexpr TPixel kGrey = 0xFF808080u;
constexpr TPixel kBlack = 0xFF000000u;
constexpr TPixel kWhite = 0xFFFFFFFFu;

double Radians(double Degrees) { return Degrees * kTwoPi / 360; }

// The angles the class most often sets: the multiples of 30° and 45°.
std::vector<int> SpecialDegrees()
{
    std::vector<int> Degrees;
    for (int D = 0; D <= 360; ++D)
        if (D % 30 == 0 || D % 45 == 0)
            Degrees.push_back(D);
    return Degrees;
}

double PolylineLength(const std::vector<TPoint>& Line)
{
    double Length = 0;
    for (std::size_t I = 1; I < Line.size(); ++I)
        Length += std::hypot(Line[I].X - Line[I - 1].X, Line[I].Y - Line[I - 1].Y);
    return Length;
}

bool RedOrBlueNear(const TBitmap& Picture, TPoint At)
{
    for (int Dy = -1; Dy <= 1; ++Dy)
        for (int Dx = -1; Dx <= 1; ++Dx)
            if (Picture.Rect().Contains(At.X + Dx, At.Y + Dy)) {
                const TPixel P = Picture.Pixel(At.X + Dx, At.Y + Dy);
                if (P == kRed || P == kBlue)
                    return true;
            }
    return false;
}

// The lesson's picture after each step, for the sine and the cosine, each
// run once for all the tests that look at it.
class HighlightLessonTest : public LessonTest {
protected:
    const TBitmap& After(bool Cosine, int Stage)
    {
        std::vector<TBitmap>& Kept = Pictures()[Cosine ? 1 : 0];
        if (Kept.empty()) {
            Choose(Cosine ? 1 : 0);
            Kept.push_back(Picture());
            for (int Step = 1; Step <= 4; ++Step) {
                Press(Step);
                Kept.push_back(Picture());
            }
        }
        return Kept.at(static_cast<std::size_t>(Stage));
    }

private:
    static std::array<std::vector<TBitmap>, 2>& Pictures()
    {
        static std::array<std::vector<TBitmap>, 2> Kept;
        return Kept;
    }
};

struct TStageCase {
    bool Cosine;
    int Stage;
};

void PrintTo(const TStageCase& Case, std::ostream* Out)
{
    *Out << (Case.Cosine ? "Cos" : "Sin") << "Stage" << Case.Stage;
}

class HighlightStageTest : public HighlightLessonTest, public ::testing::WithParamInterface<TStageCase> {};

// P, H, the top of the upright PH, the foot on the unrolled side and the top
// of the segment there stand within a pixel of the line the picture draws
// through the lesson's neighbouring points (the circle's chord, the curve
// through the tops, the base line), and at the lesson's own points on its
// red or blue pixels, in both views.
TEST_P(HighlightStageTest, StandsOnWhatTheLessonDrew)
{
    const TStageCase& Case = GetParam();
    const TCurveChoice Curve = TCurveChoice::Of(Case.Cosine);
    const TBitmap& Drawn = After(Case.Cosine, Case.Stage);
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(Drawn.Size(), Views, 1, false);

    struct TAngle {
        double Theta;
        // The lesson's points on either side; the same one for a lesson point.
        int Before, After;
    };
    std::vector<TAngle> Angles;
    for (int I = 0; I <= kPointCount; ++I)
        Angles.push_back({LessonAngle(I), I, I});
    for (const int Degrees : SpecialDegrees()) {
        const int Before = Degrees * kPointCount / 360;
        Angles.push_back({Radians(Degrees), Before, Degrees * kPointCount % 360 == 0 ? Before : Before + 1});
    }
    // What the picture draws for each of the highlight's points at lesson
    // point I, and from which stage on the lesson's picture still shows it.
    struct TKind {
        const char* Name;
        int From;
        bool Kept;
        TPoint TThetaHighlight::TFigure::*Shown;
        TVector3 (*At)(TCurveChoice, int);
    };
    using F = TThetaHighlight::TFigure;
    const auto P = [](TCurveChoice, int I) {
        return CirclePoint(std::cos(LessonAngle(I)), std::sin(LessonAngle(I)));
    };
    const TKind Kinds[] = {
        {"P", 1, true, &F::P, P},
        {"H", 2, Case.Stage == 2, &F::H,
         [](TCurveChoice C, int I) {
             return PerpendicularFoot(C, std::cos(LessonAngle(I)), std::sin(LessonAngle(I)));
         }},
        {"top", 3, Case.Stage == 3, &F::Top,
         [](TCurveChoice C, int I) {
             return TVector3{std::cos(LessonAngle(I)), std::sin(LessonAngle(I)),
                             CurveHeight(C, LessonAngle(I))};
         }},
        {"foot", 4, true, &F::Foot, [](TCurveChoice, int I) { return FinalFoot(I); }},
        {"unrolled top", 4, true, &F::UnrolledTop,
         [](TCurveChoice C, int I) {
             const TVector3 Foot = FinalFoot(I);
             return TVector3{Foot.X, Foot.Y, CurveHeight(C, LessonAngle(I))};
         }},
    };
    // Where the picture shows the lesson's own line: the points 0 and 90 stand
    // at one place, where step 3 raises PH twice and the inverting pen takes
    // the second away with the first; seen face on, the unrolled side's
    // segments lie across one another and the pen takes them away where they
    // cross.
    const auto Shows = [](const TKind& Kind, std::size_t View, int Point) {
        if (Kind.From == 3)
            return Point != 0 && Point != kPointCount;
        return !(Kind.From == 4 && Kind.Shown == &F::UnrolledTop && View == 0);
    };
    for (const TAngle& Angle : Angles) {
        Highlight.Show(Case.Stage, Curve, Angle.Theta);
        for (std::size_t View = 0; View < Views.size(); ++View)
            for (const TKind& Kind : Kinds) {
                if (Case.Stage < Kind.From)
                    continue;
                const TPoint Shown = Highlight.Figures()[View].*Kind.Shown;
                SCOPED_TRACE(std::string(Kind.Name) + " in view " + std::to_string(View) + " at " +
                             std::to_string(Angle.Theta / kTwoPi * 360) + "°");
                EXPECT_LE(SegmentDistance(Shown, PixelSpot(Views[View], Kind.At(Curve, Angle.Before)),
                                          PixelSpot(Views[View], Kind.At(Curve, Angle.After))),
                          1.0);
                if (Angle.Before == Angle.After && Kind.Kept && Shows(Kind, View, Angle.Before)) {
                    EXPECT_TRUE(RedOrBlueNear(Drawn, Shown)) << Shown.X << "," << Shown.Y;
                }
            }
    }
}

std::vector<TStageCase> StageCases()
{
    std::vector<TStageCase> Cases;
    for (const bool Cosine : {false, true})
        for (int Stage = 1; Stage <= 4; ++Stage)
            Cases.push_back({Cosine, Stage});
    return Cases;
}

INSTANTIATE_TEST_SUITE_P(EachCurveAndStage, HighlightStageTest, ::testing::ValuesIn(StageCases()),
                         ::testing::PrintToStringParamName());

class HighlightCurveTest : public HighlightLessonTest, public ::testing::WithParamInterface<bool> {};

// Seen face on, the arc from 0 to θ and the unrolled θ axis from 0 to its
// foot are as long as each other: the side is the circle unrolled.
TEST_P(HighlightCurveTest, ArcAndUnrolledAxisAreAsLongSeenFaceOn)
{
    const bool Cosine = GetParam();
    TThetaHighlight Highlight(After(Cosine, 4).Size(), Lesson.Projections(), 1, false);
    for (const int Degrees : SpecialDegrees()) {
        if (Degrees == 0)
            continue;
        Highlight.Show(4, TCurveChoice::Of(Cosine), Radians(Degrees));
        const TThetaHighlight::TFigure& FaceOn = Highlight.Figures()[0];
        const double Arc = PolylineLength(FaceOn.Arc);
        const double Axis = PolylineLength(FaceOn.Axis);
        EXPECT_NEAR(Axis, Arc, 0.02 * Arc) << Degrees << "°";
    }
}

// Its lines are double lines five pixels wide over the lesson's one-pixel
// lines, in a deep green no lesson line has, at more than 3 : 1 against
// white, about a paler core; its readout stands inside the picture.
TEST_P(HighlightCurveTest, LinesAreWideAndInAColourOfTheirOwn)
{
    const bool Cosine = GetParam();
    const TBitmap& Drawn = After(Cosine, 2);
    const auto Views = Lesson.Projections();
    TThetaHighlight Highlight(Drawn.Size(), Views, 1, false);
    for (const TPixel Lesson : {kRed, kBlue, kGrey, kBlack, kWhite}) {
        EXPECT_NE(TThetaHighlight::kInk, Lesson);
        EXPECT_NE(TThetaHighlight::kCore, Lesson);
    }
    const auto Luminance = [](TPixel P) {
        const auto Linear = [](unsigned Byte) {
            const double C = Byte / 255.0;
            return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * Linear((P >> 16) & 0xFF) + 0.7152 * Linear((P >> 8) & 0xFF) +
               0.0722 * Linear(P & 0xFF);
    };
    EXPECT_GE((Luminance(kWhite) + 0.05) / (Luminance(TThetaHighlight::kInk) + 0.05), 3.0);

    // PH at 120°, seen face on: the lesson's red pixels along it, and one on
    // each side across it, are the highlight's.
    Highlight.Show(2, TCurveChoice::Of(Cosine), LessonAngle(30));
    const TBitmap& Layer = Highlight.Layer();
    int Covered = 0;
    {
        const TThetaHighlight::TFigure& Figure = Highlight.Figures()[0];
        const int Steps = std::max(std::abs(Figure.P.X - Figure.H.X), std::abs(Figure.P.Y - Figure.H.Y));
        const bool Upright = std::abs(Figure.P.Y - Figure.H.Y) >= std::abs(Figure.P.X - Figure.H.X);
        for (int K = 1; K < Steps; ++K) {
            const int X = Figure.H.X + (Figure.P.X - Figure.H.X) * K / Steps;
            const int Y = Figure.H.Y + (Figure.P.Y - Figure.H.Y) * K / Steps;
            // Clear of the dots at P and H.
            constexpr int kClear = TThetaHighlight::kDotRadius + 1;
            if (Drawn.Pixel(X, Y) != kRed || K <= kClear || K >= Steps - kClear)
                continue;
            // A double line: its core, and the ink at its edges (or the
            // core of a line it meets there).
            for (const int Across : {-2, -1, 0, 1, 2}) {
                const TPixel Shown = Layer.Pixel(X + (Upright ? Across : 0), Y + (Upright ? 0 : Across));
                if (std::abs(Across) < 2)
                    EXPECT_EQ(Shown, TThetaHighlight::kCore) << X << "," << Y;
                else
                    EXPECT_TRUE(Shown == TThetaHighlight::kInk || Shown == TThetaHighlight::kCore)
                        << X << "," << Y;
            }
            ++Covered;
        }
    }
    EXPECT_GT(Covered, 20);
    EXPECT_EQ(Highlight.ReadoutArea().Intersected(Drawn.Rect()), Highlight.ReadoutArea());
    EXPECT_FALSE(Highlight.ReadoutArea().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachCurve, HighlightCurveTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "Cos" : "Sin";
                         });

// Moving θ redraws the old marks' tiles and the new ones' and nothing else;
// every opaque pixel lies in the marks, which do not overlap; the same θ
// again changes nothing; at zoom 3 every pixel is a 3 x 3 block of zoom 1's.
TEST_F(HighlightLessonTest, ChangesOnlyWhereItsMarksComeAndGo)
{
    const TSize Size = After(false, 4).Size();
    const auto Views = Lesson.Projections();
    TThetaHighlight One(Size, Views, 1, false);
    TThetaHighlight Three(Size, Views, 3, false);
    const auto Covered = [&](const std::vector<TRect>& Areas) {
        std::vector<bool> In(static_cast<std::size_t>(Size.Width) * Size.Height, false);
        for (const TRect& Area : Areas)
            for (int Y = Area.Top; Y < Area.Bottom; ++Y)
                for (int X = Area.Left; X < Area.Right; ++X)
                    In[static_cast<std::size_t>(Y) * Size.Width + X] = true;
        return In;
    };
    const std::optional<double> Steps[] = {Radians(120), Radians(124), Radians(300), std::nullopt,
                                           Radians(45)};
    for (const std::optional<double>& Theta : Steps) {
        const TBitmap Before = One.Layer();
        std::vector<TRect> Was = One.Marks();
        const std::vector<TRect> Changed = One.Show(4, TCurveChoice::Of(false), Theta);
        static_cast<void>(Three.Show(4, TCurveChoice::Of(false), Theta));
        const std::vector<TRect> Now = One.Marks();
        const std::vector<bool> InChanged = Covered(Changed);
        Was.insert(Was.end(), Now.begin(), Now.end());
        const std::vector<bool> InMarks = Covered(Was);
        const std::vector<bool> InNow = Covered(Now);
        for (int Y = 0; Y < Size.Height; ++Y)
            for (int X = 0; X < Size.Width; ++X) {
                const std::size_t I = static_cast<std::size_t>(Y) * Size.Width + X;
                const TPixel Pixel = One.Layer().Pixel(X, Y);
                ASSERT_TRUE(Before.Pixel(X, Y) == Pixel || InChanged[I]) << X << "," << Y;
                ASSERT_TRUE(!InChanged[I] || InMarks[I]) << X << "," << Y;
                ASSERT_TRUE(!(Pixel >> 24) || InNow[I]) << X << "," << Y;
                ASSERT_EQ(Three.Layer().Pixel(3 * X + 2, 3 * Y + 1) >> 24, One.Layer().Pixel(X, Y) >> 24);
            }
        for (std::size_t I = 0; I < Now.size(); ++I)
            for (std::size_t J = I + 1; J < Now.size(); ++J)
                ASSERT_TRUE(Now[I].Intersected(Now[J]).IsEmpty());
        EXPECT_TRUE(One.Show(4, TCurveChoice::Of(false), Theta).empty());
        EXPECT_EQ(One.Shown(), Theta.has_value());
    }
}

// "Large" doubles the readout as it doubles the labels: each of its pixels
// a 2 x 2 block of the readout at its own size, still inside the picture and
// level with O; the lines and dots are as they were. The overlay takes the
// choice at once while the highlight is shown.
TEST_F(HighlightLessonTest, LargeDoublesTheReadout)
{
    const TBitmap& Drawn = After(false, 2);
    const auto Views = Lesson.Projections();
    TThetaHighlight Small(Drawn.Size(), Views, 1, false);
    TThetaHighlight Large(Drawn.Size(), Views, 1, false, true);
    for (TThetaHighlight* Highlight : {&Small, &Large})
        static_cast<void>(Highlight->Show(2, TCurveChoice::Of(false), Radians(150)));
    const TRect S = Small.ReadoutArea();
    const TRect L = Large.ReadoutArea();
    ASSERT_FALSE(S.IsEmpty());
    EXPECT_EQ(L.Width(), 2 * S.Width());
    EXPECT_EQ(L.Height(), 2 * S.Height());
    EXPECT_EQ(L.Intersected(Drawn.Rect()), L);
    EXPECT_LE(std::abs((L.Top + L.Bottom) - (S.Top + S.Bottom)), 1);
    for (int Y = 0; Y < L.Height(); ++Y)
        for (int X = 0; X < L.Width(); ++X)
            ASSERT_EQ(Large.Layer().Pixel(L.Left + X, L.Top + Y),
                      Small.Layer().Pixel(S.Left + X / 2, S.Top + Y / 2))
                << X << "," << Y;
    // Away from both readouts the two layers are alike.
    for (int Y = 0; Y < Drawn.Height(); ++Y)
        for (int X = 0; X < Drawn.Width(); ++X)
            if (!L.Contains(X, Y) && !S.Contains(X, Y)) {
                ASSERT_EQ(Large.Layer().Pixel(X, Y), Small.Layer().Pixel(X, Y)) << X << "," << Y;
            }

    THighlightOverlay Overlay(Image);
    Lesson.AttachOverlay(Overlay);
    Choose(0);
    Press(1);
    Press(2);
    Lesson.SetHandTheta(Radians(150));
    ASSERT_NE(Overlay.Highlight(), nullptr);
    EXPECT_EQ(Overlay.Highlight()->ReadoutArea(), S);
    Overlay.SetLarge(true);
    EXPECT_EQ(Overlay.Highlight()->ReadoutArea(), L);
    EXPECT_TRUE(Overlay.Highlight()->Layer() == Large.Layer());
    EXPECT_EQ(Image.Overlay(), &Overlay.Highlight()->Layer());
    Overlay.SetLarge(false);
    EXPECT_TRUE(Overlay.Highlight()->Layer() == Small.Layer());
    Lesson.DetachOverlay(Overlay);
}

// Over the lesson in a window: the overlay shows the angle in its own slot,
// over the labels, never drawing into the lesson's picture; a step or the
// angle taken away takes it off.
TEST_F(HighlightLessonTest, OverlayShowsTheAngleAndNeverTouchesThePicture)
{
    THighlightOverlay Highlight(Image);
    TLabelsOverlay Labels(Image);
    Labels.SetHighlight(&Highlight);
    Lesson.AttachOverlay(Labels);
    Lesson.AttachOverlay(Highlight);
    Choose(0);
    Press(1);
    Press(2);
    const TBitmap Kept = Picture();
    for (const double Degrees : {120.0, 33.0, 360.0}) {
        Lesson.SetHandTheta(Radians(Degrees));
        ASSERT_TRUE(Highlight.Highlight() && Highlight.Highlight()->Shown());
        EXPECT_TRUE(Picture() == Kept);
        // The two overlays are composed: the highlight's ink shows over the
        // labels where it has any.
        const TThetaHighlight::TFigure& Figure = Highlight.Highlight()->Figures()[0];
        ASSERT_NE(Image.Overlay(), nullptr);
        EXPECT_EQ(Image.Overlay()->Pixel(Figure.P.X, Figure.P.Y), TThetaHighlight::kInk);
    }
    Lesson.SetHandTheta(std::nullopt);
    EXPECT_FALSE(Highlight.Highlight()->Shown());
    Lesson.SetHandTheta(Radians(90));
    Press(3);
    EXPECT_FALSE(Highlight.Highlight()->Shown());
    EXPECT_FALSE(Lesson.HandTheta());
    Lesson.SetHandTheta(Radians(90));
    EXPECT_TRUE(Highlight.Highlight()->Shown());
    Lesson.DetachOverlay(Highlight);
    Lesson.DetachOverlay(Labels);
    EXPECT_EQ(Image.Overlay(), nullptr);
}

} // namespace
