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
    // Sleeps until the deadline while still answering the window system
    // (paint, expose, liveness checks); mouse and keyboard input stays held
    // until the caller returns to the event loop, but for the controls that
    // act during a step (TQtInputHold).
    void WaitUntil(double Deadline) override;

private:
    double FStartDays;
    QElapsedTimer FElapsed;
};
