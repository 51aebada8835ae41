#pragma once

#include <vector>

#include <QSize>

#include "Bitmap.h"
#include "LessonRecorder.h"
#include "TeachingLayer.h"

// Magnifies Area of Source Zoom times pixel for pixel into Target, each
// pixel an N x N block (Target Zoom times Source's size).
void ZoomArea(const TBitmap& Source, TBitmap& Target, const TRect& Area, int Zoom);

// The lesson's pictures as they are exported: magnified, with the teaching
// layer over them, handed on to the sinks in place of the lesson's own. The
// lesson's picture is never drawn into. Only what the lesson changed is
// magnified, the picture under what the layer changed is magnified again,
// and the layer is put over both, so each picture costs about what it
// changes.
class TTeachingFrames : public TFrameSink {
public:
    // Layer may be null: magnified pictures without labels.
    TTeachingFrames(QSize PictureSize, int Zoom, TTeachingLayer* Layer);

    void AddSink(TFrameSink* Sink) { FSinks.push_back(Sink); }
    void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                    const std::vector<TRect>& Changed) override;
    void StepFinished(int Step, long long EndMicros) override;
    void LessonFinished(long long EndMicros) override;

    // The latest picture as exported.
    const TBitmap& Picture() const { return FShown; }
    // The latest picture as the window shows it once θ is set by hand to
    // Theta after the last step, Picture the lesson's: the labels' P, H and
    // angle give way to the highlight's, and the others keep clear of its
    // lines, dots and readout. The highlight itself is not put over it. The
    // sinks are not told: the animations end on the lesson's own picture.
    // Compare: what is shown beside the lesson, which the labels keep clear
    // of too.
    void ShowHandTheta(const TBitmap& Picture, std::optional<double> Theta, TCompareChoice Compare = {});

private:
    // Magnifies Area of Picture into the exported picture and notes it as
    // changed.
    void Magnify(const TBitmap& Picture, const TRect& Area);
    // Brings the layer to Moment over Picture, clear of Highlight when one
    // is to go over it, and puts it over the exported picture where either
    // changed.
    void ShowLayer(const TBitmap& Picture, const TLessonMoment& Moment, const TBitmap* Highlight = nullptr);

    int FZoom;
    TTeachingLayer* FLayer;
    TBitmap FShown;
    bool FHaveShown = false;
    // The moment of the latest picture.
    TLessonMoment FLast;
    // The exported picture's areas that the frame being handed on changed.
    std::vector<TRect> FChanged;
    std::vector<TFrameSink*> FSinks;
};
