#include "SystemClock.h"

#include <algorithm>

#include <emscripten.h>

#include "WebBackend.h"
#include "WebBridge.h"

namespace {

// Days from 30 December 1899, the start of the count, to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kMsPerDay = kSecondsPerDay * 1000.0;
// A browser timer fires late, by a few tenths of a millisecond on a quiet
// machine and by milliseconds on a busy one (it waits for the task running
// at that moment, rendering among them), which would stretch a 10 ms frame
// by a tenth. A sleep therefore ends early by the lateness lately seen, and
// the rest is waited out awake: the margin follows the largest recent
// lateness, decaying by kTailDecay a sleep, between these bounds.
constexpr double kMinAwakeTailMs = 1.0;
constexpr double kMaxAwakeTailMs = 4.0;
constexpr double kTailDecay = 0.95;

} // namespace

TSystemClock::TSystemClock()
    : FStartDays(kUnixEpochDays + JsLocalMs() / kMsPerDay), FStartMs(emscripten_get_now())
{
}

double TSystemClock::Now() { return FStartDays + (emscripten_get_now() - FStartMs) / kMsPerDay; }

void TSystemClock::WaitUntil(double Deadline)
{
    // The browser shows what the step's repaints put on the canvas; drawing
    // since the last repaint stays off the screen until the next one (the
    // lesson's image shows frames only while a step runs).
    for (;;) {
        const double LeftMs = (Deadline - Now()) * kMsPerDay;
        if (LeftMs < 0.0)
            return;
        if (LeftMs <= FAwakeTailMs)
            continue;
        const double AskedMs = LeftMs - FAwakeTailMs;
        const double StartMs = emscripten_get_now();
        JsSleep(AskedMs);
        DispatchLiveInput();
        const double LateMs = emscripten_get_now() - StartMs - AskedMs;
        FAwakeTailMs =
            std::clamp(std::max(LateMs, FAwakeTailMs * kTailDecay), kMinAwakeTailMs, kMaxAwakeTailMs);
    }
}
