#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "Clock.h"

// A virtual clock that remembers every frame deadline it was asked to wait
// for, and can act while a step waits, as the window system would.
class TRecordingClock : public TVirtualClock {
public:
    std::vector<double> Deadlines;
    std::function<void()> DuringWait;
    std::function<void()> DuringEveryWait;
    // How long after its deadline a wait ends, as on a busy machine.
    double LateSeconds = 0;

    void WaitUntil(double Deadline) override
    {
        Deadlines.push_back(Deadline);
        if (DuringWait)
            std::exchange(DuringWait, nullptr)();
        if (DuringEveryWait)
            DuringEveryWait();
        // A deadline already passed is no wait, and is never late.
        const bool Waits = Now() <= Deadline;
        TVirtualClock::WaitUntil(Deadline);
        if (Waits)
            Advance(LateSeconds);
    }
};
