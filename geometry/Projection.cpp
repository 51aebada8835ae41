/*
 * Carries a point of space to the picture in three steps: the parallel projection onto the plane,
 * the plane's placement on the chart, and the flip to downward pixels. SpaceToChart chains the
 * first two; Project then rounds to a whole pixel, while PixelSpot keeps the fractions, in the
 * form SegmentDistance measures with.
 */
#include "Projection.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPixelLimit = 2147483647.0;
} // namespace

int PixelRound(double V)
{
    // The bound is tested before rounding; a NaN fails it and lands on the
    // negative limit, so no non-finite value reaches the integer conversion.
    if (std::fabs(V) <= kPixelLimit)
        return static_cast<int>(std::nearbyint(V));
    return V >= 0.0 ? 2147483647 : -2147483647;
}

// The one place where chart y (upwards) becomes pixel y (downwards).
void ChartToPixelAbout(TPoint Origin, std::uint16_t Dots, double X, double Y, int& PX, int& PY)
{
    const double VX = static_cast<double>(Dots) * X + static_cast<double>(Origin.X);
    PX = PixelRound(VX);
    const double VY = static_cast<double>(Origin.Y) - static_cast<double>(Dots) * Y;
    PY = PixelRound(VY);
}

void TPlacement::PlaneToChart(double X, double Y, double& CX, double& CY) const
{
    const double XS = X * ScaleX;
    const double YS = Y * ScaleY;
    // The turn comes after the scaling and before the shift, so the offset is neither scaled nor
    // turned: at unit scale with CosAngle 0 and SinAngle 1, (1, 0) goes to (0, 1) plus the offset.
    CX = XS * CosAngle - YS * SinAngle;
    CY = XS * SinAngle + YS * CosAngle;
    CX = CX + OffsetX;
    CY = CY + OffsetY;
}

void ParallelToPlane(const TAxisImages& Axes, const TVector3& Target, double X, double Y, double Z,
                     double& PX, double& PY)
{
    const double QX = X - Target.X;
    const double QY = Y - Target.Y;
    const double QZ = Z - Target.Z;
    PX = Axes.XX * QX + Axes.YX * QY + Axes.ZX * QZ;
    PY = Axes.XY * QX + Axes.YY * QY + Axes.ZY * QZ;
}

void TProjection::SpaceToChart(const TVector3& P, double& CX, double& CY) const
{
    double PX = 0;
    double PY = 0;
    ParallelToPlane(Axes, Target, P.X, P.Y, P.Z, PX, PY);
    Plane.PlaneToChart(PX, PY, CX, CY);
}

TPoint TProjection::Project(const TVector3& P) const
{
    double CX = 0;
    double CY = 0;
    SpaceToChart(P, CX, CY);
    TPoint Pixel;
    ChartToPixelAbout(Origin, Dots, CX, CY, Pixel.X, Pixel.Y);
    return Pixel;
}

TPixelSpot PixelSpot(const TProjection& View, const TVector3& P)
{
    double CX = 0;
    double CY = 0;
    View.SpaceToChart(P, CX, CY);
    return {View.Dots * CX + View.Origin.X, View.Origin.Y - View.Dots * CY};
}

double SegmentDistance(TPoint Pixel, TPixelSpot A, TPixelSpot B)
{
    const double Dx = B.X - A.X;
    const double Dy = B.Y - A.Y;
    const double Squared = Dx * Dx + Dy * Dy;
    // Held to 0..1 so that past an end the distance is to that end: A (0, 0), B (10, 0) and Pixel
    // (13, 4) give T = 1 and distance 5. Where A and B coincide, T = 0 avoids a division by zero.
    const double T =
        Squared > 0 ? std::clamp(((Pixel.X - A.X) * Dx + (Pixel.Y - A.Y) * Dy) / Squared, 0.0, 1.0) : 0.0;
    return std::hypot(Pixel.X - (A.X + T * Dx), Pixel.Y - (A.Y + T * Dy));
}
