#include "FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace {

// How long before its time the timer is set to fire; the rest is waited by
// turns of the event loop.
constexpr double kTailSeconds = 0.0012;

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
