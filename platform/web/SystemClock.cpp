#include "SystemClock.h"

#include <emscripten.h>

#include "WebBridge.h"

namespace {

// Days from 30 December 1899, the start of the count, to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kMsPerDay = kSecondsPerDay * 1000.0;
} // namespace

TSystemClock::TSystemClock()
    : FStartDays(kUnixEpochDays + JsLocalMs() / kMsPerDay), FStartMs(emscripten_get_now())
{
}

double TSystemClock::Now() { return FStartDays + (emscripten_get_now() - FStartMs) / kMsPerDay; }

void TSystemClock::WaitUntil(double Deadline)
{
    while (Now() <= Deadline) {
    }
}
