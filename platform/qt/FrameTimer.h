#pragma once

#include <functional>
#include <optional>

#include <QTimer>

#include "Clock.h"

// A program's loop for the lesson's frames on the Qt event loop: it calls
// OnDue once Clock has passed the time it was started for, and goes on to
// the time OnDue returns, until that is none. The event loop runs freely in
// between; the last stretch before each time is waited out by turns of the
// event loop rather than by a timer, whose wake-ups come up to a millisecond
// late.
class TQtFrameTimer {
public:
    explicit TQtFrameTimer(TClock& Clock);
    TQtFrameTimer(const TQtFrameTimer&) = delete;
    TQtFrameTimer& operator=(const TQtFrameTimer&) = delete;

    // Runs at the time due; returns the next, or none to stop.
    std::function<std::optional<double>()> OnDue;
    // OnDue runs once At (in Clock's days) has passed; an earlier start is
    // replaced.
    void Start(double At);
    void Stop() { FTimer.stop(); }
    // Drives Form's steps from the window's loop: started when a step
    // starts, each frame when it is due, until the step ends.
    template <typename TForm> void Drive(TForm& Form)
    {
        OnDue = [&Form] { return Form.AdvanceAndNext(); };
        Form.OnStepStarted = [this, &Form] { Start(Form.AdvanceAt()); };
    }
    bool Active() const { return FTimer.isActive(); }

private:
    void Arm();
    void Fired();

    TClock& FClock;
    QTimer FTimer;
    double FAt = 0;
};
