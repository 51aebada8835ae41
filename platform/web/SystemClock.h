#pragma once

#include "Clock.h"

// Local date and time in days since 30 December 1899, taken once at start and
// advanced by the browser's monotonic clock (performance.now()).
class TSystemClock : public TClock {
public:
    TSystemClock();
    double Now() override;
    // Sleeps until the deadline, handing the browser its turn: it shows the
    // frame, keeps the page alive and queues the user's input, which the
    // message loop takes once the step has returned; input to the controls
    // that act during a step is acted on after each turn.
    void WaitUntil(double Deadline) override;

private:
    double FStartDays;
    double FStartMs;
    // How much earlier than the deadline a sleep ends (see WaitUntil).
    double FAwakeTailMs = 1.0;
};
