// What the picture holds after each step, at the design size: the pixel
// facts of the lesson, and that nothing else is left on the picture.

#include <algorithm>
#include <cmath>

#include "LessonFixture.h"
#include "TestImage.h"

namespace {

// Colours as 0xFFRRGGBB; At reads a pixel so.
constexpr TPixel kWhite = 0xFFFFFFFF;
constexpr TPixel kRed = 0xFFFF0000;
constexpr TPixel kBlue = 0xFF0000FF;
constexpr TPixel kGray = 0xFF808080;
constexpr TPixel kBlack = 0xFF000000;

TPixel At(const TBitmap& Picture, int X, int Y) { return Picture.Pixel(X, Y) | 0xFF000000u; }
TPixel At(const TBitmap& Picture, TPoint Point) { return At(Picture, Point.X, Point.Y); }

struct TSegment {
    double X1, Y1, Z1, X2, Y2, Z2;
    TColor Color;
};

// The bounding box of the pixels of one colour inside an area; empty when
// there are none.
TRect ColourBox(const TBitmap& Picture, TPixel Colour, const TRect& Area)
{
    TRect Box{};
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        for (int X = Area.Left; X < Area.Right; ++X)
            if (At(Picture, X, Y) == Colour)
                Box = Box.IsEmpty() ? TRect{X, Y, X + 1, Y + 1}
                                    : TRect{std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1),
                                            std::max(Box.Bottom, Y + 1)};
    return Box;
}

constexpr TRect kUpperView = TRect::FromSize(0, 0, 828, 328);
constexpr TRect kLowerView = TRect::FromSize(0, 329, 828, 328);

class LessonPictureTest : public LessonTest, public ::testing::WithParamInterface<int> {
protected:
    int Choice() const { return GetParam(); }
    double SinFactor() const { return Choice() == 0 ? 1 : 0; }
    double CosFactor() const { return Choice() == 0 ? 0 : 1; }

    void RunUpTo(int LastStep)
    {
        Choose(Choice());
        for (int Step = 1; Step <= LastStep; ++Step) {
            Press(Step);
            if (Step == 1)
                Base = Picture();
        }
    }

    // The picture the steps must leave: step 1's picture with each listed
    // segment drawn once, in both views, with the inverting pen. Drawing with
    // that pen xors the inverse of the pen colour into each pixel it covers,
    // so the segments drawn on white give the difference to apply to Base.
    TBitmap Expected(const std::vector<TSegment>& Segments)
    {
        TTestImage Reference;
        Reference.SetBounds(0, 0, 828, 657);
        Reference.SetOrigin(414, 328);
        Reference.Clear(clWhite);
        Reference.SetPenMode(pmNotXor);
        for (const TSegment& S : Segments) {
            Reference.SetPenColor(S.Color);
            for (const TViewSetup& View : ViewTable) {
                Reference.SetOffset(View.OffsetX, View.OffsetY);
                Reference.SetAxisImages(View.XX, View.XY, View.YX, View.YY, View.ZX, View.ZY);
                Reference.SpaceLine(S.X1, S.Y1, S.Z1, S.X2, S.Y2, S.Z2);
            }
        }
        TBitmap Result = Base;
        const TBitmap& Difference = Reference.Canvas().Bitmap();
        for (int Y = 0; Y < Result.Height(); ++Y)
            for (int X = 0; X < Result.Width(); ++X)
                Result.SetPixel(X, Y, Result.Pixel(X, Y) ^ Difference.Pixel(X, Y) ^ 0xFFFFFFu);
        return Result;
    }

    // Lists the pixels where the picture differs from the expected one.
    void ExpectPicture(const TBitmap& ExpectedPicture)
    {
        ASSERT_EQ(Picture().Size(), ExpectedPicture.Size());
        int Differences = 0;
        for (int Y = 0; Y < Picture().Height(); ++Y)
            for (int X = 0; X < Picture().Width(); ++X)
                if (At(Picture(), X, Y) != At(ExpectedPicture, X, Y) && ++Differences <= 10)
                    ADD_FAILURE() << "pixel " << X << "," << Y << " is " << std::hex << At(Picture(), X, Y)
                                  << ", expected " << At(ExpectedPicture, X, Y);
        EXPECT_EQ(Differences, 0);
    }

    TSegment Perpendicular(int Index) const
    {
        const double T = LessonAngle(Index);
        const double C = std::cos(T), S = std::sin(T);
        return {SinFactor() * C, CosFactor() * S, 0, C, S, 0, clRed};
    }

    TSegment Upright(int Index) const
    {
        const double T = LessonAngle(Index);
        const double C = std::cos(T), S = std::sin(T);
        return {C, S, SinFactor() * S + CosFactor() * C, C, S, 0, clRed};
    }

    static TSegment RadiusToAngleZero() { return {0, 0, 0, std::cos(kTwoPi), std::sin(kTwoPi), 0, clBlue}; }

    // Points First..Last unrolled onto the plane touching the cylinder at
    // point Contact, each from foot to top, and their base line.
    std::vector<TSegment> Peeled(int First, int Last, int Contact) const
    {
        const double A = LessonAngle(Contact);
        const double Ca = std::cos(A), Sa = std::sin(A);
        std::vector<TSegment> Segments;
        double X = 0, Y = 0;
        for (int M = First; M <= Last; ++M) {
            const double Theta = LessonAngle(M);
            X = (A - Theta) * Sa + Ca;
            Y = Sa - (A - Theta) * Ca;
            Segments.push_back({X, Y, 0, X, Y, SinFactor() * std::sin(Theta) + CosFactor() * std::cos(Theta), clRed});
        }
        const double End = First == 0 ? 0 : kTwoPi;
        Segments.push_back({Ca, Sa, 0, (A - End) * Sa + Ca, Sa - (A - End) * Ca, 0, clBlue});
        return Segments;
    }

    TBitmap Base;
};

TEST_P(LessonPictureTest, StepOneDrawsTheAxesLabelsAndCircleInBothViews)
{
    RunUpTo(1);
    const TBitmap& P = Picture();
    ASSERT_EQ(P.Size(), (TSize{828, 657}));
    // Axes from the views' origins; a line's last pixel is left out. The
    // labels' white cells cover the tips of the two vertical axes.
    struct Axis {
        TPoint From, LastDrawn, End;
    };
    const Axis Axes[] = {
        {{614, 488}, {763, 488}, {764, 488}}, {{614, 488}, {614, 342}, {614, 338}}, {{614, 488}, {570, 547}, {569, 548}},
        {{614, 168}, {763, 168}, {764, 168}}, {{614, 168}, {658, 109}, {659, 108}}, {{614, 168}, {614, 22}, {614, 18}},
    };
    for (const Axis& A : Axes) {
        EXPECT_EQ(At(P, A.From), kGray);
        EXPECT_EQ(At(P, A.LastDrawn), kGray) << A.LastDrawn.X << "," << A.LastDrawn.Y;
        EXPECT_NE(At(P, A.End), kGray) << A.End.X << "," << A.End.Y;
    }
    // Boxes by their edges, the right and bottom just outside.
    EXPECT_EQ(ColourBox(P, kBlue, kLowerView), (TRect{514, 388, 715, 589}));
    EXPECT_EQ(ColourBox(P, kBlue, kUpperView), (TRect{510, 128, 719, 209}));
    // The label "ｚ" of the upper view hangs from (614, 8).
    const TRect ZLabel = ColourBox(P, kBlack, TRect::FromSize(600, 0, 40, 20));
    EXPECT_GE(ZLabel.Left, 614);
    EXPECT_GE(ZLabel.Top, 8);
    EXPECT_LT(ZLabel.Top, 8 + 12);
    // Nothing but the ground, the axes, the labels and the circle.
    for (int Y = 0; Y < P.Height(); ++Y)
        for (int X = 0; X < P.Width(); ++X) {
            const TPixel C = At(P, X, Y);
            ASSERT_TRUE(C == kWhite || C == kGray || C == kBlue || C == kBlack) << X << "," << Y;
        }
}

TEST_P(LessonPictureTest, StepOneLooksTheSameForSineAndCosine)
{
    RunUpTo(1);
    const TBitmap Chosen = Picture();
    Choose(1 - Choice());
    Press(1);
    EXPECT_TRUE(Picture() == Chosen);
}

TEST_P(LessonPictureTest, StepTwoLeavesThePerpendicularsAndTheLastRadius)
{
    RunUpTo(2);
    std::vector<TSegment> Segments{RadiusToAngleZero()};
    for (int K = 0; K < kPointCount; ++K)
        Segments.push_back(Perpendicular(K));
    ExpectPicture(Expected(Segments));
}

TEST_P(LessonPictureTest, StepThreeStandsTheSegmentsUpright)
{
    RunUpTo(3);
    std::vector<TSegment> Segments{RadiusToAngleZero(), Perpendicular(0)};
    for (int I = 1; I < kPointCount; ++I)
        Segments.push_back(Upright(I));
    ExpectPicture(Expected(Segments));

    // The segment of 60 degrees, from its top to P on the circle.
    struct Line {
        TPoint Top, Foot;
    };
    const Line Sine[] = {{{638, 436}, {664, 401}}, {{690, 47}, {690, 133}}};
    const Line Cosine[] = {{{649, 421}, {664, 401}}, {{690, 83}, {690, 133}}};
    for (const Line& L : Choice() == 0 ? Sine : Cosine) {
        EXPECT_EQ(At(Picture(), L.Top), kRed) << L.Top.X << "," << L.Top.Y;
        // Halves rounded up.
        const TPoint Middle{(L.Top.X + L.Foot.X + 1) / 2, (L.Top.Y + L.Foot.Y + 1) / 2};
        EXPECT_EQ(At(Picture(), Middle), kRed) << Middle.X << "," << Middle.Y;
    }
}

TEST_P(LessonPictureTest, StepFourUnrollsOnePeriodAndLeavesNoTrail)
{
    RunUpTo(4);
    std::vector<TSegment> Segments{RadiusToAngleZero(), Perpendicular(0), Upright(67), Upright(68)};
    for (const TSegment& S : Peeled(0, 66, 67))
        Segments.push_back(S);
    for (const TSegment& S : Peeled(69, kPointCount, 68))
        Segments.push_back(S);
    ExpectPicture(Expected(Segments));

    // In the upper view the feet of angle 0 and 2π, and one segment.
    // The base lines end at the feet (their last pixel left out), and nothing
    // lies beyond them.
    EXPECT_FALSE(ColourBox(Picture(), kBlue, TRect::FromSize(118, 200, 2, 3)).IsEmpty());
    EXPECT_FALSE(ColourBox(Picture(), kBlue, TRect::FromSize(742, 205, 2, 3)).IsEmpty());
    EXPECT_EQ(At(Picture(), 116, 201), kWhite);
    EXPECT_EQ(At(Picture(), 745, 206), kWhite);
    const int Column = Choice() == 0 ? 270 : 118; // 88 degrees for sine, 0 for cosine
    const int Foot = Choice() == 0 ? 204 : 201;
    EXPECT_EQ(At(Picture(), Column, Foot - 50), kRed);
    EXPECT_EQ(At(Picture(), Column, Foot - 99), kRed);
    EXPECT_EQ(At(Picture(), Column, Foot - 100), kWhite) << "the top pixel is left out";
}

TEST_P(LessonPictureTest, PressingStepOneAgainStartsFromAWhitePicture)
{
    RunUpTo(4);
    Press(1);
    EXPECT_TRUE(Picture() == Base);
}

INSTANTIATE_TEST_SUITE_P(SineAndCosine, LessonPictureTest, ::testing::Values(0, 1),
                         [](const auto& Info) { return Info.param == 0 ? "Sine" : "Cosine"; });

} // namespace
