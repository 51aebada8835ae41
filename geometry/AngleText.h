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

// Value to Decimals places, with the minus sign "−" as the labels write it,
// and none before a value that shows as zero: "−0.174", "45.5".
std::string DecimalText(double Value, int Decimals);

// Any angle, in radians from 0 to 2π (one set by hand, say).
struct TRadians {
    double Value = 0;
};

// The angle as the lesson names it: at whole degrees as AngleText(TDegrees)
// does; between them in degrees to one decimal ("45.5°"), or in radians as a
// fraction of π with a denominator up to 360 ("2π/7"), else to three
// decimals.
std::string AngleText(TRadians Angle, bool InRadians);
