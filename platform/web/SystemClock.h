#pragma once

#include "Clock.h"

// Local date and time in days since 30 December 1899, taken once at start and
// advanced by the browser's monotonic clock (performance.now()).
class TSystemClock : public TClock {
public:
    TSystemClock();
    double Now() override;
    // Returns once the deadline has passed, the browser given no turn
    // meanwhile. The page never waits: its script's animation frames draw
    // a step's frames as they fall due.
    void WaitUntil(double Deadline) override;

private:
    double FStartDays;
    double FStartMs;
};
