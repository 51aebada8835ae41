// The composing of the teaching layer: its pixels from the placed marks.

#include "LayerCompose.h"

#include <algorithm>

std::vector<TRect> RedrawLayer(TBitmap& Layer, int Zoom, const TMarks& Marks, const std::vector<TRect>& Areas)
{
    const TRect Bounds{0, 0, Layer.Width() / Zoom, Layer.Height() / Zoom};
    std::vector<TRect> Result;
    for (const TRect& Wanted : Areas) {
        const TRect Area = Wanted.Intersected(Bounds);
        if (Area.IsEmpty())
            continue;
        const TRect Zoomed = Magnified(Area, Zoom);
        for (int Y = Zoomed.Top; Y < Zoomed.Bottom; ++Y)
            std::fill(Layer.ScanLine(Y) + Zoomed.Left, Layer.ScanLine(Y) + Zoomed.Right, kClear);
        for (const TMark& Mark : Marks) {
            if (!Mark.Shown())
                continue;
            const TRect Part = Mark.Rect().Intersected(Area);
            if (Part.IsEmpty())
                continue;
            for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
                const TPixel* From = Mark.Sprite->Pixels.data() +
                                     static_cast<std::size_t>(Y - Mark.TopLeft.Y) * Mark.Sprite->Width -
                                     Mark.TopLeft.X;
                TPixel* To = Layer.ScanLine(Y * Zoom);
                for (int X = Part.Left; X < Part.Right; ++X)
                    if (From[X] != kClear)
                        std::fill(To + X * Zoom, To + (X + 1) * Zoom, From[X]);
                // The other rows of the magnified pixel repeat the first.
                for (int K = 1; K < Zoom; ++K)
                    std::copy(To + Part.Left * Zoom, To + Part.Right * Zoom,
                              Layer.ScanLine(Y * Zoom + K) + Part.Left * Zoom);
            }
        }
        Result.push_back(Zoomed);
    }
    return Result;
}

void ComposeLayer(const TBitmap& Layer, int Zoom, const TMarks& Marks, TBitmap& Target, const TRect& Area)
{
    const TRect Within = Area.Intersected(Layer.Rect()).Intersected(Target.Rect());
    for (const TMark& Mark : Marks) {
        if (!Mark.Shown())
            continue;
        PutOpaque(Layer, Target, Magnified(Mark.Rect(), Zoom).Intersected(Within));
    }
}

void PutOpaque(const TBitmap& Layer, TBitmap& Target, const TRect& Part)
{
    for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
        const TPixel* From = Layer.ScanLine(Y);
        TPixel* To = Target.ScanLine(Y);
        for (int X = Part.Left; X < Part.Right; ++X)
            if (From[X] >> 24)
                To[X] = From[X];
    }
}
