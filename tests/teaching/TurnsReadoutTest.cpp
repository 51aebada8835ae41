// The readout of an angle set by hand past one turn and below zero, in both
// units and both languages: θ with its turns, its sine or cosine, where P
// stands and tan θ.

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "AngleText.h"
#include "Formulas.h"
#include "Texts.h"
#include "ThetaReadout.h"

namespace {

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }

class TLanguage {
public:
    explicit TLanguage(const char* Code) : FWas(Language()) { SetLanguage(Code); }
    ~TLanguage() { SetLanguage(FWas); }
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

private:
    std::string FWas;
};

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

struct TLanguageCase {
    const char* Code;
    const char* Between;
};

class TurnsReadoutTest : public ::testing::TestWithParam<TLanguageCase> {};

void PrintTo(const TLanguageCase& Case, std::ostream* Out) { *Out << Case.Code; }

// Every multiple of 30° and 45° of two turns each way, sine and cosine,
// degrees and radians: θ with its turns, the value exact, as at the angle
// it lands on in the first turn.
TEST_P(TurnsReadoutTest, ReadsEveryMultipleOf30And45DegreesExactly)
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
TEST_P(TurnsReadoutTest, ReadsOtherAnglesPastATurnToThreeDecimals)
{
    const TLanguage Shown(GetParam().Code);
    const std::string Between = GetParam().Between;
    EXPECT_EQ(ThetaReadout(Radians(370), false, false), "θ = 370° = 360° + 10°" + Between + "sin θ ≈ 0.174");
    EXPECT_EQ(ThetaReadout(Radians(-10), false, false), "θ = −10°" + Between + "sin θ ≈ −0.174");
    EXPECT_EQ(ThetaReadout(Radians(-370), true, true),
              "θ = −37π/18 = −2π − π/18" + Between + "cos θ ≈ 0.985");
}

INSTANTIATE_TEST_SUITE_P(Languages, TurnsReadoutTest,
                         ::testing::Values(TLanguageCase{"ja", "　"}, TLanguageCase{"en", ", "}),
                         ::testing::PrintToStringParamName());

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

} // namespace
