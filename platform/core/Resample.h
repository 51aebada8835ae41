#pragma once

#include <cstddef>

#include "Bitmap.h"
#include "Graphics.h"

// The picture scaled onto screen pixels, so that every picture pixel covers
// the same share of the screen at any factor.
//
// Factor is screen pixels per picture pixel. At a whole factor each picture
// pixel becomes a square of Factor x Factor screen pixels (nearest
// neighbour: sharp squares). At any other factor each screen pixel takes the
// average of the picture pixels it covers, by area: what magnifying by the
// next whole factor and then reducing by area averaging gives, computed in
// one pass. Every picture pixel then puts the same ink on the screen, so a
// line keeps one thickness along its length and none is dropped or doubled.
//
// Area is in screen pixels of the whole scaled picture (its origin at the
// picture's top-left corner); each screen pixel depends only on where it is,
// so a part painted alone equals the same part of a whole paint. Out
// receives Area's pixels row by row, OutStride pixels apart, as 0xFFRRGGBB;
// screen pixels beyond the picture's scaled size repeat its last column or
// row.
void ResamplePicture(TPixelsView Picture, double Factor, const TRect& Area, TPixel* Out,
                     std::ptrdiff_t OutStride);

// Whether Factor is a whole number of screen pixels per picture pixel (one
// or more), which ResamplePicture shows as sharp squares.
bool IsWholeFactor(double Factor);
