#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Graphics.h"
#include "Projection.h"

// The lesson's geometry, each formula once: the lesson draws with these, and
// whatever is shown over its picture finds its points with the same ones.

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

// The curve the lesson draws, as the steps hold it: Sin is 1 for sin θ and
// Cos is 1 for cos θ, exactly one of them; the steps multiply by them rather
// than branch.
struct TCurveChoice {
    std::uint8_t Sin = 1;
    std::uint8_t Cos = 0;
    static constexpr TCurveChoice Of(bool Cosine) { return {std::uint8_t(Cosine ? 0 : 1), std::uint8_t(Cosine ? 1 : 0)}; }
    bool Cosine() const { return Cos != 0; }
};

// The point P of the unit circle whose angle has cosine C and sine S.
inline TVector3 CirclePoint(double C, double S) { return {C, S, 0}; }

// The foot H of the perpendicular from that point: on the x axis for the
// sine, on the y axis for the cosine.
inline TVector3 PerpendicularFoot(TCurveChoice Curve, double C, double S) { return {Curve.Sin * C, Curve.Cos * S, 0}; }

// Step 3 turns PH about P, 2° a turn, kTurnSteps turns until it stands
// upright: the end that is not P after Turn turns, for the point whose
// angle has cosine C and sine S (H before the first, the top of PH upright
// on P after the last).
inline TVector3 TurningEnd(TCurveChoice Curve, double C, double S, int Turn)
{
    if (Turn == 0)
        return PerpendicularFoot(Curve, C, S);
    const double U = Turn * std::numbers::pi / 90;
    return {(Curve.Sin + Curve.Cos * (1 - std::cos(U))) * C, (Curve.Cos + Curve.Sin * (1 - std::cos(U))) * S,
            std::sin(U) * (Curve.Sin * S + Curve.Cos * C)};
}

// The height of the curve at angle Theta: sin θ, or cos θ.
inline double CurveHeight(TCurveChoice Curve, double Theta)
{
    return Curve.Sin * std::sin(Theta) + Curve.Cos * std::cos(Theta);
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

// The picture's pixel origin: its centre, fixed when the picture comes into
// being.
inline TPoint PictureOrigin(TSize PictureSize) { return {PictureSize.Width / 2, PictureSize.Height / 2}; }

// The angles at which the unrolled θ axis of the finished last step bends:
// its start, the two lines of contact that never peel, its end. Between two
// neighbours it is straight: the base line of one peeled plane, along which
// the foot goes linearly with θ, or, across the bend, the circle's chord.
inline std::array<double, 4> UnrolledAxisCorners()
{
    return {0.0, LessonAngle(kLastContactFromStart), LessonAngle(kLastContactFromEnd), kTwoPi};
}

// Where the finished last step leaves the foot of the side's point at any
// angle Theta, 0 to 2π: at a lesson point its FinalFoot, bit for bit, and
// between two points on the straight line the picture joins their feet
// with, the foot going along it linearly with θ.
inline TVector3 UnrolledFoot(double Theta)
{
    const std::array<double, 4> Corners = UnrolledAxisCorners();
    const double T = std::clamp(Theta, Corners[0], Corners[3]);
    const double From = Corners[1];
    const double To = Corners[2];
    if (T <= From || T >= To) {
        // On a peeled plane: the formula FinalFoot draws its points with.
        const double A = T <= From ? From : To;
        return PeeledFoot(A, std::cos(A), std::sin(A), T);
    }
    const TVector3 P = FinalFoot(kLastContactFromStart);
    const TVector3 Q = FinalFoot(kLastContactFromEnd);
    const double S = (T - From) / (To - From);
    return {P.X + S * (Q.X - P.X), P.Y + S * (Q.Y - P.Y), P.Z + S * (Q.Z - P.Z)};
}
