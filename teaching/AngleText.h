#pragma once

#include <string>

// An angle in whole degrees, 0 to 360, for the angles that are not a lesson
// point (the lesson's points stand 4 degrees apart; a table may ask for 30°).
struct TDegrees {
    int Value = 0;
};

// The angle as the lesson names it: "135°", or in radians as a fraction of
// π in lowest terms ("3π/4", "π", "2π", "0"). The one place where an angle
// becomes text: a lesson point's AngleText comes here too.
std::string AngleText(TDegrees Angle, bool InRadians);
