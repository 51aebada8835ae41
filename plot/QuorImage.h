#pragma once

#include <cstdint>

#include <string_view>

#include "Image.h"
#include "Projection.h"

// The drawing control, one coordinate level per class:
//   TImageO    pixel origin at the control's centre, pen and brush helpers
//   TImageI    chart coordinates: y up, Dots pixels per unit
//   TImageII   a plane scaled, turned and shifted onto the chart
//   TImageIII  space, carried onto the plane by a view and a projection
//   TQuorImage tracing of parametric space curves
// Each level draws only through the level below it.

class TImageO : public TImage {
public:
    explicit TImageO(TWinControl* Owner = nullptr);
    ~TImageO() override;

    TPoint Origin() const { return FOrigin; }
    void SetPenColor(TColor Color);
    void SetPenMode(TPenMode Mode);
    // Fills the whole picture with Color; brush, pen and pen position stay.
    void Clear(TColor Color);

protected:
    // The origin is the picture's centre, fixed when the picture comes into
    // being: a window resized between or during steps cannot move it away
    // from where the segments still to be removed were drawn.
    void PictureCreated() override;
    void SetOrigin(int X, int Y);

private:
    TPoint FOrigin{0, 0};
};

class TImageI : public TImageO {
public:
    static constexpr std::uint16_t kDefaultDots = 20;

    explicit TImageI(TWinControl* Owner = nullptr);
    ~TImageI() override;

    std::uint16_t Dots() const { return FDots; }
    void SetDots(std::uint16_t Value) { FDots = Value; }
    void ResetDots();

    void ChartToPixel(double X, double Y, int& PX, int& PY) const;
    void ChartMoveTo(double X, double Y);
    void ChartLineTo(double X, double Y);
    void ChartTextOut(std::string_view S, double X, double Y);

private:
    std::uint16_t FDots = kDefaultDots;
};

class TImageII : public TImageI {
public:
    explicit TImageII(TWinControl* Owner = nullptr);
    ~TImageII() override;

    void InitPlane();
    void SetOffset(double X, double Y);
    void SetAngle(double Degrees);
    void SetScale(double SX, double SY);

    double OffsetX() const { return FPlacement.OffsetX; }
    double OffsetY() const { return FPlacement.OffsetY; }
    double Angle() const { return FAngle; }
    double CosAngle() const { return FPlacement.CosAngle; }
    double SinAngle() const { return FPlacement.SinAngle; }
    double ScaleX() const { return FPlacement.ScaleX; }
    double ScaleY() const { return FPlacement.ScaleY; }
    const TPlacement& Placement() const { return FPlacement; }

    void PlaneToChart(double X, double Y, double& CX, double& CY) const;
    void PlaneMoveTo(double X, double Y);
    void PlaneLineTo(double X, double Y);
    void PlaneTextOut(std::string_view S, double X, double Y);

private:
    TPlacement FPlacement;
    double FAngle = 0;
};

using TMatrix3 = double[3][3];

class TImageIII : public TImageII {
public:
    // At or below this a length or depth counts as zero: a rotation is
    // skipped, or a quotient is replaced by kFarFactor.
    static constexpr double kNearZero = 1e-10;
    static constexpr double kFarFactor = 1e20;

    explicit TImageIII(TWinControl* Owner = nullptr);
    ~TImageIII() override;

    void InitView();
    void SetViewDirection(double X, double Y, double Z);
    void SetUpVector(double X, double Y, double Z);
    void SetTarget(double X, double Y, double Z);
    void SetEyePoint(double X, double Y, double Z);
    void SetParallel();
    void SetAxisImages(double XX, double XY, double YX, double YY, double ZX, double ZY);

    void SpaceToView(double X, double Y, double Z, double& VX, double& VY, double& VZ) const;
    void BuildViewMatrix();
    void UpdateProjection();

    void SpaceToPlane(double X, double Y, double Z, double& PX, double& PY) const;
    void SpaceMoveTo(double X, double Y, double Z);
    void SpaceLineTo(double X, double Y, double Z);
    void SpaceLine(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
    void SpaceAxes(double X1, double X2, double Y1, double Y2, double Z1, double Z2);
    void SpaceTextOut(std::string_view S, double X, double Y, double Z);

    const TAxisImages& AxisImages() const { return FAxisImage; }
    const TMatrix3& Rot() const { return FRot; }
    const TVector3& Target() const { return FTarget; }
    const TVector3& Eye() const { return FEye; }
    const TVector3& EyeView() const { return FEyeView; }
    const TVector3& ViewDir() const { return FViewDir; }
    const TVector3& UpVector() const { return FUpVector; }
    bool Parallel() const { return FParallel; }

protected:
    bool FParallel = false;

private:
    void RotateRows(int A, int B, double C, double S);

    TAxisImages FAxisImage;
    TMatrix3 FRot{};
    TVector3 FTarget;
    TVector3 FEye;
    TVector3 FEyeView;
    TVector3 FViewDir;
    TVector3 FUpVector;
};

// A parametric curve of space: the point at parameter T.
using TSpaceCurve = void (*)(double T, double& X, double& Y, double& Z);

class TQuorImage : public TImageIII {
public:
    explicit TQuorImage(TWinControl* Owner = nullptr);
    ~TQuorImage() override;

    // Draws F from T0 towards T1 as a polyline of N segments. The parameter
    // advances by repeated addition of the step.
    void TraceCurve(TSpaceCurve F, std::uint16_t N, double T0, double T1);
};
