#pragma once

#include <array>
#include <numbers>

// Where one view of space stands on the chart, and how it shows space: the
// offset of its origin in chart units and the plane images of the unit x, y
// and z vectors.
struct TViewSetup {
    double OffsetX, OffsetY;
    double XX, XY, YX, YY, ZX, ZY;
};

// The two views, in drawing order: 1, below, faces the plane of the circle;
// 2, above, shows the circle lying flat like a floor.
inline constexpr std::array<TViewSetup, 2> ViewTable{{
    {10, -8, 5, 0, 0, 5, -1.5, -2},
    {10, 8, 5, 0, 1.5, 2, 0, 5},
}};

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The lesson's points stand 4 degrees apart: index 90 comes round to index 0.
inline constexpr int kPointCount = 90;

// The angle of circle point Index. Every step forms it by this one expression,
// so one index gives bit-identical points in every step, which is what lets a
// later step remove exactly the segment an earlier one drew.
inline double LessonAngle(int Index) { return Index * kTwoPi / kPointCount; }

// Step 3 turns each PH upright in this many steps of 2 degrees.
inline constexpr int kTurnSteps = 45;
// Step 4 peels from angle 0 until the side touches the cylinder at point 67,
// and from 2π until it touches at point 68; those two never peel.
inline constexpr int kLastContactFromStart = 67;
inline constexpr int kLastContactFromEnd = 68;

// The unit circle of the plane z = 0, as a space curve.
void UnitCircle(double T, double& X, double& Y, double& Z);
