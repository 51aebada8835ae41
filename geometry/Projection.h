#pragma once

#include <cstdint>

#include "Graphics.h"

struct TVector3 {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TVector3&) const = default;
};

// The plane points onto which the unit x, y and z vectors of space are carried.
struct TAxisImages {
    double XX = 0, XY = 0, YX = 0, YY = 0, ZX = 0, ZY = 0;
    bool operator==(const TAxisImages&) const = default;
};

// Rounds to the nearest pixel, halves to even, held within ±2147483647.
int PixelRound(double V);

// Each coordinate change of the drawing control, once. The control's levels
// call these with their own state; TProjection calls them with a copy of it.

// Chart to pixel: the one place where y upwards becomes y downwards.
void ChartToPixelAbout(TPoint Origin, std::uint16_t Dots, double X, double Y, int& PX, int& PY);

// The plane's placement on the chart: scaled, then turned, then shifted.
struct TPlacement {
    double ScaleX = 1;
    double ScaleY = 1;
    double CosAngle = 1;
    double SinAngle = 0;
    double OffsetX = 0;
    double OffsetY = 0;
    void PlaneToChart(double X, double Y, double& CX, double& CY) const;
};

// The parallel projection of space onto the plane about Target.
void ParallelToPlane(const TAxisImages& Axes, const TVector3& Target, double X, double Y, double Z,
                     double& PX, double& PY);

// Where a point of space lands on the picture in one view: a plain value,
// copied out of the drawing control (TQuorImage::Projection) or built from
// a view of the lesson, so that nothing needs a control to find a pixel.
// The projection is parallel, as every view of the lesson is.
struct TProjection {
    TPoint Origin;
    std::uint16_t Dots = 20;
    TPlacement Plane;
    TVector3 Target;
    TAxisImages Axes;

    // The pixel on which the control draws P.
    TPoint Project(const TVector3& P) const;
    // P in chart coordinates (before rounding to pixels).
    void SpaceToChart(const TVector3& P, double& CX, double& CY) const;
};

// A place on the picture in pixels before rounding to one.
struct TPixelSpot {
    double X = 0;
    double Y = 0;
};

// Where View puts P on the picture before rounding: the pixel Project rounds
// it to is the one nearest.
TPixelSpot PixelSpot(const TProjection& View, const TVector3& P);

// How far Pixel lies from the segment from A to B, in pixels.
double SegmentDistance(TPoint Pixel, TPixelSpot A, TPixelSpot B);
