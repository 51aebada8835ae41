#include "SystemClock.h"

#include <emscripten.h>

#include "Image.h"
#include "WebBridge.h"

namespace {

// Days from 30 December 1899, the start of the count, to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kMsPerDay = kSecondsPerDay * 1000.0;
// A browser timer fires up to a few milliseconds late (it waits for the task
// running at that moment, rendering among them), which would stretch a 10 ms
// frame by a tenth. The sleep therefore ends this much early and the rest is
// waited out awake.
constexpr double kAwakeTailMs = 3.0;

} // namespace

TSystemClock::TSystemClock() : FStartDays(kUnixEpochDays + JsLocalMs() / kMsPerDay), FStartMs(emscripten_get_now())
{
}

double TSystemClock::Now() { return FStartDays + (emscripten_get_now() - FStartMs) / kMsPerDay; }

void TSystemClock::WaitUntil(double Deadline)
{
    // The browser shows what the step's repaints put on the canvas; drawing
    // since the last repaint stays off the screen until the next one.
    const TPaintHold Hold;
    for (;;) {
        const double LeftMs = (Deadline - Now()) * kMsPerDay;
        if (LeftMs < 0.0)
            return;
        if (LeftMs > kAwakeTailMs)
            JsSleep(LeftMs - kAwakeTailMs);
    }
}
