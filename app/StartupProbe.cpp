#include "StartupProbe.h"

#include <chrono>
#include <cstdio>

#include <QEvent>
#include <QWidget>

void TStartupProbe::WatchIfAsked(QWidget& Window)
{
    if (qEnvironmentVariableIsEmpty(kStartupProbeVariable))
        return;
    Window.installEventFilter(new TStartupProbe(&Window));
}

bool TStartupProbe::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Paint) {
        Watched->removeEventFilter(this);
        // The window's first paint event starts one pass that paints every
        // control and hands the result to the window system; a queued call
        // runs once that pass has returned.
        QMetaObject::invokeMethod(
            this, [this] { ReportFirstPaint(); }, Qt::QueuedConnection);
    }
    return false;
}

void TStartupProbe::ReportFirstPaint()
{
    const auto Now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "first-paint %lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(Now).count()));
    std::fflush(stderr);
}
