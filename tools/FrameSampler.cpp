#include "FrameSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AtomicFile.h"

TFrameSampler::TFrameSampler(QSize PictureSize, int Fps, double HoldSeconds)
    : FShown(PictureSize, QImage::Format_RGB32), FFps(Fps), FHoldSeconds(HoldSeconds)
{
    if (FShown.isNull())
        throw TExportError("no memory for a copy of the picture");
}

void TFrameSampler::FrameShown(const QImage& Picture, const TTimelineFrame& Frame, const QRegion& Changed)
{
    if (FHaveShown)
        SampleUntil(Frame.Micros);
    const QRegion Area = FHaveShown ? Changed : QRegion(Picture.rect());
    CopyArea(Picture, FShown, Area);
    FChangedSinceSample += Area;
    FHaveShown = true;
}

void TFrameSampler::LessonFinished(long long EndMicros)
{
    if (FHaveShown)
        SampleUntil(EndMicros, std::llround(FHoldSeconds * FFps));
}

long long SamplesBefore(long long Micros, int Fps)
{
    constexpr long long kMicrosPerSecond = 1000000;
    // The smallest k with k * 1000000 >= Micros * Fps.
    const long long Scaled = Micros * Fps;
    return Scaled <= 0 ? 0 : (Scaled + kMicrosPerSecond - 1) / kMicrosPerSecond;
}

void TFrameSampler::SampleUntil(long long Micros, long long Extra)
{
    const long long Count = std::max(SamplesBefore(Micros, FFps) - FNextSample, 0LL) + Extra;
    if (Count <= 0)
        return;
    for (TSampleSink* Sink : FSinks)
        Sink->AddSamples(FShown, static_cast<int>(Count), FChangedSinceSample);
    FNextSample += Count;
    FChangedSinceSample = QRegion();
}

void CopyArea(const QImage& Source, QImage& Target, const QRegion& Area)
{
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
