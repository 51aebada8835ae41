#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QSize>

#include "Bitmap.h"
#include "Clock.h"
#include "Lesson.h"
#include "LessonMoment.h"
#include "NullBackend.h"
#include "Projection.h"
#include "QuorImage.h"
#include "TeachingLayer.h"

// One picture of the lesson's timeline: a moment the lesson reported.
struct TTimelineFrame {
    // Counts from 1 over the whole lesson.
    int Number = 0;
    // Lesson time in microseconds at which the picture appears; it stays
    // until the next one. The timeline is kept in whole microseconds, so
    // that sampling it gives the same answer in every program that reads it.
    long long Micros = 0;
    // Where the lesson stands at this picture, as it reported it; valid for
    // the call that hands the frame on.
    const TLessonMoment& Moment;
};

// Receives the lesson's pictures as they are shown.
class TFrameSink {
public:
    virtual ~TFrameSink() = default;
    // Picture is what the lesson shows from Frame.Micros on. Changed covers
    // every pixel that differs from the picture of the previous frame (it
    // may cover more, and its areas may overlap).
    virtual void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                            const std::vector<TRect>& Changed) = 0;
    // Called, by a sender that can, before the picture it handed on last
    // changes for the frame at Micros: until then that picture is what was
    // shown. A sink told so need not keep a copy of it.
    virtual void FrameComing(long long /*Micros*/) {}
    // The step has drawn its last picture (the frame before, Moment.Finished)
    // and it is on the screen until EndMicros, when the next step may start.
    virtual void StepFinished(int /*Step*/, long long /*EndMicros*/) {}
    // The lesson's end: the last picture stays from its frame to EndMicros.
    virtual void LessonFinished(long long /*EndMicros*/) {}
};

// Bytes of one copy of a picture of that size.
std::size_t PictureBytes(QSize PictureSize);

// Runs the lesson into a drawing control of the headless backend, driven by
// a virtual clock: the steps' frame deadlines set the pace and each picture
// the lesson reports costs a fixed time, so a whole lesson takes
// milliseconds whatever its length in lesson time. The frames are the
// lesson's own reports of its moments, with its own bitmap.
class TLessonRecorder : private TLessonListener {
public:
    // Creates the drawing control at PictureSize and its picture, and
    // chooses the curve. Throws TExportError when the picture cannot be
    // allocated.
    TLessonRecorder(bool Cosine, QSize PictureSize, double RepaintMs);
    ~TLessonRecorder() override;
    TLessonRecorder(const TLessonRecorder&) = delete;
    TLessonRecorder& operator=(const TLessonRecorder&) = delete;

    void AddSink(TFrameSink* Sink) { FSinks.push_back(Sink); }
    // Called after every frame has reached the sinks; may throw to stop.
    std::function<void(const TTimelineFrame&)> OnFrame;

    // Runs the steps 1 to Steps in turn, each once the one before has
    // finished, as a user would.
    void Run(int Steps);
    // Runs the lesson with every frame Factor (1, 2 or 4) times as long, as
    // the window's speed choice does; each picture's cost is counted at that
    // pace too, so that every time on the timeline is Factor times its own.
    void SetSlowdown(int Factor);

    // The lesson's picture, as it stands.
    const TBitmap& Picture() const;
    // The lesson's two views on its picture, in ViewTable's order.
    std::array<TProjection, 2> Views() const;
    // The labels' texts for the curve, as the window shows them.
    TTeachingLayer::TTexts StepTexts() const;
    // The curve as the window's choice names it.
    std::string ChoiceText() const;
    int FrameCount() const { return FFrameCount; }
    // Lesson time since step 1 was clicked, in whole microseconds.
    long long LessonMicros();

private:
    void MomentShown(const TLessonMoment& Moment) override;

    TVirtualClock FClock;
    // The control's backend: it shows nothing.
    TNullBackend FBackend;
    std::unique_ptr<TQuorImage> FImage;
    std::unique_ptr<TLesson> FLesson;
    std::vector<TFrameSink*> FSinks;
    double FRepaintSeconds;
    double FStartDays = 0;
    int FFrameCount = 0;
    int FFinishedStep = 0;
};
