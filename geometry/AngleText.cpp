// Angles and numbers as the lesson writes them: in degrees, as fractions of
// π, and to a few decimals with the minus sign.

#include "AngleText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <string_view>

std::string AngleText(TDegrees Angle, bool InRadians)
{
    if (!InRadians)
        return std::to_string(Angle.Value) + "°";
    // Degrees * π / 180, as a fraction of π in lowest terms.
    constexpr int kHalfTurn = 180;
    const int Divisor = std::gcd(Angle.Value, kHalfTurn);
    const int Numerator = Angle.Value / Divisor;
    const int Denominator = kHalfTurn / Divisor;
    if (Numerator == 0)
        return "0";
    std::string Text = Numerator == 1 ? std::string() : std::to_string(Numerator);
    Text += "π";
    if (Denominator != 1) {
        Text += '/';
        Text += std::to_string(Denominator);
    }
    return Text;
}

namespace {

// Angles this near a whole degree, or a fraction of π, are taken as it: what
// stands between is the rounding of the arithmetic that made them.
constexpr double kSameAngle = 1e-9;
constexpr int kLargestPiDenominator = 360;
constexpr double kTwoPiTurn = 2 * std::numbers::pi;

} // namespace

std::string DecimalText(double Value, int Decimals)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, std::abs(Value));
    const bool Zero = std::string_view(Text).find_first_not_of("0.") == std::string_view::npos;
    return (Value < 0 && !Zero ? "−" : "") + std::string(Text);
}

std::string AngleText(TRadians Angle, bool InRadians)
{
    const double Degrees = Angle.Value * 180 / std::numbers::pi;
    const double Whole = std::round(Degrees);
    if (std::abs(Degrees - Whole) < kSameAngle && std::abs(Whole) < 1e9)
        return AngleText(TDegrees{static_cast<int>(Whole)}, InRadians);
    if (!InRadians)
        return DecimalText(Degrees, 1) + "°";
    const double Turns = Angle.Value / std::numbers::pi;
    for (int Denominator = 1; Denominator <= kLargestPiDenominator; ++Denominator) {
        const double Numerator = std::round(Turns * Denominator);
        if (std::abs(Turns * Denominator - Numerator) < kSameAngle * Denominator &&
            std::abs(Numerator) < 1e9) {
            const int N = static_cast<int>(Numerator);
            std::string Text = N == 1    ? ""
                               : N == -1 ? "−"
                               : N < 0   ? "−" + std::to_string(-N)
                                         : std::to_string(N);
            return Text + "π/" + std::to_string(Denominator);
        }
    }
    return DecimalText(Angle.Value, 3);
}

std::string SignedAngleText(double Theta, bool InRadians)
{
    const std::string Size = AngleText(TRadians{std::abs(Theta)}, InRadians);
    return (Theta < 0 && Size != "0" && Size != "0°" ? "−" : "") + Size;
}

std::string TurnsAngleText(double Theta, bool InRadians)
{
    const double Size = std::abs(Theta);
    const std::string Angle = SignedAngleText(Theta, InRadians);
    const std::string Sign = Angle.starts_with("−") ? "−" : "";
    // Whole turns, and what is left of the last one, told apart from the
    // rounding of the arithmetic that made them.
    const double Turns = std::floor(Size / kTwoPiTurn + kSameAngle);
    if (Turns < 1 || (Turns == 1 && std::abs(Size - kTwoPiTurn) < kSameAngle))
        return Angle;
    const double Rest = std::max(Size - Turns * kTwoPiTurn, 0.0);
    const std::string Turn = AngleText(TDegrees{360}, InRadians);
    const std::string Whole = Turns == 1 ? Sign + Turn : Sign + DecimalText(Turns, 0) + " × " + Turn;
    if (Rest < kSameAngle)
        return Angle + " = " + Whole;
    return Angle + " = " + Whole + (Theta < 0 ? " − " : " + ") + AngleText(TRadians{Rest}, InRadians);
}
