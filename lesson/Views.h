#pragma once

#include <array>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Projection.h"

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

// Where the drawing control puts space in View, about the picture's pixel
// origin, with the plane placed as the lesson leaves it (unscaled, unturned).
inline TProjection ViewProjection(const TViewSetup& View, TPoint Origin)
{
    TProjection Projection;
    Projection.Origin = Origin;
    Projection.Plane.OffsetX = View.OffsetX;
    Projection.Plane.OffsetY = View.OffsetY;
    Projection.Axes = {View.XX, View.XY, View.YX, View.YY, View.ZX, View.ZY};
    return Projection;
}

// The point at angle Theta of the cylinder's side, with the side peeled off
// onto the plane that touches the cylinder along the line at angle A (whose
// cosine and sine are Ca and Sa): it lies along the tangent there, as far
// from the line of contact as the arc between them.
inline TVector3 PeeledFoot(double A, double Ca, double Sa, double Theta)
{
    return {(A - Theta) * Sa + Ca, Sa - (A - Theta) * Ca, 0};
}

// Where the last step leaves the foot of the side's point Index: peeled
// onto the plane through its last line of contact, or, for the two points
// that never peel, on the circle.
inline TVector3 FinalFoot(int Index)
{
    // The two last lines of contact never peel: about themselves, they lie
    // where the circle has them.
    const int About = std::clamp(Index, kLastContactFromStart, kLastContactFromEnd);
    const double A = LessonAngle(About);
    return PeeledFoot(A, std::cos(A), std::sin(A), LessonAngle(Index));
}

// The unit circle of the plane z = 0, as a space curve.
void UnitCircle(double T, double& X, double& Y, double& Z);
