#pragma once

#include <QFont>

// A font of the Mincho faces the lesson's texts ask for, best first. The
// first name alone would fall back to a gothic face where it is missing, so
// every Mincho face the system may have is named.
QFont MinchoFont();

// The font the canvas glyph table is taken from: a Mincho face at 12 pixels,
// unsmoothed, so that the full-width letters show and the picture keeps few
// colours, and fully hinted, so that the glyphs do not depend on the screen.
QFont CanvasGlyphFont();
