/*
 * Turns frames that arrive at uneven times into runs of evenly spaced samples. How long a picture
 * lasts is known only when the next frame, step end or lesson end gives a time, so the held
 * picture is handed on up to that time before a new one is taken in.
 */
#include "FrameSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "BitmapImage.h"
#include "ExportError.h"

TFrameSampler::TFrameSampler(QSize PictureSize, int Fps, double HoldSeconds)
    : FShown(PictureSize, QImage::Format_RGB32), FFps(Fps), FHoldSamples(std::llround(HoldSeconds * Fps))
{
    if (FShown.isNull())
        throw TExportError("no memory for a copy of the picture");
}

void TFrameSampler::FrameComing(long long Micros)
{
    if (FHaveShown)
        SampleUntil(Micros);
    FComing = true;
}

void TFrameSampler::FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                               const std::vector<TRect>& Changed)
{
    const QRegion Area = FHaveShown ? RegionOf(Changed) : QRegion(0, 0, Picture.Width(), Picture.Height());
    // FrameComing has already handed on the old picture, so only the change is noted here and no
    // pixels are copied.
    if (std::exchange(FComing, false)) {
        FChangedSinceSample += Area;
        if (FBorrowed.isNull())
            FBorrowed = ImageOver(Picture);
        FHaveShown = true;
        return;
    }
    // This must precede the copy, or the earlier samples would show the new pixels.
    if (FHaveShown)
        SampleUntil(Frame.Micros);
    CopyArea(ImageOver(Picture), FShown, Area);
    FChangedSinceSample += Area;
    FHaveShown = true;
}

void TFrameSampler::StepFinished(int, long long EndMicros)
{
    if (FHaveShown)
        SampleUntil(EndMicros, FHoldSamples);
}

void TFrameSampler::LessonFinished(long long EndMicros)
{
    if (!FHaveShown)
        return;
    SampleUntil(EndMicros);
    // However short the hold, the last picture is shown for one sample at
    // least: an animation that never showed the finished drawing would lose it.
    if (!FChangedSinceSample.isEmpty())
        SampleUntil(EndMicros, 1);
}

long long SamplesBefore(long long Micros, int Fps)
{
    constexpr long long kMicrosPerSecond = 1000000;
    // The smallest k with k * 1000000 >= Micros * Fps.
    const long long Scaled = Micros * Fps;
    // At 50 fps, 30000 µs gives 1500000, rounded up to 2: samples 0 and 1.
    return Scaled <= 0 ? 0 : (Scaled + kMicrosPerSecond - 1) / kMicrosPerSecond;
}

void TFrameSampler::SampleUntil(long long Micros, long long Extra)
{
    // At 50 fps with a 100-sample hold, a step ending at 1 s yields 50 + 100; a frame at 1.1 s
    // then yields 55 + 100 - 150 = 5.
    const long long Count = std::max(SamplesBefore(Micros, FFps) + FRestSamples - FNextSample, 0LL) + Extra;
    FRestSamples += Extra;
    if (Count <= 0)
        return;
    for (TSampleSink* Sink : FSinks)
        Sink->AddSamples(FBorrowed.isNull() ? FShown : FBorrowed, static_cast<int>(Count), FChangedSinceSample);
    // A frame too brief for a sample returns earlier, so its changes stay in the region for the
    // next hand-on.
    FNextSample += Count;
    FChangedSinceSample = QRegion();
}

void CopyArea(const QImage& Source, QImage& Target, const QRegion& Area)
{
    // Clipping to both images keeps the row copies within their memory.
    const QRect Bounds = Target.rect().intersected(Source.rect());
    for (const QRect& Piece : Area) {
        const QRect R = Piece.intersected(Bounds);
        if (R.isEmpty())
            continue;
        const std::size_t RowBytes = static_cast<std::size_t>(R.width()) * 4;
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            std::memcpy(Target.scanLine(Y) + R.left() * 4, Source.constScanLine(Y) + R.left() * 4, RowBytes);
    }
}
