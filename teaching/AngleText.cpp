/*
 * Whole degrees become text directly, or are reduced against a half turn by their greatest common
 * divisor.
 */
#include "AngleText.h"

#include <numeric>

std::string AngleText(TDegrees Angle, bool InRadians)
{
    if (!InRadians)
        return std::to_string(Angle.Value) + "°";
    // Degrees * π / 180, as a fraction of π in lowest terms.
    constexpr int kHalfTurn = 180;
    // 135 and 180 share 45, giving 3 over 4; 0 shares 180, giving 0 over 1.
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
