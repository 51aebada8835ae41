#pragma once

#include <optional>
#include <string>
#include <vector>

// What the class reads for an angle set by hand: θ, and sin θ or cos θ
// there, exactly where the value has a short exact form.

// The value of sin θ or cos θ in its short exact form, for the few values
// that have one: 0, ±1/2, ±√2/2, ±√3/2, ±1 (at the multiples of 30° and
// 45°), a root with its decimal beside it ("−√3/2 ≈ −0.866"). None for any
// other value.
std::optional<std::string> ExactValueText(double Value);

// "θ = 2π/3, sin θ = √3/2 ≈ 0.866" in the language shown: Theta in radians,
// of any sign and any number of turns, named in degrees or as a fraction of
// π as the lesson names angles (TurnsAngleText: "θ = 390° = 360° + 30°");
// the value exact where it has an exact form, and to three decimals
// otherwise ("θ = 10°, sin θ ≈ 0.174"). With Both, the values of both
// curves, the sine's first ("θ = 30°, sin θ = 1/2, cos θ = √3/2 ≈ 0.866").
std::string ThetaReadout(double Theta, bool Cosine, bool InRadians, bool Both = false);

// What else the class reads at Theta, in the language shown, exact where
// the value has a short exact form: where P stands, "P = (√3/2, 1/2)"; the
// quadrant it lies in, or the axis it lies on; and tan θ, "tan θ = −√3",
// which has no value where P lies on the y axis (90° + n·180°).
struct TThetaDetails {
    std::string Point;
    std::string Place;
    std::string Tangent;
};
TThetaDetails ThetaDetails(double Theta);
// What the picture writes beside θ, a line each, as narrow as the lines
// can be for the large readout: "θ = 390° = 360° + 30°", "sin θ = 1/2",
// "Ｐ = (√3/2, 1/2)", "第１象限", "tan θ = √3/3 ≈ 0.577". With Both, the
// sine's value and the cosine's, a line each.
std::vector<std::string> ThetaReadoutLines(double Theta, bool Cosine, bool InRadians, bool Both = false);
// Those lines with short ones joined, one way of joining them after
// another, for a room too low for them all: Way 0 joins none; then the
// place with tan θ ("第１象限, tan θ = 1"), P with the place, with Both
// the sine's value with the cosine's ("sin θ = 1/2, cos θ = √3/2"), and
// two or three of those at once. None past the last way.
std::optional<std::vector<std::string>> ThetaReadoutLinesJoined(double Theta, bool Cosine, bool InRadians,
                                                                bool Both, int Way);
// The details in one line: "Ｐ = (√3/2, 1/2)　第１象限　tan θ = √3/3 ≈ 0.577".
std::string ThetaDetailsLine(double Theta);
// All the class reads at Theta in one sentence, as assistive technology is
// told it: ThetaReadout with each value's sign, since a listener cannot see
// where P lies ("θ = 150°, sin θ = 1/2, positive"; a zero is neither), then
// the details.
std::string ThetaSpoken(double Theta, bool Cosine, bool InRadians, bool Both = false);
