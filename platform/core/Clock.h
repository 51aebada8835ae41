#pragma once

// Time as a count of days with a fractional part, the form the lesson's frame
// deadlines are kept in.
inline constexpr double kSecondsPerDay = 86400.0;

// The clock the lesson reads and the wait that ends a frame. Each backend
// brings a clock of the real time (TSystemClock) whose wait keeps the window
// alive but holds the user's input until the step returns.
class TClock {
public:
    virtual ~TClock() = default;
    virtual double Now() = 0;
    // Returns once Now() is later than Deadline.
    virtual void WaitUntil(double Deadline) = 0;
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
