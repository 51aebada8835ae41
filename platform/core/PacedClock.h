#pragma once

#include <array>
#include <atomic>

#include "Clock.h"

// The paces the class can choose, as how many times longer than the
// lesson's own every frame lasts: 1 x, 1/2 x, 1/4 x.
inline constexpr std::array<int, 3> kSlowdowns{1, 2, 4};

// The lesson's clock at the class's pace. It runs as the real clock does, at
// a half or a quarter of its rate, or stands still while paused, so that a
// frame's minimum time, counted on this clock, lasts twice or four times as
// long in real time, and a pause holds the frame on the screen without
// shortening what is left of it.
//
// Until the pace first changes it is the real clock itself, reading for
// reading and wait for wait: at the lesson's own pace nothing differs. The
// controls that change the pace act between two frames; once the pace has
// changed, the lesson's loop looks at the clock again when the frame ends or
// a look at the pace is due (LookAgainAt), whichever comes first.
class TPacedClock : public TClock {
public:
    // The longest real wait between two looks at the pace: how late at most
    // a resume or a change of speed is seen.
    static constexpr double kLookSeconds = 0.05;

    explicit TPacedClock(TClock& Real) : FReal(Real) {}

    double Now() override;
    void WaitUntil(double Deadline) override;

    // One of kSlowdowns: how many times longer than the lesson's own every
    // frame lasts.
    int Slowdown() const { return FSlowdown; }
    void SetSlowdown(int Factor);
    bool Paused() const { return FPaused; }
    void SetPaused(bool Paused);
    // When, on the real clock, to look again whether lesson time has passed
    // Deadline: when it passes at the present pace, or a look's time from
    // now while paused or slowed, whichever comes first.
    double LookAgainAt(double Deadline);
    // The clock it paces.
    TClock& Real() const { return FReal; }

private:
    // Fixes the mapping at the present moment before the pace changes.
    void Rebase();
    // Lesson time at real time Real while running.
    double LessonAt(double Real) const;

    TClock& FReal;
    // Lesson time = FLessonBase + (real time − FRealBase) / FSlowdown while
    // running, FLessonBase while paused; the real clock itself until FPaced.
    double FLessonBase = 0;
    double FRealBase = 0;
    int FSlowdown = 1;
    // Read by the window's sound on its own thread too.
    std::atomic<bool> FPaused = false;
    bool FPaced = false;
};
