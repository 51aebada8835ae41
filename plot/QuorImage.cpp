/*
 * Takes drawing given in space, plane or chart coordinates down to pixels on the picture's canvas.
 * A space point is projected onto the plane, then placed on the chart, then converted to a pixel
 * about the stored origin; the move, line and text calls of each level convert once and hand over
 * to the level below. Changing the view direction, up vector, target or eye brings the derived
 * rotation, eye position and axis images up to date at once, so drawing calls only read them. A
 * curve is traced as a run of such space lines.
 */
#include "QuorImage.h"

#include <cmath>

#include "Formulas.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295769;
constexpr int kCreatedSize = 100;

} // namespace

// ---- TImageO: pixel origin, pen and brush ----

TImageO::TImageO(TWinControl* Owner) : TImage(Owner)
{
    SetWidth(kCreatedSize);
    SetHeight(kCreatedSize);
}

TImageO::~TImageO() = default;

void TImageO::PictureCreated()
{
    // The size is read once, at this moment, and an origin set earlier is overwritten.
    const TPoint Centre = PictureOrigin({Width(), Height()});
    SetOrigin(Centre.X, Centre.Y);
}

void TImageO::SetOrigin(int X, int Y) { FOrigin = {X, Y}; }

void TImageO::SetPenColor(TColor Color) { Canvas().Pen().Color = Color; }

void TImageO::SetPenMode(TPenMode Mode) { Canvas().Pen().Mode = Mode; }

void TImageO::Clear(TColor Color)
{
    TBrush& Brush = Canvas().Brush();
    // Brush refers to the canvas's own brush, so both old values must be copied out before either
    // is changed.
    const TColor OldColor = Brush.Color();
    const TBrushStyle OldStyle = Brush.Style();
    Brush.SetColor(Color);
    Brush.SetStyle(bsSolid);
    Canvas().FillRect(Canvas().ClipRect());
    // Colour first and style last, so that a clear brush comes back clear.
    Brush.SetColor(OldColor);
    Brush.SetStyle(OldStyle);
}

// ---- TImageI: chart coordinates ----

TImageI::TImageI(TWinControl* Owner) : TImageO(Owner) { ResetDots(); }

TImageI::~TImageI() = default;

void TImageI::ResetDots() { FDots = kDefaultDots; }

void TImageI::ChartToPixel(double X, double Y, int& PX, int& PY) const
{
    ChartToPixelAbout(Origin(), FDots, X, Y, PX, PY);
}

void TImageI::ChartMoveTo(double X, double Y)
{
    int PX, PY;
    ChartToPixel(X, Y, PX, PY);
    Canvas().MoveTo(PX, PY);
}

void TImageI::ChartLineTo(double X, double Y)
{
    int PX, PY;
    ChartToPixel(X, Y, PX, PY);
    Canvas().LineTo(PX, PY);
}

void TImageI::ChartTextOut(std::string_view S, double X, double Y)
{
    int PX, PY;
    ChartToPixel(X, Y, PX, PY);
    Canvas().TextOut(PX, PY, S);
}

// ---- TImageII: the plane, scaled, then turned, then shifted ----

TImageII::TImageII(TWinControl* Owner) : TImageI(Owner) { InitPlane(); }

TImageII::~TImageII() = default;

void TImageII::InitPlane()
{
    // With these values plane and chart coordinates coincide; the angle of 0 gives a cosine of
    // exactly 1 and a sine of exactly 0.
    SetScale(1, 1);
    SetAngle(0);
    SetOffset(0, 0);
}

void TImageII::SetOffset(double X, double Y)
{
    FPlacement.OffsetX = X;
    FPlacement.OffsetY = Y;
}

void TImageII::SetAngle(double Degrees)
{
    FAngle = Degrees;
    // The cosine and sine are stored here so that placing a point needs no trigonometry; 90
    // degrees gives a sine of 1 and a cosine of almost 0.
    const double R = FAngle * kRadiansPerDegree;
    FPlacement.CosAngle = std::cos(R);
    FPlacement.SinAngle = std::sin(R);
}

void TImageII::SetScale(double SX, double SY)
{
    FPlacement.ScaleX = SX;
    FPlacement.ScaleY = SY;
}

void TImageII::PlaneToChart(double X, double Y, double& CX, double& CY) const
{
    FPlacement.PlaneToChart(X, Y, CX, CY);
}

void TImageII::PlaneMoveTo(double X, double Y)
{
    double CX, CY;
    PlaneToChart(X, Y, CX, CY);
    ChartMoveTo(CX, CY);
}

void TImageII::PlaneLineTo(double X, double Y)
{
    double CX, CY;
    PlaneToChart(X, Y, CX, CY);
    ChartLineTo(CX, CY);
}

void TImageII::PlaneTextOut(std::string_view S, double X, double Y)
{
    double CX, CY;
    PlaneToChart(X, Y, CX, CY);
    ChartTextOut(S, CX, CY);
}

// ---- TImageIII: space, view and projection ----

TImageIII::TImageIII(TWinControl* Owner) : TImageII(Owner) { InitView(); }

TImageIII::~TImageIII() = default;

void TImageIII::InitView()
{
    // Each of the first four calls recomputes derived state from members the later ones have yet
    // to set; only the state after the eye is set counts.
    SetViewDirection(0, 0, 1);
    SetUpVector(0, 1, 0);
    SetTarget(0, 0, 0);
    SetEyePoint(std::sqrt(3.0), 1, 6);
    SetParallel();
}

void TImageIII::SetViewDirection(double X, double Y, double Z)
{
    const double Length = std::sqrt(X * X + Y * Y + Z * Z);
    // A zero direction names no view: keep the one we have.
    if (!(Length > 0.0))
        return;
    // The matrix is built on a direction of unit length: (0, 3, 4) is kept as (0, 0.6, 0.8). A NaN
    // length also fails the test above and leaves the old view.
    FViewDir = {X / Length, Y / Length, Z / Length};
    BuildViewMatrix();
}

void TImageIII::SetUpVector(double X, double Y, double Z)
{
    // Any length will do, since the matrix build divides it out.
    FUpVector = {X, Y, Z};
    BuildViewMatrix();
}

void TImageIII::SetTarget(double X, double Y, double Z)
{
    // The rotation does not depend on the target, so only the projection is recomputed.
    FTarget = {X, Y, Z};
    UpdateProjection();
}

void TImageIII::SetEyePoint(double X, double Y, double Z)
{
    FEye = {X, Y, Z};
    UpdateProjection();
}

void TImageIII::SetParallel() { FParallel = true; }

void TImageIII::SetAxisImages(double XX, double XY, double YX, double YY, double ZX, double ZY)
{
    // These replace the images derived from the eye, and last until a change of view, up vector,
    // target or eye derives them again. Only the parallel projection reads them.
    FAxisImage = {XX, XY, YX, YY, ZX, ZY};
}

void TImageIII::SpaceToView(double X, double Y, double Z, double& VX, double& VY, double& VZ) const
{
    // Shifting before turning puts the target at (0, 0, 0) in view coordinates.
    const double QX = X - FTarget.X;
    const double QY = Y - FTarget.Y;
    const double QZ = Z - FTarget.Z;
    VX = FRot[0][0] * QX + FRot[0][1] * QY + FRot[0][2] * QZ;
    VY = FRot[1][0] * QX + FRot[1][1] * QY + FRot[1][2] * QZ;
    VZ = FRot[2][0] * QX + FRot[2][1] * QY + FRot[2][2] * QZ;
}

// Rows A and B (1-based) become C·A − S·B and S·A + C·B.
void TImageIII::RotateRows(int A, int B, double C, double S)
{
    double* RowA = FRot[A - 1];
    double* RowB = FRot[B - 1];
    for (int J = 0; J < 3; ++J) {
        // Both old values are needed for both results, so they are read before either row is
        // written.
        const double OldA = RowA[J];
        const double OldB = RowB[J];
        RowA[J] = C * OldA - S * OldB;
        RowB[J] = S * OldA + C * OldB;
    }
}

void TImageIII::BuildViewMatrix()
{
    static constexpr double kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Starting from the identity keeps the turns of earlier builds from adding up.
    for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J)
            FRot[I][J] = kIdentity[I][J];

    // The first two turns make the third row equal to the view direction. For (0, 0.6, 0.8), L is
    // 1 and the first turn has cosine 0.8 and sine 0.6, which gives a third row of (0, 0.6, 0.8);
    // the second turn then changes nothing. As the direction has unit length, L and DX serve as
    // cosine and sine without division.
    const double DX = FViewDir.X;
    const double DY = FViewDir.Y;
    const double DZ = FViewDir.Z;
    // Turn about the first axis so that the direction has no second component.
    const double L = std::sqrt(DZ * DZ + DY * DY);
    if (L > kNearZero)
        RotateRows(2, 3, DZ / L, DY / L);
    // Turn about the second axis onto the third; no division, so always done.
    RotateRows(3, 1, L, -DX);
    // Turn about the third axis so that the up vector points along the second.
    const double UX = FUpVector.X;
    const double UY = FUpVector.Y;
    const double UZ = FUpVector.Z;
    // A and B are the up vector's components along the first two view axes; the turn brings A to 0
    // and B to M.
    const double A = FRot[0][0] * UX + FRot[0][1] * UY + FRot[0][2] * UZ;
    const double B = FRot[1][0] * UX + FRot[1][1] * UY + FRot[1][2] * UZ;
    const double M = std::sqrt(B * B + A * A);
    // An up vector that is zero or lies along the view direction has no such component, so this
    // turn is skipped. The third row is untouched either way.
    if (M > kNearZero)
        RotateRows(1, 2, B / M, A / M);
    UpdateProjection();
}

void TImageIII::UpdateProjection()
{
    // The eye's view coordinates depend on the rotation and the target, so they come first; the
    // perspective branch of SpaceToPlane reads them too.
    SpaceToView(FEye.X, FEye.Y, FEye.Z, FEyeView.X, FEyeView.Y, FEyeView.Z);
    double KX, KY;
    // An eye level with the target in depth would mean dividing by zero.
    if (std::fabs(FEyeView.Z) < kNearZero) {
        KX = kFarFactor;
        KY = kFarFactor;
    } else {
        KX = FEyeView.X / FEyeView.Z;
        KY = FEyeView.Y / FEyeView.Z;
    }
    // Each image is a turned unit axis slid along the line from eye to target until its depth is
    // 0. After InitView the rotation is the identity and the eye is at (1.732, 1, 6), so KX is
    // 0.289 and KY 0.167: X and Y keep their unit images and Z lands at (-0.289, -0.167).
    FAxisImage.XX = FRot[0][0] - FRot[2][0] * KX;
    FAxisImage.XY = FRot[1][0] - FRot[2][0] * KY;
    FAxisImage.YX = FRot[0][1] - FRot[2][1] * KX;
    FAxisImage.YY = FRot[1][1] - FRot[2][1] * KY;
    FAxisImage.ZX = FRot[0][2] - FRot[2][2] * KX;
    FAxisImage.ZY = FRot[1][2] - FRot[2][2] * KY;
}

void TImageIII::SpaceToPlane(double X, double Y, double Z, double& PX, double& PY) const
{
    if (FParallel) {
        ParallelToPlane(FAxisImage, FTarget, X, Y, Z, PX, PY);
        return;
    }
    double VX, VY, VZ;
    SpaceToView(X, Y, Z, VX, VY, VZ);
    // The point is carried along its line from the eye to depth 0, the plane through the target.
    // With the eye at (0, 0, 6) in view coordinates, a point at (1, 0, 3) has D = 3 and lands at
    // PX = 6 / 3 = 2; a point already at depth 0 stays where it is.
    const double D = FEyeView.Z - VZ;
    if (D > kNearZero) {
        PX = (FEyeView.Z * VX - VZ * FEyeView.X) / D;
        PY = (FEyeView.Z * VY - VZ * FEyeView.Y) / D;
    } else {
        // Level with the eye or behind it: thrown far out, in the point's direction.
        PX = FEyeView.X + (VX - FEyeView.X) * kFarFactor;
        PY = FEyeView.Y + (VY - FEyeView.Y) * kFarFactor;
    }
}

void TImageIII::SpaceMoveTo(double X, double Y, double Z)
{
    double PX, PY;
    SpaceToPlane(X, Y, Z, PX, PY);
    PlaneMoveTo(PX, PY);
}

void TImageIII::SpaceLineTo(double X, double Y, double Z)
{
    double PX, PY;
    SpaceToPlane(X, Y, Z, PX, PY);
    PlaneLineTo(PX, PY);
}

void TImageIII::SpaceLine(double X1, double Y1, double Z1, double X2, double Y2, double Z2)
{
    SpaceMoveTo(X1, Y1, Z1);
    SpaceLineTo(X2, Y2, Z2);
}

void TImageIII::SpaceAxes(double X1, double X2, double Y1, double Y2, double Z1, double Z2)
{
    // The axes pass through the origin of space, wherever the target is.
    SpaceMoveTo(X1, 0, 0);
    SpaceLineTo(X2, 0, 0);
    SpaceMoveTo(0, Y1, 0);
    SpaceLineTo(0, Y2, 0);
    SpaceMoveTo(0, 0, Z1);
    SpaceLineTo(0, 0, Z2);
}

void TImageIII::SpaceTextOut(std::string_view S, double X, double Y, double Z)
{
    double PX, PY;
    SpaceToPlane(X, Y, Z, PX, PY);
    PlaneTextOut(S, PX, PY);
}

// ---- TQuorImage: curves ----

TQuorImage::TQuorImage(TWinControl* Owner) : TImageIII(Owner) {}

TQuorImage::~TQuorImage() = default;

void TQuorImage::TraceCurve(TSpaceCurve F, std::uint16_t N, double T0, double T1)
{
    // No segments: nothing to step over and nothing to draw.
    if (N == 0)
        return;
    // The step is negative when T1 lies below T0, and the curve is then traced backwards.
    const double H = (T1 - T0) / static_cast<double>(N);
    double T = T0;
    // F must set all three on every call, as they start without a value.
    double X, Y, Z;
    F(T, X, Y, Z);
    SpaceMoveTo(X, Y, Z);
    for (int K = 0; K < N; ++K) {
        // Rounding adds up, so the last point may miss T1 slightly: ten steps from 0 to 1 end just
        // below 1. F is called N + 1 times in all.
        T = T + H;
        F(T, X, Y, Z);
        SpaceLineTo(X, Y, Z);
    }
}
