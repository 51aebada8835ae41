#pragma once

#include <QObject>

class QWidget;

// Start-up measurement for bench/startup.sh. When the environment names
// kStartupProbeVariable, the moment the window has first been painted is
// written to standard error as "first-paint <nanoseconds of the system clock>",
// so that a script that noted the clock before starting the program can tell
// how long the start took. Otherwise nothing is watched.
class TStartupProbe : public QObject {
public:
    static constexpr const char* kStartupProbeVariable = "TORUMIKA_STARTUP_PROBE";

    // Watches Window when the probe is asked for.
    static void WatchIfAsked(QWidget& Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TStartupProbe(QObject* Parent) : QObject(Parent) {}
    void ReportFirstPaint();
};
