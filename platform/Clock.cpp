/*
 * Ends frames in two ways: by sleeping in short slices between rounds of event processing, or by
 * moving a stored time. Either way Now() ends up later than the deadline.
 */
#include "Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <QCoreApplication>
#include <QDateTime>

namespace {

// Days from 30 December 1899, the start of the count, to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
// The longest sleep between two looks at the window system's messages.
constexpr double kMaxSleepSeconds = 0.004;

} // namespace

TSystemClock::TSystemClock()
{
    const QDateTime Local = QDateTime::currentDateTime();
    const double LocalMs = static_cast<double>(Local.toMSecsSinceEpoch()) + Local.offsetFromUtc() * 1000.0;
    // Local 06:00 on 1 January 1970 gives 25569.25.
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
        // Exactly on the deadline the loop goes round again, without sleeping.
        if (LeftSeconds < 0.0)
            return;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The time left is read again because the event handlers have used some of it.
        const double Sleep = std::min((Deadline - Now()) * kSecondsPerDay, kMaxSleepSeconds);
        if (Sleep > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(Sleep));
    }
}

void TVirtualClock::WaitUntil(double Deadline)
{
    // A deadline already passed leaves the time alone, so a wait never turns it back.
    if (FNow <= Deadline)
        FNow = std::nextafter(Deadline, Deadline + 1.0);
}
