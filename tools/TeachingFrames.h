#pragma once

#include <vector>

#include <QImage>
#include <QRegion>

#include "LessonRecorder.h"
#include "TeachingLayer.h"

// The captions and hints of the lesson window's step buttons.
TTeachingLayer::TTexts StepTexts(const TLessonRecorder& Recorder);

// Magnifies Area of Source Zoom times pixel for pixel into Target, each
// pixel an N x N block (both RGB32; Target Zoom times Source's size).
void ZoomArea(const QImage& Source, QImage& Target, const QRect& Area, int Zoom);

// The lesson's pictures as they are exported: magnified, with the teaching
// layer over them, handed on to the sinks in place of the window's own. The
// window's picture is never drawn into. Only what changed is magnified, what
// a mark no longer covers is magnified again from the window's picture, and
// only the marks over either are redrawn, so each picture costs about what
// it changes.
class TTeachingFrames : public TFrameSink {
public:
    // Layer may be null: magnified pictures without labels.
    TTeachingFrames(QSize PictureSize, int Zoom, TTeachingLayer* Layer);

    void AddSink(TFrameSink* Sink) { FSinks.push_back(Sink); }
    void FrameShown(const QImage& Picture, const TTimelineFrame& Frame, const QRegion& Changed) override;
    void StepFinished(int Step, const QImage& Picture) override;
    void LessonFinished(long long EndMicros) override;

    // The latest picture as exported.
    const QImage& Picture() const { return FShown; }
    // The marks over the latest picture.
    const std::vector<TMark>& Marks() const { return FMarks; }

    // Where the layer stands at a frame, counted from the step's repaints:
    // step 2 repaints once per point, step 3 once per point and per turn.
    static TLessonMoment MomentOf(const TTimelineFrame& Frame, int RepaintInStep);

private:
    int FZoom;
    TTeachingLayer* FLayer;
    QImage FShown;
    std::vector<TMark> FMarks;
    int FStep = 0;
    int FRepaintInStep = 0;
    bool FHaveShown = false;
    std::vector<TFrameSink*> FSinks;
};
