#include "TeachingFrames.h"

#include <algorithm>
#include <cstring>

#include "AtomicFile.h"
#include "Views.h"

TTeachingLayer::TTexts StepTexts(const TLessonRecorder& Recorder)
{
    TTeachingLayer::TTexts Texts;
    for (int Step = 1; Step <= 4; ++Step) {
        Texts.Captions.at(Step - 1) = Recorder.StepCaption(Step);
        Texts.Hints.at(Step - 1) = Recorder.StepHint(Step);
    }
    return Texts;
}

namespace {

// One row of Count pixels, each written Zoom times; Zoom known to the
// compiler, so that the copies become plain wide stores.
template <int Zoom> void ZoomRow(const QRgb* From, QRgb* To, int Count)
{
    for (int X = 0; X < Count; ++X)
        for (int I = 0; I < Zoom; ++I)
            *To++ = From[X];
}

} // namespace

void ZoomArea(const QImage& Source, QImage& Target, const QRect& Area, int Zoom)
{
    const QRect R = Area.intersected(Source.rect());
    if (R.isEmpty())
        return;
    const std::size_t RowBytes = static_cast<std::size_t>(R.width()) * Zoom * sizeof(QRgb);
    for (int Y = R.top(); Y <= R.bottom(); ++Y) {
        const QRgb* From = reinterpret_cast<const QRgb*>(Source.constScanLine(Y)) + R.left();
        auto* First = reinterpret_cast<QRgb*>(Target.scanLine(Y * Zoom)) + R.left() * Zoom;
        switch (Zoom) {
        case 1:
            std::memcpy(First, From, RowBytes);
            break;
        case 2:
            ZoomRow<2>(From, First, R.width());
            break;
        case 3:
            ZoomRow<3>(From, First, R.width());
            break;
        case 4:
            ZoomRow<4>(From, First, R.width());
            break;
        default:
            for (int X = 0; X < R.width(); ++X)
                std::fill_n(First + X * Zoom, Zoom, From[X]);
        }
        for (int I = 1; I < Zoom; ++I)
            std::memcpy(reinterpret_cast<QRgb*>(Target.scanLine(Y * Zoom + I)) + R.left() * Zoom, First,
                        RowBytes);
    }
}

TTeachingFrames::TTeachingFrames(QSize PictureSize, int Zoom, TTeachingLayer* Layer)
    : FZoom(Zoom), FLayer(Layer), FShown(PictureSize * Zoom, QImage::Format_RGB32)
{
    if (FShown.isNull())
        throw TExportError("no memory for the magnified picture");
}

TLessonMoment TTeachingFrames::MomentOf(const TTimelineFrame& Frame, int RepaintInStep)
{
    TLessonMoment Moment{Frame.Step, 0, Frame.AfterStep};
    // P stands at the last point once the step is done.
    if (Frame.AfterStep)
        Moment.Point = kPointCount;
    else if (Frame.Step == 2)
        Moment.Point = std::min(RepaintInStep, kPointCount);
    else if (Frame.Step == 3)
        Moment.Point = std::min(RepaintInStep / (kTurnSteps + 1), kPointCount);
    return Moment;
}

void TTeachingFrames::FrameShown(const QImage& Picture, const TTimelineFrame& Frame, const QRegion& Changed)
{
    if (Frame.Step != FStep) {
        FStep = Frame.Step;
        FRepaintInStep = 0;
    }
    for (TFrameSink* Sink : FSinks)
        Sink->FrameComing(Frame.Micros);
    QRegion Area = FHaveShown ? Changed : QRegion(Picture.rect());
    std::vector<TMark> Marks;
    if (FLayer) {
        Marks = FLayer->MarksOf(MomentOf(Frame, FRepaintInStep));
        // Under the marks that go, the picture comes back: the pixels they
        // touch, whole.
        for (const TMark& Old : FMarks)
            if (std::find(Marks.begin(), Marks.end(), Old) == Marks.end()) {
                const QRect R = Old.Rect();
                Area += QRect(QPoint(R.left() / FZoom, R.top() / FZoom),
                              QPoint(R.right() / FZoom, R.bottom() / FZoom));
            }
    }
    QRegion Out;
    for (const QRect& R : Area) {
        ZoomArea(Picture, FShown, R, FZoom);
        Out += QRect(R.topLeft() * FZoom, R.size() * FZoom);
    }
    if (FLayer) {
        // The new marks, and those over what was magnified again, in order.
        for (const TMark& New : Marks)
            if (std::find(FMarks.begin(), FMarks.end(), New) == FMarks.end())
                Out += New.Rect();
        // A mark drawn again covers the later ones under it, which are then
        // drawn again too.
        for (const TMark& Mark : Marks)
            if (Out.intersects(Mark.Rect())) {
                Mark.Sprite->DrawInto(FShown, Mark.TopLeft);
                Out += Mark.Rect();
            }
        FMarks = std::move(Marks);
    }
    FHaveShown = true;
    ++FRepaintInStep;
    for (TFrameSink* Sink : FSinks)
        Sink->FrameShown(FShown, Frame, Out.intersected(FShown.rect()));
}

void TTeachingFrames::StepFinished(int Step, const QImage&)
{
    for (TFrameSink* Sink : FSinks)
        Sink->StepFinished(Step, Picture());
}

void TTeachingFrames::LessonFinished(long long EndMicros)
{
    for (TFrameSink* Sink : FSinks)
        Sink->LessonFinished(EndMicros);
}
