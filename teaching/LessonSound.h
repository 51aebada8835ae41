#pragma once

#include "LessonOverlay.h"
#include "PacedClock.h"
#include "SoundTrace.h"

// The curve heard as the lesson shows it, for a program that plays sound as
// it goes (the window, the page): attached to the lesson like an overlay, it
// draws nothing and hears every moment shown and every θ set by hand, at
// once; the program's audio output takes the samples with Render as it
// needs them. While the lesson's pace is paused it is silent; detached, it
// fades out.
class TLessonSound : public TLessonOverlay {
public:
    // Pace, when given, is the lesson's: a pause silences the tone.
    explicit TLessonSound(const TPacedClock* Pace = nullptr, int Rate = TSoundTrace::kRate);

    void MomentDrawn(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void Attached(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void ThetaChanged(const TLessonMoment& Moment, const TBitmap& Picture) override;
    void Detached() override;

    // The next Frames stereo samples, interleaved left and right.
    void Render(float* Stereo, int Frames);
    // Nothing sounds, nor is to: the output may rest.
    bool Silent() const { return FTrace.Silent(); }
    int Rate() const { return FTrace.Rate(); }
    // Moments and angles heard so far: for measuring how soon the sound
    // follows the picture.
    long long MomentsHeard() const { return FHeard; }
    const TSoundTrace& Trace() const { return FTrace; }

private:
    const TPacedClock* FPace;
    TSoundTrace FTrace;
    TMomentSound FMoments;
    // The tone is a step's (not θ set by hand, which a pause leaves alone),
    // and a pause has silenced it.
    bool FStepTone = false;
    bool FPausedQuiet = false;
    long long FHeard = 0;
};
