#pragma once

#include <QElapsedTimer>

// Time as a count of days with a fractional part, the form the lesson's frame
// deadlines are kept in.
inline constexpr double kSecondsPerDay = 86400.0;

// The clock the lesson reads and the wait that ends a frame.
class TClock {
public:
    virtual ~TClock() = default;
    virtual double Now() = 0;
    // Returns once Now() is later than Deadline.
    virtual void WaitUntil(double Deadline) = 0;
};

// Local date and time in days since 30 December 1899, taken once at start and
// advanced by a monotonic timer, so that changing the system's clock neither
// stretches nor cuts a frame.
class TSystemClock : public TClock {
public:
    TSystemClock();
    double Now() override;
    // Sleeps until the deadline while still answering the window system
    // (paint, expose, liveness checks); mouse and keyboard input stays queued
    // until the caller returns to the event loop.
    void WaitUntil(double Deadline) override;

private:
    double FStartDays;
    QElapsedTimer FElapsed;
};

// A clock that moves only when told: a wait jumps just past its deadline.
// Lets tests and the exporter run a whole lesson in milliseconds.
class TVirtualClock : public TClock {
public:
    explicit TVirtualClock(double StartDays = 0.0) : FNow(StartDays) {}
    double Now() override { return FNow; }
    void WaitUntil(double Deadline) override;
    void Advance(double Seconds) { FNow += Seconds / kSecondsPerDay; }

private:
    double FNow;
};
