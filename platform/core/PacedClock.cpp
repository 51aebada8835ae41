#include "PacedClock.h"

#include <algorithm>
#include <cmath>

double TPacedClock::Now()
{
    if (!FPaced)
        return FReal.Now();
    if (FPaused)
        return FLessonBase;
    return LessonAt(FReal.Now());
}

double TPacedClock::LessonAt(double Real) const { return FLessonBase + (Real - FRealBase) / FSlowdown; }

void TPacedClock::Rebase()
{
    const double Lesson = Now();
    FRealBase = FReal.Now();
    FLessonBase = Lesson;
    FPaced = true;
}

void TPacedClock::SetSlowdown(int Factor)
{
    if (std::find(kSlowdowns.begin(), kSlowdowns.end(), Factor) == kSlowdowns.end())
        Factor = 1;
    if (Factor == FSlowdown)
        return;
    Rebase();
    FSlowdown = Factor;
}

void TPacedClock::SetPaused(bool Paused)
{
    if (Paused == FPaused)
        return;
    Rebase();
    FPaused = Paused;
}

double TPacedClock::LookAgainAt(double Deadline)
{
    // At the lesson's own pace, the deadline itself.
    if (!FPaced)
        return Deadline;
    const double Real = FReal.Now();
    double RealDeadline = Real + kLookSeconds / kSecondsPerDay;
    if (!FPaused) {
        // When lesson time passes the deadline; one step past it, so that
        // rounding cannot leave it level with the deadline.
        const double Due = FRealBase + (Deadline - FLessonBase) * FSlowdown;
        double Wait = std::nextafter(Due, Due + 1.0);
        // Where the two bases differ, the rounding of Due and of the lesson
        // time read back can still leave the first real time after the wait
        // short of the deadline; a clock that moves only to a wait's end
        // would then stand still there. Later, until it reads past it (no
        // later than the next look, so that a deadline at infinity cannot
        // keep it here).
        while (Wait < RealDeadline && LessonAt(std::nextafter(Wait, Wait + 1.0)) <= Deadline)
            Wait = std::nextafter(Wait, Wait + 1.0);
        RealDeadline = std::min(RealDeadline, Wait);
    }
    return RealDeadline;
}

void TPacedClock::WaitUntil(double Deadline)
{
    // At the lesson's own pace, the real wait itself; then, or once the pace
    // has changed, a series of real waits, each ending when the frame ends or
    // a look at the pace is due: a change of pace made meanwhile is seen when
    // one ends.
    if (!FPaced)
        FReal.WaitUntil(Deadline);
    while (Now() <= Deadline)
        FReal.WaitUntil(LookAgainAt(Deadline));
}
