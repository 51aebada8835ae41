/*
 * Moves simulated time just past a deadline, and never backwards.
 */
#include "Clock.h"

#include <cmath>

void TVirtualClock::WaitUntil(double Deadline)
{
    // An equal time moves too: the wait must end strictly later.
    if (FNow <= Deadline)
        FNow = std::nextafter(Deadline, Deadline + 1.0);
}
