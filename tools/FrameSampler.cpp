#include "FrameSampler.h"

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
        SampleUntil(Frame.Seconds);
    const QRegion Area = FHaveShown ? Changed : QRegion(Picture.rect());
    CopyArea(Picture, FShown, Area);
    FChangedSinceSample += Area;
    FHaveShown = true;
}

void TFrameSampler::LessonFinished(double EndSeconds)
{
    if (FHaveShown)
        SampleUntil(EndSeconds, static_cast<int>(std::lround(FHoldSeconds * FFps)));
}

void TFrameSampler::SampleUntil(double Seconds, int Extra)
{
    // Sample k falls before Seconds when k < Seconds * Fps.
    const double Limit = Seconds * FFps;
    long long Count = 0;
    if (Limit > static_cast<double>(FNextSample))
        Count = static_cast<long long>(std::ceil(Limit)) - FNextSample;
    Count += Extra;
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
