// The picture with its overlays composed, and scaled onto the screen.

#include "Present.h"

#include <algorithm>
#include <cmath>

#include "Resample.h"

namespace {

// Out's first row is the picture's row OutTop.
void PutOverlay(TPixelsView Overlay, const TRect& Part, TPixel* Out, std::ptrdiff_t OutStride, int OutTop)
{
    for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
        const TPixel* From = Overlay.ScanLine(Y);
        TPixel* To = Out + static_cast<std::ptrdiff_t>(Y - OutTop) * OutStride;
        for (int X = Part.Left; X < Part.Right; ++X)
            if (From[X] >> 24)
                To[X] = From[X];
    }
}

// The picture's pixels a screen area's pixels take their colour from, with
// a pixel to spare round it.
TRect SourceOf(const TRect& ScreenArea, double Factor, TSize Picture)
{
    // Beyond the scaled picture a screen pixel repeats its last column or row.
    const TRect Source{
        std::min(static_cast<int>(std::floor(ScreenArea.Left / Factor)) - 1, Picture.Width - 1),
        std::min(static_cast<int>(std::floor(ScreenArea.Top / Factor)) - 1, Picture.Height - 1),
        static_cast<int>(std::ceil(ScreenArea.Right / Factor)) + 1,
        static_cast<int>(std::ceil(ScreenArea.Bottom / Factor)) + 1};
    return Source.Intersected(TRect{0, 0, Picture.Width, Picture.Height});
}

// A factor a hair off a simple fraction is that fraction: a browser gives
// its device's pixels per CSS pixel in single precision (4/3 comes as
// 1.33333337), Qt keeps a display's scale to 16 bits of fraction (4/3 is
// 1.33332825), and every surface is to take the same shares of the same
// picture pixels. Two such fractions lie at least 1/4096 apart.
double SnappedFactor(double Factor)
{
    constexpr int kLargestDenominator = 64;
    constexpr double kTolerance = 1e-5;
    for (int Denominator = 1; Denominator <= kLargestDenominator; ++Denominator) {
        const double Numerator = std::round(Factor * Denominator);
        if (Numerator >= 1 && std::abs(Factor - Numerator / Denominator) < kTolerance * Factor)
            return Numerator / Denominator;
    }
    return Factor;
}

void ComposeRows(TPixelsView Picture, std::span<const TShownOverlay> Overlays, const TRect& Area, TPixel* Out,
                 std::ptrdiff_t OutStride, int OutTop)
{
    TSize Size = Picture.IsNull() ? TSize{} : Picture.Size();
    if (Picture.IsNull())
        for (const TShownOverlay& Overlay : Overlays)
            if (!Overlay.Pixels.IsNull()) {
                Size = Overlay.Pixels.Size();
                break;
            }
    const TRect Part = Area.Intersected(TRect{0, 0, Size.Width, Size.Height});
    if (Part.IsEmpty())
        return;
    for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
        TPixel* To = Out + static_cast<std::ptrdiff_t>(Y - OutTop) * OutStride;
        if (Picture.IsNull())
            std::fill(To + Part.Left, To + Part.Right, TPixel{0});
        else if (const TPixel* From = Picture.ScanLine(Y); From != To)
            std::copy(From + Part.Left, From + Part.Right, To + Part.Left);
    }
    for (const TShownOverlay& Overlay : Overlays) {
        if (Overlay.Pixels.IsNull() || Overlay.Pixels.Size() != Size)
            continue;
        if (!Overlay.Opaque) {
            PutOverlay(Overlay.Pixels, Part, Out, OutStride, OutTop);
            continue;
        }
        for (const TRect& Mark : *Overlay.Opaque)
            if (const TRect Within = Mark.Intersected(Part); !Within.IsEmpty())
                PutOverlay(Overlay.Pixels, Within, Out, OutStride, OutTop);
    }
}

} // namespace

void ComposePicture(TPixelsView Picture, std::span<const TShownOverlay> Overlays, const TRect& Area,
                    TPixel* Out, std::ptrdiff_t OutStride)
{
    ComposeRows(Picture, Overlays, Area, Out, OutStride, 0);
}

void PresentPicture(TPixelsView Picture, std::span<const TShownOverlay> Overlays, double Factor,
                    const TRect& ScreenArea, TPixel* Out, std::ptrdiff_t OutStride)
{
    if (Picture.IsNull() || ScreenArea.IsEmpty() || !(Factor > 0))
        return;
    Factor = SnappedFactor(Factor);
    const bool Covered = std::any_of(Overlays.begin(), Overlays.end(), [&](const TShownOverlay& Overlay) {
        return !Overlay.Pixels.IsNull() && Overlay.Pixels.Size() == Picture.Size();
    });
    if (!Covered) {
        ResamplePicture(Picture, Factor, ScreenArea, Out, OutStride);
        return;
    }
    // Only the rows the area needs are composed, into one buffer kept for
    // every call: the page's memory is fixed, and a frame changes a few
    // small areas many times a second.
    const TRect Source = SourceOf(ScreenArea, Factor, Picture.Size());
    thread_local std::vector<TPixel> Composed;
    const std::size_t Count =
        static_cast<std::size_t>(Picture.Width()) * static_cast<std::size_t>(Source.Height());
    if (Composed.size() < Count)
        Composed.resize(Count);
    ComposeRows(Picture, Overlays, Source, Composed.data(), Picture.Width(), Source.Top);
    ResamplePicture(
        TPixelsView(Composed.data(), Picture.Width(), Picture.Height(), Picture.Width(), Source.Top), Factor,
        ScreenArea, Out, OutStride);
}
