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

// Brings Layer (the picture magnified Zoom times) within Areas of the
// picture to Marks: cleared, then each shown mark's opaque pixels drawn.
// Returns the areas redrawn, in the layer's pixels.
std::vector<TRect> RedrawLayer(TBitmap& Layer, int Zoom, const TMarks& Marks, const std::vector<TRect>& Areas);

// Puts Layer's opaque pixels over Target (of the layer's size) within Area;
// only Marks' rectangles hold opaque pixels.
void ComposeLayer(const TBitmap& Layer, int Zoom, const TMarks& Marks, TBitmap& Target, const TRect& Area);

// Puts Layer's opaque pixels over Target within Part (the caller has
// clipped Part to both).
void PutOpaque(const TBitmap& Layer, TBitmap& Target, const TRect& Part);
