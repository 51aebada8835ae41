// The readout of an angle set by hand, and the exact values it and the
// worksheet's answers write.

#include "ThetaReadout.h"

#include <cmath>
#include <numbers>
#include <span>

#include "AngleText.h"
#include "Texts.h"

namespace {

// A value this near an exact one is it: what stands between is the rounding
// of the sine or cosine at an angle that is a multiple of 30° or 45°.
constexpr double kSameValue = 1e-9;
constexpr int kValueDecimals = 3;

} // namespace

namespace {

struct TExact {
    double Size;
    const char* Text;
    // A root is shown with its decimal beside it.
    bool Root;
};

// Value's short exact form among Forms, with its sign: "−√3/2"; none when
// it has none there.
std::optional<std::string> ExactForm(double Value, std::span<const TExact> Forms, bool WithDecimal)
{
    for (const TExact& Exact : Forms) {
        if (std::abs(std::abs(Value) - Exact.Size) > kSameValue)
            continue;
        const std::string Sign = Value < -kSameValue ? "−" : "";
        std::string Text = Sign + Exact.Text;
        if (Exact.Root && WithDecimal)
            Text += " ≈ " + DecimalText(Value, kValueDecimals);
        return Text;
    }
    return std::nullopt;
}

// The sine's and cosine's values at the multiples of 30° and 45°, and the
// tangent's.
constexpr TExact kSineForms[] = {{0.0, "0", false},
                                 {0.5, "1/2", false},
                                 {std::numbers::sqrt2 / 2, "√2/2", true},
                                 {std::numbers::sqrt3 / 2, "√3/2", true},
                                 {1.0, "1", false}};
constexpr TExact kTangentForms[] = {{0.0, "0", false},
                                    {std::numbers::sqrt3 / 3, "√3/3", true},
                                    {1.0, "1", false},
                                    {std::numbers::sqrt3, "√3", true}};

// A coordinate of P: exact where it has a short form, else to three decimals.
std::string CoordinateText(double Value)
{
    return ExactForm(Value, kSineForms, false).value_or(DecimalText(Value, kValueDecimals));
}

// "sin θ = 1/2", or "sin θ ≈ 0.174".
std::string ValueText(double Theta, bool Cosine)
{
    const double Value = Cosine ? std::cos(Theta) : std::sin(Theta);
    const std::string_view Function = Cosine ? Tr("cos θ") : Tr("sin θ");
    const std::optional<std::string> Exact = ExactForm(Value, kSineForms, true);
    return Exact ? TrFormat("{1} = {2}", {Function, *Exact})
                 : TrFormat("{1} ≈ {2}", {Function, DecimalText(Value, kValueDecimals)});
}

// ValueText with the value's sign as assistive technology is told it:
// "sin θ = 1/2, positive"; a zero is neither.
std::string SpokenValueText(double Theta, bool Cosine)
{
    const double Value = Cosine ? std::cos(Theta) : std::sin(Theta);
    const std::string Text = ValueText(Theta, Cosine);
    if (std::abs(Value) < kSameValue)
        return Text;
    if (Value > 0)
        return TrFormat("{1}　正", {Text});
    return TrFormat("{1}　負", {Text});
}

} // namespace

std::optional<std::string> ExactValueText(double Value) { return ExactForm(Value, kSineForms, true); }

std::string ThetaReadout(double Theta, bool Cosine, bool InRadians, bool Both)
{
    const double Value = Cosine ? std::cos(Theta) : std::sin(Theta);
    const std::string Angle = TurnsAngleText(Theta, InRadians);
    if (Both)
        return TrFormat("θ = {1}　{2}, {3}", {Angle, ValueText(Theta, false), ValueText(Theta, true)});
    const std::string_view Function = Cosine ? Tr("cos θ") : Tr("sin θ");
    if (const std::optional<std::string> Exact = ExactValueText(Value))
        return TrFormat("θ = {1}　{2} = {3}", {Angle, Function, *Exact});
    return TrFormat("θ = {1}　{2} ≈ {3}", {Angle, Function, DecimalText(Value, kValueDecimals)});
}

TThetaDetails ThetaDetails(double Theta)
{
    const double C = std::cos(Theta);
    const double S = std::sin(Theta);
    TThetaDetails Details;
    Details.Point = TrFormat("Ｐ = ({1}, {2})", {CoordinateText(C), CoordinateText(S)});
    const bool OnX = std::abs(S) < kSameValue;
    const bool OnY = std::abs(C) < kSameValue;
    if (OnX)
        Details.Place = Tr("ｘ軸上");
    else if (OnY)
        Details.Place = Tr("ｙ軸上");
    else {
        const std::string_view kQuadrants[] = {Tr("第１象限"), Tr("第２象限"), Tr("第３象限"),
                                               Tr("第４象限")};
        const int Quadrant = S > 0 ? (C > 0 ? 0 : 1) : (C < 0 ? 2 : 3);
        Details.Place = kQuadrants[Quadrant];
    }
    if (OnY)
        Details.Tangent = Tr("tan θ は値なし");
    else if (const std::optional<std::string> Exact = ExactForm(S / C, kTangentForms, true))
        Details.Tangent = TrFormat("tan θ = {1}", {*Exact});
    else
        Details.Tangent = TrFormat("tan θ ≈ {1}", {DecimalText(S / C, kValueDecimals)});
    return Details;
}

std::vector<std::string> ThetaReadoutLines(double Theta, bool Cosine, bool InRadians, bool Both)
{
    const TThetaDetails Details = ThetaDetails(Theta);
    std::vector<std::string> Lines{TrFormat("θ = {1}", {TurnsAngleText(Theta, InRadians)})};
    if (Both) {
        Lines.push_back(ValueText(Theta, false));
        Lines.push_back(ValueText(Theta, true));
    } else {
        Lines.push_back(ValueText(Theta, Cosine));
    }
    Lines.insert(Lines.end(), {Details.Point, Details.Place, Details.Tangent});
    return Lines;
}

std::optional<std::vector<std::string>> ThetaReadoutLinesJoined(double Theta, bool Cosine, bool InRadians,
                                                                bool Both, int Way)
{
    // The joins, each the line it joins to the next, counted from the end
    // (1: the place to tan θ, 2: P to the place), or the sine's value to the
    // cosine's; the fewest lines first.
    constexpr int kValues = -1;
    static const std::vector<std::vector<int>> kOne{{}, {1}, {2}, {1, 2}};
    static const std::vector<std::vector<int>> kBoth{{},           {1},          {2},    {kValues},
                                                     {1, kValues}, {2, kValues}, {1, 2}, {1, 2, kValues}};
    const std::vector<std::vector<int>>& Ways = Both ? kBoth : kOne;
    if (Way < 0 || static_cast<std::size_t>(Way) >= Ways.size())
        return std::nullopt;
    std::vector<std::string> Lines = ThetaReadoutLines(Theta, Cosine, InRadians, Both);
    const std::size_t Count = Lines.size();
    for (const int Join : Ways[static_cast<std::size_t>(Way)]) {
        // Joined from the end first, so that the lines before keep their
        // place; the values last.
        const std::size_t First = Join == kValues ? 1 : Count - 1 - static_cast<std::size_t>(Join);
        Lines[First] = TrFormat("{1}, {2}", {Lines[First], Lines[First + 1]});
        Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(First) + 1);
    }
    return Lines;
}

std::string ThetaSpoken(double Theta, bool Cosine, bool InRadians, bool Both)
{
    const std::string Angle = TurnsAngleText(Theta, InRadians);
    const std::string Values = Both ? TrFormat("θ = {1}　{2}、{3}", {Angle, SpokenValueText(Theta, false),
                                                                     SpokenValueText(Theta, true)})
                                    : TrFormat("θ = {1}　{2}", {Angle, SpokenValueText(Theta, Cosine)});
    return TrFormat("{1}。{2}", {Values, ThetaDetailsLine(Theta)});
}

std::string ThetaDetailsLine(double Theta)
{
    const TThetaDetails Details = ThetaDetails(Theta);
    return TrFormat("{1}　{2}　{3}", {Details.Point, Details.Place, Details.Tangent});
}
