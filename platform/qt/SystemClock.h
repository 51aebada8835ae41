#pragma once

#include <QElapsedTimer>

#include "Clock.h"

// Local date and time in days since 30 December 1899, taken once at start and
// advanced by a monotonic timer, so that changing the system's clock neither
// stretches nor cuts a frame.
class TSystemClock : public TClock {
public:
    TSystemClock();
    double Now() override;
    // Sleeps until the deadline, the window system unanswered meanwhile: for
    // programs without a window. A window's loop waits with TQtFrameTimer.
    void WaitUntil(double Deadline) override;

private:
    double FStartDays;
    QElapsedTimer FElapsed;
};
