#pragma once

#include <vector>

#include <QImage>
#include <QRegion>

#include "LessonRecorder.h"

// Receives the lesson's timeline sampled at a fixed rate.
class TSampleSink {
public:
    virtual ~TSampleSink() = default;
    // Picture is what the next Count samples show. Changed covers every pixel
    // in which it differs from the picture of the previous call.
    virtual void AddSamples(const QImage& Picture, int Count, const QRegion& Changed) = 0;
};

// Samples the timeline at Fps: sample k shows the picture of the last frame
// at or before k / Fps seconds (to the microsecond, as the timeline counts),
// with a rest after each step. At each step's end the picture it leaves is
// held HoldSeconds longer, so that a slide can be talked over step by step;
// the later steps come that much later. After the last step that rest lets a
// looping animation stay on the finished drawing before it starts again, and
// the last picture is shown for one sample at least.
class TFrameSampler : public TFrameSink {
public:
    TFrameSampler(QSize PictureSize, int Fps, double HoldSeconds);

    void AddSink(TSampleSink* Sink) { FSinks.push_back(Sink); }
    void FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                    const std::vector<TRect>& Changed) override;
    void FrameComing(long long Micros) override;
    void StepFinished(int Step, long long EndMicros) override;
    void LessonFinished(long long EndMicros) override;

    // Samples handed on so far.
    long long SampleCount() const { return FNextSample; }

private:
    // Hands on the shown picture for the samples before Micros, and Extra
    // more, which put off every later sample.
    void SampleUntil(long long Micros, long long Extra = 0);

    // The picture of the latest frame, kept up to date by copying only what
    // changed: the lesson's own bitmap has moved on by the time the next
    // frame tells how long this one stayed.
    QImage FShown;
    bool FHaveShown = false;
    // The sender's own picture, when it tells of each frame before it
    // changes that picture: then no copy is needed.
    QImage FBorrowed;
    bool FComing = false;
    QRegion FChangedSinceSample;
    long long FNextSample = 0;
    // The samples of the rests so far.
    long long FRestSamples = 0;
    int FFps;
    long long FHoldSamples;
    std::vector<TSampleSink*> FSinks;
};

// How many samples at Fps fall before Micros: sample k does when
// k / Fps seconds is earlier, that is when k * 1000000 < Micros * Fps.
long long SamplesBefore(long long Micros, int Fps);

// Copies the pixels of Area from Source into Target (same size and format).
void CopyArea(const QImage& Source, QImage& Target, const QRegion& Area);
