// The other curve and the level line: the angles where a curve takes a
// value, and how the readouts and the exporter write them.

#include "Solve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AngleText.h"
#include "Texts.h"
#include "ThetaReadout.h"

namespace {

// A level this near an exact one is it, as ExactValueText takes a value.
constexpr double kSameLevel = 1e-9;
constexpr int kDecimals = 3;

// The angle in 0 ≤ θ < 2π that Theta names.
double InTurn(double Theta)
{
    // fmod keeps the sign of Theta, so T lies between -2π and 2π and one added turn is enough:
    // -π/3 becomes 5π/3.
    double T = std::fmod(Theta, kTwoPi);
    if (T < 0)
        T += kTwoPi;
    // What the rounding of the arithmetic left just short of a whole turn is 0.
    return T >= kTwoPi - kSameLevel ? 0.0 : T;
}

std::string SolutionText(double Theta, bool Exact, bool InRadians)
{
    if (Exact)
        return AngleText(TRadians{Theta}, InRadians);
    return InRadians ? DecimalText(Theta, kDecimals)
                     : DecimalText(Theta * 180 / std::numbers::pi, kDecimals) + "°";
}

} // namespace

std::array<double, kExactLevelCount> ExactLevels()
{
    constexpr double R2 = std::numbers::sqrt2 / 2;
    constexpr double R3 = std::numbers::sqrt3 / 2;
    return {-1.0, -R3, -R2, -0.5, 0.0, 0.5, R2, R3, 1.0};
}

std::optional<double> ExactLevelNear(double K, double Tolerance)
{
    // The first match from -1 upwards wins. Neighbouring levels are at least about 0.134 apart
    // (√3/2 to 1), so a Tolerance below half of that can match only one.
    for (const double Level : ExactLevels())
        if (std::abs(K - Level) <= Tolerance)
            return Level;
    return std::nullopt;
}

std::vector<double> LevelSolutions(TCurveChoice Curve, double K)
{
    // Outside -1 to 1, asin and acos would give NaN.
    const double Level = std::clamp(K, -1.0, 1.0);
    // sin θ = k at asin k and π - asin k; cos θ = k at ±acos k.
    const double First = Curve.Cosine() ? std::acos(Level) : std::asin(Level);
    const double Second = Curve.Cosine() ? -First : std::numbers::pi - First;
    // Bringing the angles into one turn can swap them, hence the sort: sin θ = -1/2 gives -π/6 and
    // 7π/6, which become 11π/6 and 7π/6.
    std::vector<double> Solutions{InTurn(First), InTurn(Second)};
    std::sort(Solutions.begin(), Solutions.end());
    // At K = ±1 the line touches the curve once and both formulas name the same angle, such as π/2
    // for sin θ = 1.
    if (std::abs(Solutions[1] - Solutions[0]) < kSameLevel)
        Solutions.pop_back();
    return Solutions;
}

std::string LevelText(double K)
{
    if (const std::optional<double> Exact = ExactLevelNear(K, kSameLevel)) {
        // The exact form alone, without the decimal a readout of θ adds.
        std::string Text = *ExactValueText(*Exact);
        // Cuts "√3/2 ≈ 0.866" to "√3/2"; in "1/2" nothing is found and the whole text stays. The
        // dereference above holds because the size of each exact level is among the forms
        // ExactValueText searches.
        return Text.substr(0, Text.find(" ≈"));
    }
    return DecimalText(K, kDecimals);
}

namespace {

// The level's equation and its solutions, as the readout writes them.
std::array<std::string, 3> LevelReadoutParts(TCurveChoice Curve, double K, bool InRadians)
{
    // Decided from the level, not from each angle: the exact levels are the ones reached at
    // multiples of 30° or 45°. Callers repeat this test with the same tolerance to choose "=" or
    // "≈", so the sign agrees with how the angles are written.
    const bool Exact = ExactLevelNear(K, kSameLevel).has_value();
    std::string Angles;
    for (const double Theta : LevelSolutions(Curve, K)) {
        if (!Angles.empty())
            Angles += ", ";
        Angles += SolutionText(Theta, Exact, InRadians);
    }
    return {std::string(Curve.Cosine() ? Tr("cos θ") : Tr("sin θ")), LevelText(K), Angles};
}

} // namespace

std::string LevelReadout(TCurveChoice Curve, double K, bool InRadians)
{
    const auto [Function, Level, Angles] = LevelReadoutParts(Curve, K, InRadians);
    if (ExactLevelNear(K, kSameLevel))
        return TrFormat("{1} = {2}　θ = {3}", {Function, Level, Angles});
    return TrFormat("{1} = {2}　θ ≈ {3}", {Function, Level, Angles});
}

std::array<std::string, 2> LevelReadoutLines(TCurveChoice Curve, double K, bool InRadians)
{
    const auto [Function, Level, Angles] = LevelReadoutParts(Curve, K, InRadians);
    return {TrFormat("{1} = {2}", {Function, Level}),
            ExactLevelNear(K, kSameLevel) ? TrFormat("θ = {1}", {Angles}) : TrFormat("θ ≈ {1}", {Angles})};
}

TVector3 UnrolledTop(TCurveChoice Curve, double Theta)
{
    const TVector3 Foot = UnrolledFoot(Theta);
    return {Foot.X, Foot.Y, CurveHeight(Curve, Theta)};
}

double TLevelGrip::LevelAt(TPoint Pixel) const
{
    const double Squared = PixelsX * PixelsX + PixelsY * PixelsY;
    // The level does not move the line in this view, so no drag can change it.
    if (Squared <= 0)
        return Level;
    // The pointer's move projected onto the line's motion per unit of level: with PixelsX 0 and
    // PixelsY -100, a pointer 30 pixels higher adds 0.3. Movement across that direction adds
    // nothing.
    const double Along = ((Pixel.X - From.X) * PixelsX + (Pixel.Y - From.Y) * PixelsY) / Squared;
    return std::clamp(Level + Along, -1.0, 1.0);
}

std::optional<TLevelGrip> GripLevel(TPoint Pixel, int Stage, TCurveChoice Curve, double K,
                                    const std::array<TProjection, 2>& Views, double ReachPixels)
{
    if (Stage < 1)
        return std::nullopt;
    const double Level = std::clamp(K, -1.0, 1.0);
    // Half the chord of the unit circle at this level: at 0.6 it reaches 0.8 to each side, and at
    // ±1 it shrinks to a point.
    const double Half = std::sqrt(std::max(0.0, 1 - Level * Level));
    const bool Cosine = Curve.Cosine();
    const auto AtLevel = [Cosine](double L, double Across) {
        // A cosine is P's x, so its level line runs along y; a sine is P's y, so its line runs
        // along x.
        return Cosine ? TVector3{L, Across, 0} : TVector3{Across, L, 0};
    };
    std::optional<TLevelGrip> Best;
    // Starting at the reach makes it the first distance to beat. A distance equal to the best is
    // still taken, so a line exactly at the reach is gripped and a later line wins a tie.
    double BestDistance = ReachPixels;
    const auto Offer = [&](const TProjection& View, const std::vector<TVector3>& Line, TVector3 Up) {
        for (std::size_t I = 0; I + 1 < Line.size(); ++I) {
            const double D = SegmentDistance(Pixel, PixelSpot(View, Line[I]), PixelSpot(View, Line[I + 1]));
            if (D > BestDistance)
                continue;
            BestDistance = D;
            const TPixelSpot A = PixelSpot(View, Line[I]);
            // Up is the move in space for a level change of 1. The projection is parallel, so
            // every point of the line shifts by the same pixels and the segment's first point can
            // stand for all.
            const TPixelSpot B = PixelSpot(View, {Line[I].X + Up.X, Line[I].Y + Up.Y, Line[I].Z + Up.Z});
            Best = TLevelGrip{Pixel, Level, B.X - A.X, B.Y - A.Y};
        }
    };
    for (const TProjection& View : Views) {
        Offer(View, {AtLevel(Level, -Half), AtLevel(Level, Half)},
              Cosine ? TVector3{1, 0, 0} : TVector3{0, 1, 0});
        if (Stage >= 4) {
            std::vector<TVector3> Line;
            // The line follows the foot of the unrolled side from corner to corner, raised to the
            // level, so here a change of level moves it along z.
            for (const double Corner : UnrolledAxisCorners()) {
                const TVector3 Foot = UnrolledFoot(Corner);
                Line.push_back({Foot.X, Foot.Y, Level});
            }
            Offer(View, Line, {0, 0, 1});
        }
    }
    return Best;
}
