// The composing of the teaching layer: its pixels from the placed marks.

#include "LayerCompose.h"

#include "Present.h"

#include <algorithm>

namespace {

// The lesson's picture is white where nothing is drawn.
constexpr TPixel kBlank = 0xFFFFFFFFu;

// Writes Pixel as a Zoom x Zoom block at picture pixel X of the layer's
// row To (the first of the block's rows).
void PutBlock(TPixel* To, int X, int Zoom, TPixel Pixel)
{
    std::fill(To + X * Zoom, To + (X + 1) * Zoom, Pixel);
}

} // namespace

// Rectangles stay in picture pixels; a mark not shown adds nothing, its leader included.
std::vector<TRect> MarkRects(const TMarks& Marks)
{
    std::vector<TRect> Rects;
    for (const TMark& Mark : Marks) {
        if (!Mark.Shown())
            continue;
        Rects.push_back(Mark.Rect());
        Rects.insert(Rects.end(), Mark.Leader.begin(), Mark.Leader.end());
    }
    return Rects;
}

std::vector<TRect> RedrawLayer(TBitmap& Layer, int Zoom, const TMarks& Marks, const std::vector<TRect>& Areas,
                               const TBitmap* Picture)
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
                        PutBlock(To, X, Zoom, From[X]);
                // The other rows of the magnified pixel repeat the first.
                for (int K = 1; K < Zoom; ++K)
                    std::copy(To + Part.Left * Zoom, To + Part.Right * Zoom,
                              Layer.ScanLine(Y * Zoom + K) + Part.Left * Zoom);
            }
        }
        // The leaders, where the picture is blank.
        for (const TMark& Mark : Marks) {
            if (!Mark.Shown() || !Picture)
                continue;
            for (const TRect& Run : Mark.Leader) {
                const TRect Part = Run.Intersected(Area);
                for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
                    const TPixel* Under = Picture->ScanLine(Y);
                    for (int X = Part.Left; X < Part.Right; ++X) {
                        if (Under[X] != kBlank)
                            continue;
                        for (int K = 0; K < Zoom; ++K)
                            PutBlock(Layer.ScanLine(Y * Zoom + K), X, Zoom, kLeaderInk);
                    }
                }
            }
        }
        Result.push_back(Zoomed);
    }
    return Result;
}

void ComposeLayer(const TBitmap& Layer, int Zoom, const TMarks& Marks, TBitmap& Target, const TRect& Area)
{
    if (Layer.Size() != Target.Size())
        return;
    std::vector<TRect> Opaque = MarkRects(Marks);
    for (TRect& Rect : Opaque)
        Rect = Magnified(Rect, Zoom);
    // Composed as on every surface, over the target itself.
    const TShownOverlay Over{.Pixels = Layer, .Opaque = &Opaque};
    ComposePicture(Target, std::span(&Over, 1), Area, Target.Bits(),
                   static_cast<std::ptrdiff_t>(Target.StridePixels()));
}
