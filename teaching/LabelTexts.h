#pragma once

#include "TeachingLayer.h"

// The teaching layer's texts in the chosen language, with the sine or the
// cosine chosen: the step buttons' captions and hints as the window shows
// them, and the names of O, P and H.
TTeachingLayer::TTexts LabelTexts(bool Cosine);
