#include "FrameTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// How long before its time the timer is set to fire; the rest (this and
// what the timer's whole milliseconds leave, under one more) is slept, but
// for its last kAwakeSeconds, waited by turns of the event loop. A precise
// timer fires within a fraction of a millisecond here; turning the loop
// through the whole rest took a tenth of a processor in step 3's 10 ms
// frames, a sleep of at most a millisecond and a half holds nothing up.
constexpr double kTailSeconds = 0.0002;
constexpr double kAwakeSeconds = 0.0001;
// The most a wake-up is slept before its time: the tail and what the timer's
// whole milliseconds leave, under one more, with a margin. An earlier one
// sets the timer again rather than sleeping.
constexpr double kMostLeftSeconds = kTailSeconds + 0.0013;

} // namespace

TQtFrameTimer::TQtFrameTimer(TClock& Clock) : FClock(Clock)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Fired(); });
}

void TQtFrameTimer::Start(double At)
{
    FAt = At;
    Arm();
}

void TQtFrameTimer::Arm()
{
    const double LeftSeconds = (FAt - FClock.Now()) * kSecondsPerDay - kTailSeconds;
    FTimer.start(LeftSeconds > 0 ? static_cast<int>(std::floor(LeftSeconds * 1000.0)) : 0);
}

void TQtFrameTimer::Fired()
{
    const double LeftSeconds = (FAt - FClock.Now()) * kSecondsPerDay;
    if (LeftSeconds > kAwakeSeconds && LeftSeconds <= kMostLeftSeconds)
        std::this_thread::sleep_for(std::chrono::duration<double>(LeftSeconds - kAwakeSeconds));
    if (FClock.Now() <= FAt) {
        Arm();
        return;
    }
    const std::optional<double> Next = OnDue ? OnDue() : std::nullopt;
    // OnDue may have started the timer afresh.
    if (Next)
        Start(*Next);
}
