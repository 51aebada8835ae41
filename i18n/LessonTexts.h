#pragma once

#include <string_view>

// The names the lesson gives its steps and its curves, in the chosen
// language: the window's buttons and choice show them, and whatever writes
// about the lesson (its labels, the exporter's worksheet) names them so.

// The caption of step Step (1 to 4): "ステップ１".
std::string_view StepCaption(int Step);
// What step Step does, with the cosine or the sine chosen: its button's hint.
std::string_view StepHint(int Step, bool Cosine);
// The curve as the choice names it: "ｓｉｎθ" or "ｃｏｓθ".
std::string_view CurveName(bool Cosine);
