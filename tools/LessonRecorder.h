#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>

#include "Clock.h"

class TFormMain;
class TPaintWatcher;

// One picture of the lesson's timeline: a repaint of the drawing control.
struct TTimelineFrame {
    // Counts from 1 over the whole lesson.
    int Number = 0;
    // Lesson time in microseconds at which the picture appears; it stays
    // until the next one. The timeline is kept in whole microseconds, so
    // that sampling it gives the same answer in every program that reads it.
    long long Micros = 0;
    int Step = 0;
    // The window's own paint once the step's click has returned, rather than
    // a repaint forced by the step.
    bool AfterStep = false;
};

// Receives the lesson's pictures as they are shown.
class TFrameSink {
public:
    virtual ~TFrameSink() = default;
    // Picture is what the window shows from Frame.Micros on. Changed covers
    // every pixel that differs from the picture of the previous frame (it
    // may cover more).
    virtual void FrameShown(const QImage& Picture, const TTimelineFrame& Frame, const QRegion& Changed) = 0;
    // Called, by a sender that can, before the picture it handed on last
    // changes for the frame at Micros: until then that picture is what was
    // shown. A sink told so need not keep a copy of it.
    virtual void FrameComing(long long /*Micros*/) {}
    virtual void StepFinished(int /*Step*/, const QImage& /*Picture*/) {}
    // The lesson's end: the last picture stays from its frame to EndMicros.
    virtual void LessonFinished(long long /*EndMicros*/) {}
};

// The memory, in bytes, that the lesson window and its picture take at the
// given picture size: the picture itself and the window's backing store.
std::size_t LessonWindowBytes(QSize PictureSize);

// Bytes of one copy of a picture of that size.
std::size_t PictureBytes(QSize PictureSize);

// Runs the lesson in a real lesson window on the current (offscreen)
// platform, driven by a virtual clock: the steps' frame deadlines set the
// pace and each repaint costs a fixed time, so a whole lesson takes
// milliseconds whatever its length in lesson time.
class TLessonRecorder {
public:
    // Creates the window with the drawing control at PictureSize, shows it and
    // creates the picture. Throws TExportError when the window cannot be
    // shown at that size or the picture cannot be allocated.
    TLessonRecorder(bool Cosine, QSize PictureSize, double RepaintMs);
    ~TLessonRecorder();

    void AddSink(TFrameSink* Sink) { FSinks.push_back(Sink); }
    // Called after every frame has reached the sinks; may throw to stop.
    std::function<void(const TTimelineFrame&)> OnFrame;

    // Clicks the step buttons 1 to Steps in turn, each once its step has
    // finished, as a user would.
    void Run(int Steps);

    // The drawing control's bitmap.
    const QImage& Picture() const;
    // The drawing control's pixel origin, about which the lesson places its
    // views.
    QPoint PixelOrigin() const;
    // The step button's caption and hint, as the window shows them.
    QString StepCaption(int Step) const;
    QString StepHint(int Step) const;
    // The sine/cosine choice as the radio group names it.
    QString ChoiceText() const;
    int FrameCount() const { return FFrameCount; }
    // Lesson time since step 1 was clicked, in whole microseconds.
    long long LessonMicros();

private:
    void Record(int Step, bool AfterStep);

    TVirtualClock FClock;
    std::unique_ptr<TFormMain> FForm;
    std::unique_ptr<TPaintWatcher> FWatcher;
    std::vector<TFrameSink*> FSinks;
    double FRepaintSeconds;
    double FStartDays = 0;
    int FFrameCount = 0;
    int FStep = 0;
};
