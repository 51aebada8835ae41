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

// Any angle (radians, of any sign) as AngleText(TRadians) names its size,
// with the minus sign "−" below 0: "−30°", "−π/6", "390°".
std::string SignedAngleText(double Theta, bool InRadians);

// Any angle θ (radians, of any sign and any number of turns), as the class
// reads it: within one turn from 0 as AngleText(TRadians) names it; below 0
// with the minus sign ("−30°", "−π/6"); past one turn with the turns it
// holds beside it, "390° = 360° + 30°", "13π/6 = 2π + π/6",
// "−390° = −360° − 30°", "720° = 2 × 360°".
std::string TurnsAngleText(double Theta, bool InRadians);
