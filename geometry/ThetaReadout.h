#pragma once

#include <optional>
#include <string>

// What the class reads for an angle set by hand: θ, and sin θ or cos θ
// there, exactly where the value has a short exact form.

// The value of sin θ or cos θ in its short exact form, for the few values
// that have one: 0, ±1/2, ±√2/2, ±√3/2, ±1 (at the multiples of 30° and
// 45°), a root with its decimal beside it ("−√3/2 ≈ −0.866"). None for any
// other value.
std::optional<std::string> ExactValueText(double Value);

// "θ = 2π/3, sin θ = √3/2 ≈ 0.866" in the language shown: Theta in radians,
// 0 to 2π, named in degrees or as a fraction of π as the lesson names
// angles (AngleText); the value exact where it has an exact form, and to
// three decimals otherwise ("θ = 10°, sin θ ≈ 0.174").
std::string ThetaReadout(double Theta, bool Cosine, bool InRadians);
