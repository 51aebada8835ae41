#pragma once

#include <vector>

#include "Bitmap.h"
#include "Graphics.h"
#include "PlaceSearch.h"

// The composing of the teaching layer: the placed marks' sprites drawn into
// the layer's pixels, magnified, and the layer laid over a picture.

// Area of the picture, in the pixels of a layer magnified Zoom times.
inline TRect Magnified(const TRect& Area, int Zoom)
{
    return {Area.Left * Zoom, Area.Top * Zoom, Area.Right * Zoom, Area.Bottom * Zoom};
}

// A label's leader, in the ink of its letters, which sets it apart from the
// picture's grey axes.
inline constexpr TPixel kLeaderInk = kLabelInk;

// Brings Layer (Picture magnified Zoom times) within Areas of the picture
// to Marks: cleared, then each shown mark's opaque pixels drawn. A label
// standing over the picture is drawn whole, its letters on their white
// halo, so that no line of the picture crossing it makes it read as another
// letter (an O crossed on one side as a C); the lines show beside it, up to
// its halo. A leader's dots go where the picture is blank and leave its
// lines as they are. Returns the areas redrawn, in the layer's pixels.
std::vector<TRect> RedrawLayer(TBitmap& Layer, int Zoom, const TMarks& Marks, const std::vector<TRect>& Areas,
                               const TBitmap* Picture);

// The rectangles that hold Marks' opaque pixels: each shown label's and the
// dots of its leader.
std::vector<TRect> MarkRects(const TMarks& Marks);

// Puts Layer's opaque pixels over Target (of the layer's size) within Area;
// only Marks' rectangles hold opaque pixels.
void ComposeLayer(const TBitmap& Layer, int Zoom, const TMarks& Marks, TBitmap& Target, const TRect& Area);
