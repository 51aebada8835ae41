#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QRegion>

#include "Bitmap.h"
#include "Graphics.h"

// The lesson's pictures as the image types of the encoders.

// A read-only QImage of Format_RGB32 over the bitmap's own memory, no copy:
// valid while the bitmap lives, and it changes as the bitmap does. To keep a
// picture, take .copy().
inline QImage ImageOver(const TBitmap& Bitmap)
{
    if (Bitmap.IsNull())
        return {};
    return QImage(reinterpret_cast<const uchar*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(),
                  static_cast<qsizetype>(Bitmap.StridePixels() * sizeof(TPixel)), QImage::Format_RGB32);
}

inline QRect QRectOf(const TRect& Area) { return {Area.Left, Area.Top, Area.Width(), Area.Height()}; }

inline QRegion RegionOf(const std::vector<TRect>& Areas)
{
    QRegion Region;
    for (const TRect& Area : Areas)
        Region += QRectOf(Area);
    return Region;
}
