#include "LessonSound.h"

TLessonSound::TLessonSound(const TPacedClock* Pace, int Rate) : FPace(Pace), FTrace(Rate), FMoments(FTrace) {}

void TLessonSound::MomentDrawn(const TLessonMoment& Moment, const TBitmap&)
{
    ++FHeard;
    FPausedQuiet = false;
    FStepTone = SoundPointOf(Moment).has_value();
    FMoments.MomentShown(TSoundTrace::kNow, Moment);
}

void TLessonSound::Attached(const TLessonMoment&, const TBitmap&)
{
    // Turned on between two moments: the tone starts with the next one.
}

void TLessonSound::ThetaChanged(const TLessonMoment& Moment, const TBitmap&)
{
    ++FHeard;
    FStepTone = false;
    FMoments.ThetaChanged(TSoundTrace::kNow, Moment);
}

void TLessonSound::Detached() { FTrace.Quiet(TSoundTrace::kNow); }

void TLessonSound::Render(float* Stereo, int Frames)
{
    // A pause holds the frame on the screen and silences the tone; the
    // step's next moment after the pause sounds again.
    if (FPace && FPace->Paused() && FStepTone && !FPausedQuiet) {
        FTrace.Quiet(TSoundTrace::kNow);
        FPausedQuiet = true;
    }
    FTrace.Render(Stereo, Frames);
}
