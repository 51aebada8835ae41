#pragma once

#include <array>
#include <optional>

#include "Graphics.h"
#include "Projection.h"

// The angle θ a pointer on the lesson's picture asks for, from where the
// lesson shows θ: the circle seen face on (view 0), the circle lying flat in
// the oblique view (view 1) and, once the side is peeled, the unrolled θ
// axis in the oblique view.

// The θ, 0 to 2π, a pointer at Pixel asks for, with Stage the steps run to
// their end (nothing is drawn before step 1) and Views the lesson's two
// views in ViewTable's order: the angle about O of the nearest point of the
// circle in either view, or, from stage 4 on, the θ of the nearest point of
// the unrolled θ axis in view 1 (its place along the axis). None when the
// pointer is farther than ReachPixels (picture pixels, infinity to take
// whatever is nearest) from all of them.
std::optional<double> ThetaAtPixel(TPoint Pixel, int Stage, const std::array<TProjection, 2>& Views,
                                   double ReachPixels);
