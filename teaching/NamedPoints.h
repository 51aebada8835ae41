#pragma once

#include <array>

#include "LessonMarks.h"
#include "LessonMoment.h"
#include "PlaceSearch.h"
#include "Projection.h"

// Which of the marks a moment wants name a point, and where that point
// stands in the picture: O names the origin, P the point on the circle and H
// the other end of PH, in each view; the angle's readout the foot of the
// circle seen face on, under which it stands; the name of a tick of the unrolled
// curve (an angle, +1 or −1) names the tick's pixel nearest its own place.
// These labels are always drawn, joined to their point where they stand
// away from it.
TNamedPoints NamedPoints(const TLessonMoment& Moment, const TWantedMarks& Wanted,
                         const std::array<TProjection, 2>& Views);
