#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "Bitmap.h"
#include "Graphics.h"

// The one road from the lesson's picture to the screen's pixels, the same
// in the window, the page and the exporter: the picture with its overlays
// over it in order, then scaled onto screen pixels (ResamplePicture).

// An overlay over the picture: pixels of the picture's size, 0xAARRGGBB with
// alpha 0 or 255; its opaque pixels cover what lies under them. Opaque, when
// given, holds every pixel that may be opaque: only there is it looked at.
struct TShownOverlay {
    TPixelsView Pixels;
    const std::vector<TRect>* Opaque = nullptr;
};

// Out (a buffer of the picture's size, rows OutStride pixels apart) takes,
// within Area of the picture, the picture's pixels with each overlay's opaque
// ones over them, a later overlay over an earlier one. Without a picture
// (a null view) what lies under the overlays is transparent (0): the
// overlays composed into one. Out may be the picture itself.
void ComposePicture(TPixelsView Picture, std::span<const TShownOverlay> Overlays, const TRect& Area,
                    TPixel* Out, std::ptrdiff_t OutStride);

// The screen's pixels within ScreenArea (in screen pixels of the whole scaled
// picture) of the picture with its overlays composed, Factor screen pixels a
// picture pixel (within 1e-5 of a fraction with a denominator up to
// 64, that fraction), as ResamplePicture scales it: Out receives them row by row,
// OutStride pixels apart, opaque. Only the picture's pixels the area needs
// are composed, in one buffer kept from call to call. Each channel is taken
// alike, so pixels whose bytes are in another order (red and blue swapped,
// as a canvas takes them) come out in that order.
void PresentPicture(TPixelsView Picture, std::span<const TShownOverlay> Overlays, double Factor,
                    const TRect& ScreenArea, TPixel* Out, std::ptrdiff_t OutStride);
