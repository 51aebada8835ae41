/*
 * Magnifies the lesson's pictures, puts the teaching layer over them and hands the result to the
 * sinks. Each frame goes through Magnify for what the lesson changed, then through ShowLayer for
 * what the labels changed. Both write into FShown and note their areas in FChanged, which tells
 * the layer where to compose and the sinks what to take. FShown carries over from frame to frame,
 * so an area missing from FChanged keeps its old pixels.
 */
#include "TeachingFrames.h"

#include <algorithm>
#include <cstring>

#include "ExportError.h"
#include "ThetaHighlight.h"

namespace {

// One row of Count pixels, each written Zoom times; Zoom known to the
// compiler, so that the copies become plain wide stores.
template <int Zoom> void ZoomRow(const TPixel* From, TPixel* To, int Count)
{
    for (int X = 0; X < Count; ++X)
        for (int I = 0; I < Zoom; ++I)
            *To++ = From[X];
}

} // namespace

void ZoomArea(const TBitmap& Source, TBitmap& Target, const TRect& Area, int Zoom)
{
    // Clipping to Source is enough for Target too, as Target is Zoom times its size.
    const TRect R = Area.Intersected(Source.Rect());
    if (R.IsEmpty())
        return;
    const std::size_t RowBytes = static_cast<std::size_t>(R.Width()) * Zoom * sizeof(TPixel);
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        const TPixel* From = Source.ScanLine(Y) + R.Left;
        TPixel* First = Target.ScanLine(Y * Zoom) + static_cast<std::ptrdiff_t>(R.Left) * Zoom;
        switch (Zoom) {
        case 1:
            std::memcpy(First, From, RowBytes);
            break;
        case 2:
            ZoomRow<2>(From, First, R.Width());
            break;
        case 3:
            ZoomRow<3>(From, First, R.Width());
            break;
        case 4:
            ZoomRow<4>(From, First, R.Width());
            break;
        default:
            for (int X = 0; X < R.Width(); ++X)
                std::fill_n(First + static_cast<std::ptrdiff_t>(X) * Zoom, Zoom, From[X]);
        }
        // The row is widened once and then copied to the rows below it: with Zoom 3, row 5 is
        // built in row 15 and copied to 16 and 17.
        for (int I = 1; I < Zoom; ++I)
            std::memcpy(Target.ScanLine(Y * Zoom + I) + static_cast<std::ptrdiff_t>(R.Left) * Zoom, First,
                        RowBytes);
    }
}

TTeachingFrames::TTeachingFrames(QSize PictureSize, int Zoom, TTeachingLayer* Layer)
    : FZoom(Zoom), FLayer(Layer), FShown(PictureSize.width() * Zoom, PictureSize.height() * Zoom)
{
    if (FShown.IsNull())
        throw TExportError("no memory for the magnified picture");
}

void TTeachingFrames::Magnify(const TBitmap& Picture, const TRect& Area)
{
    const TRect R = Area.Intersected(Picture.Rect());
    if (R.IsEmpty())
        return;
    ZoomArea(Picture, FShown, R, FZoom);
    // In magnified pixels, unlike Area; right and bottom are exclusive, so they scale just as left
    // and top do.
    FChanged.push_back({R.Left * FZoom, R.Top * FZoom, R.Right * FZoom, R.Bottom * FZoom});
}

void TTeachingFrames::FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                                 const std::vector<TRect>& Changed)
{
    // Every sink hears of the frame before FShown is touched, while it still holds the previous
    // picture.
    for (TFrameSink* Sink : FSinks)
        Sink->FrameComing(Frame.Micros);
    FChanged.clear();
    if (FHaveShown) {
        for (const TRect& Area : Changed)
            Magnify(Picture, Area);
    } else {
        // Nothing is in FShown before the first frame, so the whole picture is magnified whatever
        // Changed says.
        Magnify(Picture, Picture.Rect());
        FHaveShown = true;
    }
    FLast = Frame.Moment;
    ShowLayer(Picture, FLast);
    for (TFrameSink* Sink : FSinks)
        Sink->FrameShown(FShown, Frame, FChanged);
}

void TTeachingFrames::ShowLayer(const TBitmap& Picture, const TLessonMoment& Moment, const TBitmap* Highlight)
{
    if (!FLayer)
        return;
    // Under what the layer changed the picture comes back first: the
    // pixels of the lesson's picture it touches, whole.
    for (const TRect& Area : FLayer->Show(Moment, Picture, Highlight))
        Magnify(Picture, {Area.Left / FZoom, Area.Top / FZoom, (Area.Right + FZoom - 1) / FZoom,
                          (Area.Bottom + FZoom - 1) / FZoom});
    // Only after all magnifying, which wipes the labels from every area it writes, including those
    // the layer itself did not change.
    for (const TRect& Area : FChanged)
        FLayer->Compose(FShown, Area);
}

void TTeachingFrames::ShowHandTheta(const TBitmap& Picture, std::optional<double> Theta,
                                    TCompareChoice Compare)
{
    // Without a first frame there is neither a picture nor a moment to show again.
    if (!FHaveShown)
        return;
    // The same moment again, with the angle: the picture is as it was. The
    // labels keep clear of the highlight that goes over them.
    FChanged.clear();
    // Step and curve stay those of the last frame; the next FrameShown replaces the whole moment,
    // angle included.
    FLast.HandTheta = Theta;
    FLast.Compare = Compare;
    FLast.Changed.clear();
    if (!FLayer)
        return;
    TThetaHighlight Highlight(Picture.Size(), FLayer->Views(), FZoom, FLayer->AngleInRadians(),
                              FLayer->Large());
    if (Highlight.Layer().IsNull())
        throw TExportError("no memory for the highlighted picture");
    // Drawn only so that the labels can avoid its pixels. The areas it returns are dropped, since
    // the highlight is not put into FShown here.
    static_cast<void>(Highlight.Show(FLast.Step, FLast.Curve, Theta, Compare));
    ShowLayer(Picture, FLast, &Highlight.Layer());
}

void TTeachingFrames::StepFinished(int Step, long long EndMicros)
{
    for (TFrameSink* Sink : FSinks)
        Sink->StepFinished(Step, EndMicros);
}

void TTeachingFrames::LessonFinished(long long EndMicros)
{
    for (TFrameSink* Sink : FSinks)
        Sink->LessonFinished(EndMicros);
}
