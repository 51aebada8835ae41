#pragma once

#include <array>

#include "Formulas.h"
#include "Projection.h"

// Where one view of space stands on the chart, and how it shows space: the
// offset of its origin in chart units and the plane images of the unit x, y
// and z vectors.
struct TViewSetup {
    double OffsetX, OffsetY;
    double XX, XY, YX, YY, ZX, ZY;

    constexpr TAxisImages AxisImages() const { return {XX, XY, YX, YY, ZX, ZY}; }
};

// The picture the views are laid out on, at the lesson window's design size.
inline constexpr TSize kPictureDesignSize{828, 657};

// The axes step 1 draws in both views, from O to this far along each, and
// where their names' cells start.
inline constexpr double kAxisLength = 1.5;
inline constexpr double kAxisNameDistance = 1.6;

// The two views, in drawing order: 1, below, faces the plane of the circle;
// 2, above, shows the circle lying flat like a floor.
inline constexpr std::array<TViewSetup, 2> ViewTable{{
    {10, -8, 5, 0, 0, 5, -1.5, -2},
    {10, 8, 5, 0, 1.5, 2, 0, 5},
}};

// Where the drawing control puts space in View, about the picture's pixel
// origin, with the plane placed as the lesson leaves it (unscaled, unturned).
inline TProjection ViewProjection(const TViewSetup& View, TPoint Origin)
{
    TProjection Projection;
    Projection.Origin = Origin;
    Projection.Plane.OffsetX = View.OffsetX;
    Projection.Plane.OffsetY = View.OffsetY;
    Projection.Axes = View.AxisImages();
    return Projection;
}

// Both views of ViewTable on a picture of PictureSize, in its order.
inline std::array<TProjection, 2> LessonProjections(TSize PictureSize)
{
    const TPoint Origin = PictureOrigin(PictureSize);
    return {ViewProjection(ViewTable[0], Origin), ViewProjection(ViewTable[1], Origin)};
}
