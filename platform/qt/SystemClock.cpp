#include "SystemClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <QDateTime>

namespace {

// Days from 30 December 1899, the start of the count, to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
// A sleep ends 0.05 to 0.2 ms late on an ordinary machine, which would make
// every 10 ms frame 1 to 2 % longer than asked. The last stretch before the
// deadline is therefore waited out awake, yielding the processor.
constexpr double kAwakeTailSeconds = 0.0002;

} // namespace

TSystemClock::TSystemClock()
{
    const QDateTime Local = QDateTime::currentDateTime();
    const double LocalMs = static_cast<double>(Local.toMSecsSinceEpoch()) + Local.offsetFromUtc() * 1000.0;
    FStartDays = kUnixEpochDays + LocalMs / (kSecondsPerDay * 1000.0);
    FElapsed.start();
}

double TSystemClock::Now()
{
    return FStartDays + static_cast<double>(FElapsed.nsecsElapsed()) / (kSecondsPerDay * 1e9);
}

void TSystemClock::WaitUntil(double Deadline)
{
    for (;;) {
        const double LeftSeconds = (Deadline - Now()) * kSecondsPerDay;
        if (LeftSeconds < 0.0)
            return;
        if (LeftSeconds <= kAwakeTailSeconds) {
            std::this_thread::yield();
            continue;
        }
        const double Sleep = (Deadline - Now()) * kSecondsPerDay - kAwakeTailSeconds;
        if (Sleep > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(Sleep));
    }
}
