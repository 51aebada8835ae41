#include "PacedClock.h"

#include <algorithm>
#include <cmath>

double TPacedClock::Now()
{
    if (!FPaced)
        return FReal.Now();
    if (FPaused)
        return FLessonBase;
    return FLessonBase + (FReal.Now() - FRealBase) / FSlowdown;
}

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

void TPacedClock::WaitUntil(double Deadline)
{
    constexpr double kLookDays = kLookSeconds / kSecondsPerDay;
    // At the lesson's own pace, the real wait itself. A change of pace made
    // during it is seen when it ends: a frame already frozen on the screen
    // stays so, and the rest of it is then waited at the new pace.
    if (!FPaced && !FHurry)
        FReal.WaitUntil(Deadline);
    while (!FHurry && Now() <= Deadline) {
        const double Real = FReal.Now();
        double RealDeadline = Real + kLookDays;
        if (!FPaused) {
            // When lesson time passes the deadline; one step past it, so
            // that rounding cannot leave it level with the deadline.
            const double Due = FRealBase + (Deadline - FLessonBase) * FSlowdown;
            RealDeadline = std::min(RealDeadline, std::nextafter(Due, Due + 1.0));
        }
        FReal.WaitUntil(RealDeadline);
    }
}
