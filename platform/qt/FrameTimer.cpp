#include "FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace {

// How long before its time the timer is set to fire; the rest (this and
// what the timer's whole milliseconds leave, under one more) is waited by
// turns of the event loop. A precise timer fires within a fraction of a
// millisecond here, and every turn costs processor time: in step 3's 10 ms
// frames a longer tail took a fifth of a processor.
constexpr double kTailSeconds = 0.0002;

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
    if (FClock.Now() <= FAt) {
        Arm();
        return;
    }
    const std::optional<double> Next = OnDue ? OnDue() : std::nullopt;
    // OnDue may have started the timer afresh.
    if (Next)
        Start(*Next);
}
