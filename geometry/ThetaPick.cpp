// The angle a pointer on the picture asks for: the picture's pixel taken
// back through a view onto the plane of the circle, or onto the unrolled
// θ axis.

#include "ThetaPick.h"

#include <cmath>
#include <limits>

#include "Formulas.h"

namespace {

constexpr int kFaceOnView = 0;
constexpr int kObliqueView = 1;

struct TPlanePoint {
    double X = 0;
    double Y = 0;
};

// Where View puts P on the picture, in pixels before rounding: the pixel
// TProjection::Project rounds it to is the one nearest.
TPlanePoint PixelOf(const TProjection& View, const TVector3& P)
{
    double CX = 0;
    double CY = 0;
    View.SpaceToChart(P, CX, CY);
    return {View.Dots * CX + View.Origin.X, View.Origin.Y - View.Dots * CY};
}

double Distance(TPlanePoint A, TPoint B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// The point of the plane z = 0 that View shows at Pixel, or none where the
// view shows that plane edge on.
std::optional<TPlanePoint> PlaneAt(const TProjection& View, TPoint Pixel)
{
    // Pixel to chart, then the plane's placement undone: unshifted, unturned,
    // unscaled.
    const double CX = static_cast<double>(Pixel.X - View.Origin.X) / View.Dots - View.Plane.OffsetX;
    const double CY = static_cast<double>(View.Origin.Y - Pixel.Y) / View.Dots - View.Plane.OffsetY;
    const TPlacement& Place = View.Plane;
    const double PX = (CX * Place.CosAngle + CY * Place.SinAngle) / Place.ScaleX;
    const double PY = (CY * Place.CosAngle - CX * Place.SinAngle) / Place.ScaleY;
    // The images of the x and y axes, inverted, about the projection's
    // target: z = 0 is -Target.Z from it.
    const TAxisImages& A = View.Axes;
    const double QZ = -View.Target.Z;
    const double RX = PX - A.ZX * QZ;
    const double RY = PY - A.ZY * QZ;
    const double Det = A.XX * A.YY - A.YX * A.XY;
    if (std::abs(Det) < 1e-12)
        return std::nullopt;
    return TPlanePoint{(RX * A.YY - RY * A.YX) / Det + View.Target.X,
                       (A.XX * RY - A.XY * RX) / Det + View.Target.Y};
}

// The nearest θ so far and how far it lies.
struct TBest {
    double Theta = 0;
    double Distance = std::numeric_limits<double>::infinity();
    void Offer(double T, double D)
    {
        if (D < Distance) {
            Theta = T;
            Distance = D;
        }
    }
};

// The circle in View: the angle about O of the plane point under the
// pointer, and how far the circle's point at that angle lies on the picture.
void OfferCircle(TBest& Best, const TProjection& View, TPoint Pixel)
{
    const std::optional<TPlanePoint> At = PlaneAt(View, Pixel);
    if (!At || (At->X == 0 && At->Y == 0))
        return;
    double Theta = std::atan2(At->Y, At->X);
    if (Theta < 0)
        Theta += kTwoPi;
    Best.Offer(Theta, Distance(PixelOf(View, CirclePoint(std::cos(Theta), std::sin(Theta))), Pixel));
}

// The unrolled θ axis in View: straight between its corners, where the
// foot goes linearly with θ, so the nearest point's place along a piece
// gives its θ.
void OfferUnrolledAxis(TBest& Best, const TProjection& View, TPoint Pixel)
{
    const auto Corners = UnrolledAxisCorners();
    for (std::size_t I = 0; I + 1 < Corners.size(); ++I) {
        const TPlanePoint A = PixelOf(View, UnrolledFoot(Corners[I]));
        const TPlanePoint B = PixelOf(View, UnrolledFoot(Corners[I + 1]));
        const double DX = B.X - A.X;
        const double DY = B.Y - A.Y;
        const double Length2 = DX * DX + DY * DY;
        const double S =
            Length2 > 0 ? std::clamp(((Pixel.X - A.X) * DX + (Pixel.Y - A.Y) * DY) / Length2, 0.0, 1.0) : 0.0;
        Best.Offer(Corners[I] + S * (Corners[I + 1] - Corners[I]),
                   Distance({A.X + S * DX, A.Y + S * DY}, Pixel));
    }
}

} // namespace

std::optional<double> ThetaAtPixel(TPoint Pixel, int Stage, const std::array<TProjection, 2>& Views,
                                   double ReachPixels)
{
    if (Stage < 1)
        return std::nullopt;
    TBest Best;
    OfferCircle(Best, Views[kFaceOnView], Pixel);
    OfferCircle(Best, Views[kObliqueView], Pixel);
    if (Stage >= 4)
        OfferUnrolledAxis(Best, Views[kObliqueView], Pixel);
    if (!std::isfinite(Best.Distance) || Best.Distance > ReachPixels)
        return std::nullopt;
    return Best.Theta;
}
