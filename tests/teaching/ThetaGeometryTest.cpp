// The geometry of an angle set by hand, toolkit-free: where the unrolled side
// puts the foot at any θ, the θ a pointer on the picture asks for, and the
// readout of θ and its sine or cosine in each language and unit.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AngleText.h"
#include "Glyphs.h"
#include "ReadoutSprite.h"
#include "Solve.h"
#include "Texts.h"
#include "ThetaPick.h"
#include "ThetaReadout.h"
#include "Views.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kReachPixels = 12;

double Radians(double Degrees) { return Degrees * kTwoPi / 360; }

// At a lesson point the unrolled foot is the very foot the last step drew;
// half-way between two, the middle of the line the picture joins them with.
TEST(UnrolledFootTest, IsTheDrawnFootAtLessonPointsAndOnTheLineBetweenThem)
{
    for (int I = 0; I <= kPointCount; ++I) {
        EXPECT_EQ(UnrolledFoot(LessonAngle(I)), FinalFoot(I)) << "point " << I;
        if (I == kPointCount)
            continue;
        const TVector3 A = FinalFoot(I);
        const TVector3 B = FinalFoot(I + 1);
        const TVector3 Half = UnrolledFoot((LessonAngle(I) + LessonAngle(I + 1)) / 2);
        EXPECT_NEAR(Half.X, (A.X + B.X) / 2, 1e-12) << "after point " << I;
        EXPECT_NEAR(Half.Y, (A.Y + B.Y) / 2, 1e-12) << "after point " << I;
        EXPECT_EQ(Half.Z, 0);
    }
}

// The pointer put where a view shows P (or, once the side is peeled, where
// the upper view shows P's foot on the unrolled axis) asks for that θ.
struct TPickCase {
    int Stage;
    int View;
    bool OnUnrolledAxis;
};

void PrintTo(const TPickCase& Case, std::ostream* Out)
{
    *Out << "Stage" << Case.Stage
         << (Case.OnUnrolledAxis ? "UnrolledAxis"
             : Case.View == 0    ? "FaceOn"
                                 : "Oblique");
}

class ThetaPickTest : public ::testing::TestWithParam<TPickCase> {};

TEST_P(ThetaPickTest, PointerAtPsPlaceGivesItsTheta)
{
    const TPickCase& Case = GetParam();
    const auto Views = LessonProjections(kPictureDesignSize);
    const TProjection& View = Views[static_cast<std::size_t>(Case.View)];
    for (int Degrees = 0; Degrees <= 360; ++Degrees) {
        const double Theta = Radians(Degrees);
        const TPoint At = Case.OnUnrolledAxis ? View.Project(UnrolledFoot(Theta))
                                              : View.Project(CirclePoint(std::cos(Theta), std::sin(Theta)));
        const std::optional<double> Picked = ThetaAtPixel(At, Case.Stage, Views, kReachPixels);
        ASSERT_TRUE(Picked) << Degrees << "°";
        // On the circle 0 and 2π are one place.
        double Off = std::abs(*Picked - Theta);
        if (!Case.OnUnrolledAxis)
            Off = std::min(Off, kTwoPi - Off);
        EXPECT_LE(Off, 1 * kDegree) << Degrees << "°: " << *Picked / kDegree << "°";
    }
}

INSTANTIATE_TEST_SUITE_P(EachView, ThetaPickTest,
                         ::testing::Values(TPickCase{1, 0, false}, TPickCase{1, 1, false},
                                           TPickCase{3, 0, false}, TPickCase{3, 1, false},
                                           TPickCase{4, 0, false}, TPickCase{4, 1, false},
                                           TPickCase{4, 1, true}),
                         ::testing::PrintToStringParamName());

TEST(ThetaPickFarTest, NothingBeforeStepOneOrAwayFromTheCircleAndTheAxis)
{
    const auto Views = LessonProjections(kPictureDesignSize);
    const TPoint P = Views[0].Project(CirclePoint(0, 1));
    EXPECT_FALSE(ThetaAtPixel(P, 0, Views, kReachPixels));
    // O of either view, the picture's corner: nowhere near.
    for (const TPoint Far : {Views[0].Project({}), Views[1].Project({}), TPoint{0, 0}})
        for (const int Stage : {1, 4})
            EXPECT_FALSE(ThetaAtPixel(Far, Stage, Views, kReachPixels)) << Far.X << "," << Far.Y;
    // A drag follows the pointer anywhere.
    EXPECT_TRUE(ThetaAtPixel({0, 0}, 1, Views, std::numeric_limits<double>::infinity()));
    // The unrolled axis is there only once the side is peeled.
    const TPoint OnAxis = Views[1].Project(UnrolledFoot(Radians(90)));
    EXPECT_FALSE(ThetaAtPixel(OnAxis, 3, Views, kReachPixels));
    EXPECT_NEAR(*ThetaAtPixel(OnAxis, 4, Views, kReachPixels), Radians(90), kDegree);
}

// Switches the language for one test, and back.
class TLanguage {
public:
    explicit TLanguage(const char* Code) : FWas(Language()) { SetLanguage(Code); }
    ~TLanguage() { SetLanguage(FWas); }
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

private:
    std::string FWas;
};

// The worksheet's angles: θ in both units, and the exact sine and cosine.
struct TReadoutRow {
    int Degrees;
    const char* InDegrees;
    const char* InRadians;
    const char* Sine;
    const char* Cosine;
};
constexpr TReadoutRow kWorksheetAngles[] = {
    {0, "0°", "0", "0", "1"},
    {30, "30°", "π/6", "1/2", "√3/2 ≈ 0.866"},
    {45, "45°", "π/4", "√2/2 ≈ 0.707", "√2/2 ≈ 0.707"},
    {60, "60°", "π/3", "√3/2 ≈ 0.866", "1/2"},
    {90, "90°", "π/2", "1", "0"},
    {120, "120°", "2π/3", "√3/2 ≈ 0.866", "−1/2"},
    {135, "135°", "3π/4", "√2/2 ≈ 0.707", "−√2/2 ≈ −0.707"},
    {150, "150°", "5π/6", "1/2", "−√3/2 ≈ −0.866"},
    {180, "180°", "π", "0", "−1"},
    {210, "210°", "7π/6", "−1/2", "−√3/2 ≈ −0.866"},
    {225, "225°", "5π/4", "−√2/2 ≈ −0.707", "−√2/2 ≈ −0.707"},
    {240, "240°", "4π/3", "−√3/2 ≈ −0.866", "−1/2"},
    {270, "270°", "3π/2", "−1", "0"},
    {300, "300°", "5π/3", "−√3/2 ≈ −0.866", "1/2"},
    {315, "315°", "7π/4", "−√2/2 ≈ −0.707", "√2/2 ≈ 0.707"},
    {330, "330°", "11π/6", "−1/2", "√3/2 ≈ 0.866"},
    {360, "360°", "2π", "0", "1"},
};

struct TReadoutLanguage {
    const char* Code;
    // Between θ and the value.
    const char* Between;
};

class ThetaReadoutTest : public ::testing::TestWithParam<TReadoutLanguage> {};

void PrintTo(const TReadoutLanguage& Case, std::ostream* Out) { *Out << Case.Code; }

TEST_P(ThetaReadoutTest, ReadsTheWorksheetAnglesExactly)
{
    const TLanguage Shown(GetParam().Code);
    const std::string Between = GetParam().Between;
    for (const TReadoutRow& Row : kWorksheetAngles)
        for (const bool Cosine : {false, true})
            for (const bool InRadians : {false, true}) {
                const std::string Want = std::string("θ = ") + (InRadians ? Row.InRadians : Row.InDegrees) +
                                         Between + (Cosine ? "cos θ = " : "sin θ = ") +
                                         (Cosine ? Row.Cosine : Row.Sine);
                EXPECT_EQ(ThetaReadout(Radians(Row.Degrees), Cosine, InRadians), Want);
            }
}

// Between the worksheet's angles: the value to three decimals, θ in tenths
// of a degree, or as a fraction of π where it is one.
TEST_P(ThetaReadoutTest, ReadsOtherAnglesToThreeDecimals)
{
    const TLanguage Shown(GetParam().Code);
    const std::string Between = GetParam().Between;
    EXPECT_EQ(ThetaReadout(Radians(10), false, false), "θ = 10°" + Between + "sin θ ≈ 0.174");
    EXPECT_EQ(ThetaReadout(Radians(10), true, true), "θ = π/18" + Between + "cos θ ≈ 0.985");
    EXPECT_EQ(ThetaReadout(Radians(100), true, false), "θ = 100°" + Between + "cos θ ≈ −0.174");
    EXPECT_EQ(ThetaReadout(Radians(45.5), false, false), "θ = 45.5°" + Between + "sin θ ≈ 0.713");
    EXPECT_EQ(ThetaReadout(Radians(45.5), false, true), "θ = 91π/360" + Between + "sin θ ≈ 0.713");
    EXPECT_EQ(ThetaReadout(2 * std::numbers::pi / 7, false, true), "θ = 2π/7" + Between + "sin θ ≈ 0.782");
    EXPECT_EQ(ThetaReadout(2 * std::numbers::pi / 7, false, false), "θ = 51.4°" + Between + "sin θ ≈ 0.782");
    EXPECT_EQ(ThetaReadout(1, false, true), "θ = 1.000" + Between + "sin θ ≈ 0.841");
}

// The blank columns between one inked stretch of a sprite and the next, left
// to right: the gaps between its letters.
std::vector<int> LetterGaps(const TSprite& Sprite, TPixel Ink)
{
    std::vector<int> Gaps;
    int Blank = -1;
    for (int X = 0; X < Sprite.Width; ++X) {
        bool Inked = false;
        for (int Y = 0; Y < Sprite.Height; ++Y)
            Inked = Inked || Sprite.Pixels[std::size_t(Y) * Sprite.Width + X] == Ink;
        if (!Inked) {
            if (Blank >= 0)
                ++Blank;
            continue;
        }
        if (Blank > 0)
            Gaps.push_back(Blank);
        Blank = 0;
    }
    return Gaps;
}

// The readout as the picture writes it: in English the comma follows the
// degree sign as closely as one figure follows another (the labels' face
// gives ° a whole cell, which read as "30° , sin θ"); in Japanese the
// ideographic space after it stays the whole cell it was.
TEST_P(ThetaReadoutTest, TheDegreeSignIsFollowedAsTheLanguageWritesIt)
{
    const TLanguage Shown(GetParam().Code);
    constexpr TPixel kInk = 0xFF00FF00u;
    TReadoutSprite Readout;
    // "θ = 30°, sin θ": θ, =, 3, 0, °, then what follows it.
    const std::vector<int> Gaps =
        LetterGaps(Readout.Text(ThetaReadout(Radians(30), false, false), kInk), kInk);
    ASSERT_GT(Gaps.size(), 5u);
    const int Figures = Gaps[2];
    const int AfterDegree = Gaps[4];
    if (std::string(GetParam().Code) == "en")
        EXPECT_LE(AfterDegree, Figures + 2) << "the comma stands by the degree sign";
    else
        EXPECT_GE(AfterDegree, kMinchoLabelFace.Find(U'°').Advance) << "a whole cell, then the wide space";
}

// Past one turn and below zero: θ with its turns and its sign, its value as
// at the angle it lands on in the first turn, where P stands and tan θ.

TEST(TurnsAngleText, SaysTheTurnsAndTheSign)
{
    const struct {
        double Degrees;
        const char* InDegrees;
        const char* InRadians;
    } Cases[] = {
        {0, "0°", "0"},
        {30, "30°", "π/6"},
        {360, "360°", "2π"},
        {390, "390° = 360° + 30°", "13π/6 = 2π + π/6"},
        {480, "480° = 360° + 120°", "8π/3 = 2π + 2π/3"},
        {720, "720° = 2 × 360°", "4π = 2 × 2π"},
        {715, "715° = 360° + 355°", "143π/36 = 2π + 71π/36"},
        {400.5, "400.5° = 360° + 40.5°", "89π/40 = 2π + 9π/40"},
        {-30, "−30°", "−π/6"},
        {-180, "−180°", "−π"},
        {-360, "−360°", "−2π"},
        {-390, "−390° = −360° − 30°", "−13π/6 = −2π − π/6"},
        {-720, "−720° = −2 × 360°", "−4π = −2 × 2π"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(TurnsAngleText(Radians(Case.Degrees), false), Case.InDegrees) << Case.Degrees;
        EXPECT_EQ(TurnsAngleText(Radians(Case.Degrees), true), Case.InRadians) << Case.Degrees;
        // The same angle as the exporter reads it, a fraction of 2π.
        EXPECT_EQ(TurnsAngleText(Case.Degrees * kTwoPi / 360, false), Case.InDegrees) << Case.Degrees;
    }
    EXPECT_EQ(SignedAngleText(Radians(-390), false), "−390°");
    EXPECT_EQ(SignedAngleText(Radians(-0.0), true), "0");
}

// The exact sine of a multiple of 15° from 0° to 345°, as the worksheet
// writes it: sin(D + 90°) is the cosine.
std::string ExactSine(int Degrees)
{
    const int D = ((Degrees % 360) + 360) % 360;
    const char* Size[] = {"0", "1/2", "√2/2 ≈ 0.707", "√3/2 ≈ 0.866", "1"};
    const int Quarter = D % 180 <= 90 ? D % 180 : 180 - D % 180;
    const int Index = Quarter == 0 ? 0 : Quarter == 30 ? 1 : Quarter == 45 ? 2 : Quarter == 60 ? 3 : 4;
    std::string Text = Size[Index];
    if (D > 180 && Index != 0) {
        // Both the value and its decimal take the sign.
        Text = "−" + Text;
        if (const std::size_t At = Text.find("≈ "); At != std::string::npos)
            Text.insert(At + std::string("≈ ").size(), "−");
    }
    return Text;
}

// The angle's own text, written here from the degrees: the sign, the size
// in degrees or as a fraction of π in lowest terms, and past a turn the
// whole turns and the rest.
std::string Size(int Degrees, bool InRadians)
{
    if (!InRadians)
        return std::to_string(Degrees) + "°";
    if (Degrees == 0)
        return "0";
    const int G = std::gcd(Degrees, 180);
    const int N = Degrees / G;
    const int M = 180 / G;
    return (N == 1 ? "" : std::to_string(N)) + "π" + (M == 1 ? "" : "/" + std::to_string(M));
}

std::string Expected(int Degrees, bool InRadians)
{
    const std::string Sign = Degrees < 0 ? "−" : "";
    const int A = std::abs(Degrees);
    std::string Text = Sign + Size(A, InRadians);
    if (A <= 360)
        return Text;
    const int Turns = A / 360;
    const int Rest = A % 360;
    const std::string Turn = Size(360, InRadians);
    Text += " = " + Sign + (Turns == 1 ? Turn : std::to_string(Turns) + " × " + Turn);
    if (Rest != 0)
        Text += (Degrees < 0 ? " − " : " + ") + Size(Rest, InRadians);
    return Text;
}

// Every multiple of 30° and 45° of two turns each way, sine and cosine,
// degrees and radians: θ with its turns, the value exact, as at the angle
// it lands on in the first turn.
TEST_P(ThetaReadoutTest, ReadsEveryMultipleOf30And45DegreesOfTwoTurnsEachWayExactly)
{
    const TLanguage Shown(GetParam().Code);
    int Count = 0;
    for (int Degrees = -720; Degrees <= 720; Degrees += 15) {
        if (Degrees % 30 != 0 && Degrees % 45 != 0)
            continue;
        ++Count;
        for (const bool Cosine : {false, true})
            for (const bool InRadians : {false, true}) {
                const std::string Want = "θ = " + Expected(Degrees, InRadians) + GetParam().Between +
                                         (Cosine ? "cos θ = " : "sin θ = ") +
                                         ExactSine(Cosine ? Degrees + 90 : Degrees);
                EXPECT_EQ(ThetaReadout(Radians(Degrees), Cosine, InRadians), Want)
                    << Degrees << "°" << (Cosine ? " cos" : " sin") << (InRadians ? " rad" : " deg");
            }
    }
    EXPECT_EQ(Count, 4 * 16 + 1);
}

// Away from them: three decimals, the turns still told.
TEST_P(ThetaReadoutTest, ReadsOtherAnglesPastATurnToThreeDecimals)
{
    const TLanguage Shown(GetParam().Code);
    const std::string Between = GetParam().Between;
    EXPECT_EQ(ThetaReadout(Radians(370), false, false), "θ = 370° = 360° + 10°" + Between + "sin θ ≈ 0.174");
    EXPECT_EQ(ThetaReadout(Radians(-10), false, false), "θ = −10°" + Between + "sin θ ≈ −0.174");
    EXPECT_EQ(ThetaReadout(Radians(-370), true, true),
              "θ = −37π/18 = −2π − π/18" + Between + "cos θ ≈ 0.985");
}

// Where P stands and tan θ, at special and other angles, in every turn.
TEST(ThetaDetails, SayWhereThePointStandsAndTheTangent)
{
    const struct {
        const char* Language;
        double Degrees;
        const char* Point;
        const char* Place;
        const char* Tangent;
    } Cases[] = {
        {"ja", 30, "Ｐ = (√3/2, 1/2)", "第１象限", "tan θ = √3/3 ≈ 0.577"},
        {"ja", 390, "Ｐ = (√3/2, 1/2)", "第１象限", "tan θ = √3/3 ≈ 0.577"},
        {"ja", -330, "Ｐ = (√3/2, 1/2)", "第１象限", "tan θ = √3/3 ≈ 0.577"},
        {"ja", 135, "Ｐ = (−√2/2, √2/2)", "第２象限", "tan θ = −1"},
        {"ja", -120, "Ｐ = (−1/2, −√3/2)", "第３象限", "tan θ = √3 ≈ 1.732"},
        {"ja", 660, "Ｐ = (1/2, −√3/2)", "第４象限", "tan θ = −√3 ≈ −1.732"},
        {"ja", 0, "Ｐ = (1, 0)", "ｘ軸上", "tan θ = 0"},
        {"ja", -540, "Ｐ = (−1, 0)", "ｘ軸上", "tan θ = 0"},
        {"ja", 90, "Ｐ = (0, 1)", "ｙ軸上", "tan θ は値なし"},
        {"ja", -90, "Ｐ = (0, −1)", "ｙ軸上", "tan θ は値なし"},
        {"ja", 10, "Ｐ = (0.985, 0.174)", "第１象限", "tan θ ≈ 0.176"},
        {"en", 30, "P = (√3/2, 1/2)", "quadrant I", "tan θ = √3/3 ≈ 0.577"},
        {"en", 210, "P = (−√3/2, −1/2)", "quadrant III", "tan θ = √3/3 ≈ 0.577"},
        {"en", -45, "P = (√2/2, −√2/2)", "quadrant IV", "tan θ = −1"},
        {"en", 450, "P = (0, 1)", "on the y axis", "tan θ: no value"},
        {"en", 720, "P = (1, 0)", "on the x axis", "tan θ = 0"},
        {"en", 100, "P = (−0.174, 0.985)", "quadrant II", "tan θ ≈ −5.671"},
    };
    for (const auto& Case : Cases) {
        const TLanguage Shown(Case.Language);
        const TThetaDetails Details = ThetaDetails(Radians(Case.Degrees));
        EXPECT_EQ(Details.Point, Case.Point) << Case.Language << " " << Case.Degrees;
        EXPECT_EQ(Details.Place, Case.Place) << Case.Language << " " << Case.Degrees;
        EXPECT_EQ(Details.Tangent, Case.Tangent) << Case.Language << " " << Case.Degrees;
    }
}

// What assistive technology is told of θ set by hand: the readout with each
// value's sign, a zero with none, then where P stands; for the sine, the
// cosine and both, in both languages.
TEST(ThetaSpoken, SaysEachValuesSignThenWherePStands)
{
    const struct {
        const char* Language;
        double Degrees;
        bool Cosine;
        bool Both;
        bool InRadians;
        const char* Said;
    } Cases[] = {
        {"en", 150, false, false, false,
         "θ = 150°, sin θ = 1/2, positive. P = (−√3/2, 1/2), quadrant II, tan θ = −√3/3 ≈ −0.577"},
        {"en", 150, true, false, false,
         "θ = 150°, cos θ = −√3/2 ≈ −0.866, negative. P = (−√3/2, 1/2), quadrant II, tan θ = −√3/3 ≈ −0.577"},
        {"en", 0, true, false, false, "θ = 0°, cos θ = 1, positive. P = (1, 0), on the x axis, tan θ = 0"},
        {"en", 180, false, false, false, "θ = 180°, sin θ = 0. P = (−1, 0), on the x axis, tan θ = 0"},
        {"en", 90, true, false, false, "θ = 90°, cos θ = 0. P = (0, 1), on the y axis, tan θ: no value"},
        {"en", 270, false, false, false,
         "θ = 270°, sin θ = −1, negative. P = (0, −1), on the y axis, tan θ: no value"},
        {"en", 300, true, false, false,
         "θ = 300°, cos θ = 1/2, positive. P = (1/2, −√3/2), quadrant IV, tan θ = −√3 ≈ −1.732"},
        {"en", 10, false, false, false,
         "θ = 10°, sin θ ≈ 0.174, positive. P = (0.985, 0.174), quadrant I, tan θ ≈ 0.176"},
        {"en", 390, false, false, true,
         "θ = 13π/6 = 2π + π/6, sin θ = 1/2, positive. P = (√3/2, 1/2), quadrant I, tan θ = √3/3 ≈ 0.577"},
        {"en", 225, false, true, false,
         "θ = 225°, sin θ = −√2/2 ≈ −0.707, negative; cos θ = −√2/2 ≈ −0.707, negative. "
         "P = (−√2/2, −√2/2), quadrant III, tan θ = 1"},
        {"en", 90, true, true, false,
         "θ = 90°, sin θ = 1, positive; cos θ = 0. P = (0, 1), on the y axis, tan θ: no value"},
        {"ja", 150, false, false, false,
         "θ = 150°　sin θ = 1/2　正。Ｐ = (−√3/2, 1/2)　第２象限　tan θ = −√3/3 ≈ −0.577"},
        {"ja", 150, true, false, false,
         "θ = 150°　cos θ = −√3/2 ≈ −0.866　負。Ｐ = (−√3/2, 1/2)　第２象限　tan θ = −√3/3 ≈ −0.577"},
        {"ja", 180, false, false, false, "θ = 180°　sin θ = 0。Ｐ = (−1, 0)　ｘ軸上　tan θ = 0"},
        {"ja", 270, false, false, false, "θ = 270°　sin θ = −1　負。Ｐ = (0, −1)　ｙ軸上　tan θ は値なし"},
        {"ja", 60, true, false, true,
         "θ = π/3　cos θ = 1/2　正。Ｐ = (1/2, √3/2)　第１象限　tan θ = √3 ≈ 1.732"},
        {"ja", -30, false, false, false,
         "θ = −30°　sin θ = −1/2　負。Ｐ = (√3/2, −1/2)　第４象限　tan θ = −√3/3 ≈ −0.577"},
        {"ja", 225, true, true, false,
         "θ = 225°　sin θ = −√2/2 ≈ −0.707　負、cos θ = −√2/2 ≈ −0.707　負。"
         "Ｐ = (−√2/2, −√2/2)　第３象限　tan θ = 1"},
        {"ja", 90, false, true, false,
         "θ = 90°　sin θ = 1　正、cos θ = 0。Ｐ = (0, 1)　ｙ軸上　tan θ は値なし"},
    };
    for (const auto& Case : Cases) {
        const TLanguage Shown(Case.Language);
        EXPECT_EQ(ThetaSpoken(Radians(Case.Degrees), Case.Cosine, Case.InRadians, Case.Both), Case.Said)
            << Case.Language << " " << Case.Degrees << (Case.Cosine ? " cos" : " sin")
            << (Case.Both ? " both" : "");
    }
}

// At every special angle of two turns either way the sign told is the
// value's, and the picture's readout says none.
TEST(ThetaSpoken, TheSignIsTheValuesAtEverySpecialAngle)
{
    const TLanguage Shown("en");
    for (int Degrees = -720; Degrees <= 720; Degrees += 15) {
        if (Degrees % 30 != 0 && Degrees % 45 != 0)
            continue;
        for (const bool Cosine : {false, true}) {
            const double Value = Cosine ? std::cos(Radians(Degrees)) : std::sin(Radians(Degrees));
            const std::string Said = ThetaSpoken(Radians(Degrees), Cosine, false);
            const std::string Sign = std::abs(Value) < 1e-9 ? "" : Value > 0 ? ", positive" : ", negative";
            EXPECT_TRUE(Said.starts_with(ThetaReadout(Radians(Degrees), Cosine, false) + Sign + ". "))
                << Degrees << (Cosine ? " cos: " : " sin: ") << Said;
            EXPECT_EQ(ThetaReadout(Radians(Degrees), Cosine, false).find("tive"), std::string::npos);
        }
    }
}

// tan θ has no value exactly where P lies on the y axis: at 90° + n·180°,
// of every turn.
TEST(ThetaDetails, TheTangentHasNoValueOnlyOnTheYAxis)
{
    const TLanguage Shown("en");
    for (int Degrees = -720; Degrees <= 720; Degrees += 15) {
        const bool OnY = ((Degrees % 180) + 180) % 180 == 90;
        EXPECT_EQ(ThetaDetails(Radians(Degrees)).Tangent == "tan θ: no value", OnY) << Degrees;
        EXPECT_EQ(ThetaDetails(Radians(Degrees)).Place == "on the y axis", OnY) << Degrees;
    }
}

// With both curves shown the readout gives both values, the sine's first.
TEST_P(ThetaReadoutTest, ReadsBothValuesWithBothCurves)
{
    const TLanguage Shown(GetParam().Code);
    const std::string Between = GetParam().Between;
    for (const bool Cosine : {false, true}) {
        EXPECT_EQ(ThetaReadout(Radians(30), Cosine, false, true),
                  "θ = 30°" + Between + "sin θ = 1/2, cos θ = √3/2 ≈ 0.866");
        EXPECT_EQ(ThetaReadout(Radians(135), Cosine, true, true),
                  "θ = 3π/4" + Between + "sin θ = √2/2 ≈ 0.707, cos θ = −√2/2 ≈ −0.707");
        EXPECT_EQ(ThetaReadout(Radians(10), Cosine, false, true),
                  "θ = 10°" + Between + "sin θ ≈ 0.174, cos θ ≈ 0.985");
    }
}

// The picture's readout with both curves: θ, then the sine's value and the
// cosine's a line each, then where P stands.
TEST_P(ThetaReadoutTest, WritesBothValuesALineEach)
{
    const TLanguage Shown(GetParam().Code);
    const std::vector<std::string> One = ThetaReadoutLines(Radians(390), true, false);
    const std::vector<std::string> Both = ThetaReadoutLines(Radians(390), true, false, true);
    ASSERT_EQ(Both.size(), One.size() + 1);
    EXPECT_EQ(Both[0], One[0]);
    EXPECT_EQ(Both[1], "sin θ = 1/2");
    EXPECT_EQ(Both[2], "cos θ = √3/2 ≈ 0.866");
    EXPECT_EQ(Both[2], One[1]);
    EXPECT_EQ(std::vector<std::string>(Both.begin() + 3, Both.end()),
              std::vector<std::string>(One.begin() + 2, One.end()));
}

// Every exact level: its text, and every solution in 0 ≤ θ < 2π, for both
// curves in both units.
struct TLevelRow {
    double Level;
    const char* Text;
    const char* SineDegrees;
    const char* SineRadians;
    const char* CosineDegrees;
    const char* CosineRadians;
};

const TLevelRow kExactLevelRows[] = {
    {-1, "−1", "270°", "3π/2", "180°", "π"},
    {-std::numbers::sqrt3 / 2, "−√3/2", "240°, 300°", "4π/3, 5π/3", "150°, 210°", "5π/6, 7π/6"},
    {-std::numbers::sqrt2 / 2, "−√2/2", "225°, 315°", "5π/4, 7π/4", "135°, 225°", "3π/4, 5π/4"},
    {-0.5, "−1/2", "210°, 330°", "7π/6, 11π/6", "120°, 240°", "2π/3, 4π/3"},
    {0, "0", "0°, 180°", "0, π", "90°, 270°", "π/2, 3π/2"},
    {0.5, "1/2", "30°, 150°", "π/6, 5π/6", "60°, 300°", "π/3, 5π/3"},
    {std::numbers::sqrt2 / 2, "√2/2", "45°, 135°", "π/4, 3π/4", "45°, 315°", "π/4, 7π/4"},
    {std::numbers::sqrt3 / 2, "√3/2", "60°, 120°", "π/3, 2π/3", "30°, 330°", "π/6, 11π/6"},
    {1, "1", "90°", "π/2", "0°", "0"},
};

class LevelReadoutTest : public ::testing::TestWithParam<TReadoutLanguage> {};

void PrintTo(const TLevelRow& Row, std::ostream* Out) { *Out << Row.Text; }

TEST_P(LevelReadoutTest, ListsEverySolutionExactlyAtTheExactLevels)
{
    const TLanguage Shown(GetParam().Code);
    // "sin θ = 1/2　θ = …" in Japanese, "sin θ = 1/2: θ = …" in English.
    const std::string After = std::string_view(GetParam().Code) == "ja" ? "　θ = " : ": θ = ";
    ASSERT_EQ(std::size(kExactLevelRows), ExactLevels().size());
    for (std::size_t I = 0; I < std::size(kExactLevelRows); ++I) {
        const TLevelRow& Row = kExactLevelRows[I];
        EXPECT_EQ(ExactLevels()[I], Row.Level);
        EXPECT_EQ(LevelText(Row.Level), Row.Text);
        const std::string Level = std::string(" = ") + Row.Text + After;
        const TCurveChoice Sine = TCurveChoice::Of(false);
        const TCurveChoice Cosine = TCurveChoice::Of(true);
        EXPECT_EQ(LevelReadout(Sine, Row.Level, false), "sin θ" + Level + Row.SineDegrees);
        EXPECT_EQ(LevelReadout(Sine, Row.Level, true), "sin θ" + Level + Row.SineRadians);
        EXPECT_EQ(LevelReadout(Cosine, Row.Level, false), "cos θ" + Level + Row.CosineDegrees);
        EXPECT_EQ(LevelReadout(Cosine, Row.Level, true), "cos θ" + Level + Row.CosineRadians);
    }
}

// Between the exact levels: the level and its angles to three decimals.
TEST_P(LevelReadoutTest, ListsOtherSolutionsToThreeDecimals)
{
    const TLanguage Shown(GetParam().Code);
    const std::string After = std::string_view(GetParam().Code) == "ja" ? "　θ ≈ " : ": θ ≈ ";
    EXPECT_EQ(LevelReadout(TCurveChoice::Of(false), 0.3, false),
              "sin θ = 0.300" + After + "17.458°, 162.542°");
    EXPECT_EQ(LevelReadout(TCurveChoice::Of(false), 0.3, true), "sin θ = 0.300" + After + "0.305, 2.837");
    EXPECT_EQ(LevelReadout(TCurveChoice::Of(true), -0.25, false),
              "cos θ = −0.250" + After + "104.478°, 255.522°");
    EXPECT_EQ(LevelReadout(TCurveChoice::Of(true), 0.999, true), "cos θ = 0.999" + After + "0.045, 6.238");
}

INSTANTIATE_TEST_SUITE_P(Languages, LevelReadoutTest,
                         ::testing::Values(TReadoutLanguage{"ja", "　"}, TReadoutLanguage{"en", ", "}),
                         ::testing::PrintToStringParamName());

// The solutions are where the curve takes the level, in 0 ≤ θ < 2π, in
// order; one at ±1, two elsewhere.
TEST(LevelSolutions, AreWhereTheCurveTakesTheLevel)
{
    for (const bool Cosine : {false, true})
        for (int Thousandths = -1000; Thousandths <= 1000; Thousandths += 25) {
            const double K = Thousandths / 1000.0;
            const TCurveChoice Curve = TCurveChoice::Of(Cosine);
            const std::vector<double> Solutions = LevelSolutions(Curve, K);
            ASSERT_EQ(Solutions.size(), std::abs(Thousandths) == 1000 ? 1u : 2u) << K;
            for (const double Theta : Solutions) {
                EXPECT_GE(Theta, 0);
                EXPECT_LT(Theta, kTwoPi);
                EXPECT_NEAR(CurveHeight(Curve, Theta), K, 1e-12) << K;
            }
            EXPECT_TRUE(std::is_sorted(Solutions.begin(), Solutions.end()));
        }
}

INSTANTIATE_TEST_SUITE_P(Languages, ThetaReadoutTest,
                         ::testing::Values(TReadoutLanguage{"ja", "　"}, TReadoutLanguage{"en", ", "}),
                         ::testing::PrintToStringParamName());

// The readout's lines joined for a low room: each way joins short lines
// with ", " and leaves the rest as they were, the fewest lines last; past
// the last way there is none.
TEST(ThetaReadoutJoined, JoinsShortLinesOneWayAfterAnother)
{
    const TLanguage English("en");
    struct TWay {
        bool Both;
        int Way;
        std::vector<std::string> Lines;
    };
    const TWay Ways[] = {
        {false,
         0,
         {"θ = 405° = 360° + 45°", "sin θ = √2/2 ≈ 0.707", "P = (√2/2, √2/2)", "quadrant I", "tan θ = 1"}},
        {false,
         1,
         {"θ = 405° = 360° + 45°", "sin θ = √2/2 ≈ 0.707", "P = (√2/2, √2/2)", "quadrant I, tan θ = 1"}},
        {false,
         2,
         {"θ = 405° = 360° + 45°", "sin θ = √2/2 ≈ 0.707", "P = (√2/2, √2/2), quadrant I", "tan θ = 1"}},
        {false,
         3,
         {"θ = 405° = 360° + 45°", "sin θ = √2/2 ≈ 0.707", "P = (√2/2, √2/2), quadrant I, tan θ = 1"}},
        {true,
         3,
         {"θ = 405° = 360° + 45°", "sin θ = √2/2 ≈ 0.707, cos θ = √2/2 ≈ 0.707", "P = (√2/2, √2/2)",
          "quadrant I", "tan θ = 1"}},
        {true,
         7,
         {"θ = 405° = 360° + 45°", "sin θ = √2/2 ≈ 0.707, cos θ = √2/2 ≈ 0.707",
          "P = (√2/2, √2/2), quadrant I, tan θ = 1"}},
    };
    for (const TWay& Way : Ways)
        EXPECT_EQ(ThetaReadoutLinesJoined(Radians(405), false, false, Way.Both, Way.Way), Way.Lines)
            << Way.Both << " " << Way.Way;
    EXPECT_FALSE(ThetaReadoutLinesJoined(Radians(405), false, false, false, 4));
    EXPECT_FALSE(ThetaReadoutLinesJoined(Radians(405), false, false, true, 8));
    EXPECT_FALSE(ThetaReadoutLinesJoined(Radians(405), false, false, true, -1));
    // The ways never join θ's own line, and hold every text of the lines.
    for (const bool Both : {false, true})
        for (int Way = 0; const auto Lines = ThetaReadoutLinesJoined(Radians(150), true, true, Both, Way);
             ++Way) {
            const std::vector<std::string> All = ThetaReadoutLines(Radians(150), true, true, Both);
            EXPECT_EQ(Lines->front(), All.front());
            std::string Joined, Each;
            for (const std::string& Line : *Lines)
                Joined += Line + ", ";
            for (const std::string& Line : All)
                Each += Line + ", ";
            EXPECT_EQ(Joined, Each) << Both << " " << Way;
        }
}

// The solutions in two lines say what the one line says.
TEST(LevelReadoutTwoLines, SayWhatTheOneLineSays)
{
    for (const char* Code : {"ja", "en"}) {
        const TLanguage Language(Code);
        for (const bool InRadians : {false, true})
            for (const double K : {0.5, -std::sqrt(3.0) / 2, 0.3, 1.0}) {
                const TCurveChoice Curve = TCurveChoice::Of(K > 0.4);
                const std::array<std::string, 2> Two = LevelReadoutLines(Curve, K, InRadians);
                const std::string One = LevelReadout(Curve, K, InRadians);
                EXPECT_EQ(One.find(Two[0]), 0u) << One;
                // The angles after "θ = " or "θ ≈ ", as the one line ends.
                EXPECT_EQ(One.substr(One.size() - (Two[1].size() - std::string("θ = ").size())),
                          Two[1].substr(std::string("θ = ").size()))
                    << One;
            }
    }
}

} // namespace

namespace {

// Every letter the readouts beside the picture write is drawn from the
// labels' face (or is one of the two signs the readout draws itself): a
// letter the face lacks would show as "?" on the picture.
TEST(ReadoutLetters, AreAllInTheLabelsFace)
{
    const auto Missing = [](const std::string& Text) {
        std::string Lacked;
        ForEachCodePoint(Text, [&](char32_t Code) {
            if (Code != U'√' && Code != U'≈' && kMinchoLabelFace.Find(Code).Code != Code) {
                char Name[16];
                std::snprintf(Name, sizeof Name, "U+%04X ", static_cast<unsigned>(Code));
                Lacked += Name;
            }
        });
        return Lacked;
    };
    for (const char* Code : {"ja", "en"}) {
        const TLanguage Speaking(Code);
        std::vector<std::string> Texts{std::string(Tr("１回転（円柱の側面）"))};
        for (const bool Cosine : {false, true})
            for (const bool InRadians : {false, true}) {
                for (int Degrees = -720; Degrees <= 720; Degrees += 15)
                    for (const bool Both : {false, true})
                        for (int Way = 0; const auto Lines = ThetaReadoutLinesJoined(Radians(Degrees), Cosine,
                                                                                     InRadians, Both, Way);
                             ++Way)
                            Texts.insert(Texts.end(), Lines->begin(), Lines->end());
                for (const double K : ExactLevels()) {
                    Texts.push_back(LevelReadout(TCurveChoice::Of(Cosine), K, InRadians));
                    for (const std::string& Line : LevelReadoutLines(TCurveChoice::Of(Cosine), K, InRadians))
                        Texts.push_back(Line);
                }
                Texts.push_back(LevelReadout(TCurveChoice::Of(Cosine), 0.3, InRadians));
            }
        for (const std::string& Text : Texts)
            EXPECT_EQ(Missing(Text), "") << Code << ": " << Text;
    }
}

} // namespace
