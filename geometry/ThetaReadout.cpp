// The readout of an angle set by hand, and the exact values it and the
// worksheet's answers write.

#include "ThetaReadout.h"

#include <cmath>
#include <numbers>

#include "AngleText.h"
#include "Texts.h"

namespace {

// A value this near an exact one is it: what stands between is the rounding
// of the sine or cosine at an angle that is a multiple of 30° or 45°.
constexpr double kSameValue = 1e-9;
constexpr int kValueDecimals = 3;

} // namespace

std::optional<std::string> ExactValueText(double Value)
{
    struct TExact {
        double Size;
        const char* Text;
        // A root is shown with its decimal beside it.
        bool Root;
    };
    static const TExact kExact[] = {{0.0, "0", false},
                                    {0.5, "1/2", false},
                                    {std::numbers::sqrt2 / 2, "√2/2", true},
                                    {std::numbers::sqrt3 / 2, "√3/2", true},
                                    {1.0, "1", false}};
    for (const TExact& Exact : kExact) {
        if (std::abs(std::abs(Value) - Exact.Size) > kSameValue)
            continue;
        const std::string Sign = Value < -kSameValue ? "−" : "";
        std::string Text = Sign + Exact.Text;
        if (Exact.Root)
            Text += " ≈ " + DecimalText(Value, kValueDecimals);
        return Text;
    }
    return std::nullopt;
}

std::string ThetaReadout(double Theta, bool Cosine, bool InRadians)
{
    const double Value = Cosine ? std::cos(Theta) : std::sin(Theta);
    const std::string Angle = AngleText(TRadians{Theta}, InRadians);
    const std::string_view Function = Cosine ? Tr("cos θ") : Tr("sin θ");
    if (const std::optional<std::string> Exact = ExactValueText(Value))
        return TrFormat("θ = {1}　{2} = {3}", {Angle, Function, *Exact});
    return TrFormat("θ = {1}　{2} ≈ {3}", {Angle, Function, DecimalText(Value, kValueDecimals)});
}
