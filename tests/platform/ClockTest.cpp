/*
 * Checks that both clocks count time in days and that WaitUntil returns only once the deadline has
 * passed.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "SystemClock.h"

namespace {

TEST(Clock, VirtualWaitEndsJustPastTheDeadline)
{
    TVirtualClock Clock(100.0);
    // About 0.1 second, as a fraction of a day.
    const double Deadline = Clock.Now() + 1.1574074074074074e-06;
    Clock.WaitUntil(Deadline);
    EXPECT_GT(Clock.Now(), Deadline);
    EXPECT_LT(Clock.Now() - Deadline, 1e-12);
    // A deadline already passed costs nothing.
    const double After = Clock.Now();
    Clock.WaitUntil(Deadline);
    EXPECT_EQ(Clock.Now(), After);
    // Advance takes seconds: 86400 of them move Now by 1.0.
    Clock.Advance(86400.0);
    EXPECT_DOUBLE_EQ(Clock.Now(), After + 1.0);
}

TEST(Clock, SystemClockCountsLocalDaysAndWaitsPastTheDeadline)
{
    TSystemClock Clock;
    const QDateTime Local = QDateTime::currentDateTime();
    // The zone offset, in seconds, is turned into milliseconds and added, so the expected day
    // follows local time.
    const double Expected =
        25569.0 + (Local.toMSecsSinceEpoch() + Local.offsetFromUtc() * 1000.0) / 86400000.0;
    EXPECT_NEAR(Clock.Now(), Expected, 1.0 / 86400.0);
    const double Deadline = Clock.Now() + 0.005 / kSecondsPerDay;
    Clock.WaitUntil(Deadline);
    EXPECT_GT(Clock.Now(), Deadline);
}

} // namespace
