#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Formulas.h"

// Comparing and solving over the finished lesson: the other curve beside the
// lesson's, and a level k with the angles where the lesson's curve takes it.

// What is shown over the lesson's picture beside the lesson itself: the other
// curve ("もう一方も"), from stage 4 on, and the level line sin θ = k (or
// cos θ = k), k from -1 to 1, from stage 1 on. Nothing by default.
struct TCompareChoice {
    bool Both = false;
    std::optional<double> Level;
    bool operator==(const TCompareChoice&) const = default;
    // Whether it shows anything after Stage steps.
    bool ShowsAt(int Stage) const { return Stage >= 1 && (Level.has_value() || (Both && Stage >= 4)); }
};

// The levels with a short exact form, from -1 to 1, in order: -1, -√3/2,
// -√2/2, -1/2, 0, 1/2, √2/2, √3/2, 1.
inline constexpr int kExactLevelCount = 9;
std::array<double, kExactLevelCount> ExactLevels();

// The exact level K stands for, when it is within Tolerance of one.
std::optional<double> ExactLevelNear(double K, double Tolerance);

// Every θ in 0 ≤ θ < 2π where the curve takes the value K (held within -1
// and 1), in increasing order: two, or one at K = ±1.
std::vector<double> LevelSolutions(TCurveChoice Curve, double K);

// The level as the readouts write it: exact where it has a short exact form
// ("−√3/2"), to three decimals otherwise ("0.300").
std::string LevelText(double K);

// The solutions as the class reads them, in the language shown: "sin θ =
// 1/2: θ = π/6, 5π/6", exact where K is one of ExactLevels, the angles to
// three decimals otherwise, in radians or degrees.
std::string LevelReadout(TCurveChoice Curve, double K, bool InRadians);
// The same in two lines, for a room too narrow for one: "sin θ = 1/2",
// "θ = π/6, 5π/6".
std::array<std::string, 2> LevelReadoutLines(TCurveChoice Curve, double K, bool InRadians);

// The height of the finished side's point at angle Theta on the unrolled
// side, for Curve: the top of the segment that stands there.
TVector3 UnrolledTop(TCurveChoice Curve, double Theta);

// The level line taken hold of on the picture: where the pointer took it,
// the level then, and how far the line moves on the picture for a change of
// the level by 1 (picture pixels, x right, y down).
struct TLevelGrip {
    TPoint From;
    double Level = 0;
    double PixelsX = 0;
    double PixelsY = 0;
    // The level the line is dragged to with the pointer at Pixel: the
    // pointer's move along the line's own direction of motion, held within
    // -1 and 1.
    double LevelAt(TPoint Pixel) const;
};

// The grip of a pointer at Pixel on the level line at K drawn after Stage
// steps of Curve in Views (the lesson's two, in ViewTable's order): on the
// chord across the circle in either view, or from stage 4 on the line across
// the unrolled side; none when the pointer is farther than ReachPixels from
// all of them.
std::optional<TLevelGrip> GripLevel(TPoint Pixel, int Stage, TCurveChoice Curve, double K,
                                    const std::array<TProjection, 2>& Views, double ReachPixels);
