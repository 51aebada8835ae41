#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "PacedClock.h"

namespace {

constexpr double kDay = kSecondsPerDay;
constexpr double kFrameSeconds = 0.1;

// A real clock in virtual time whose waits run the "events" due meanwhile,
// as the window's wait answers the user's pause and speed controls.
class TScriptedClock : public TClock {
public:
    double Now() override { return FNow; }
    void WaitUntil(double Deadline) override
    {
        // Counts calls, including those whose deadline has already passed and which leave the time
        // as it is.
        ++Waits;
        while (FNow <= Deadline) {
            auto Next = Events.begin();
            if (Next != Events.end() && Next->first <= Deadline) {
                // An event whose time has already passed runs late, at the current time, because
                // this clock must not go back.
                FNow = std::max(FNow, Next->first);
                auto Event = Next->second;
                // The entry is removed before its function runs, so an event that schedules others
                // or waits again cannot meet itself in the map.
                Events.erase(Next);
                Event();
                continue;
            }
            // The smallest step beyond the deadline ends the loop and leaves Now() strictly
            // greater than Deadline.
            FNow = std::nextafter(Deadline, Deadline + 1.0);
        }
    }
    // Real time in seconds from the start at which Event happens.
    void At(double Seconds, std::function<void()> Event) { Events.emplace(Seconds / kDay, std::move(Event)); }
    double Seconds() const { return FNow * kDay; }

    // Sorted by time in days, so begin() is the next one due; a multimap lets several events share
    // one time.
    std::multimap<double, std::function<void()>> Events;
    int Waits = 0;

private:
    double FNow = 0;
};

// Real seconds one frame of kFrameSeconds lesson time takes, with Script
// given the paced clock to act on at real times.
double FrameTakes(const std::function<void(TScriptedClock&, TPacedClock&)>& Script)
{
    TScriptedClock Real;
    TPacedClock Paced(Real);
    Script(Real, Paced);
    const double Start = Real.Seconds();
    Paced.WaitUntil(Paced.Now() + kFrameSeconds / kDay);
    return Real.Seconds() - Start;
}

TEST(PacedClock, AtTheLessonsOwnPaceItIsTheRealClock)
{
    TScriptedClock Real;
    TPacedClock Paced(Real);
    // This empty event falls inside the third wait, which must still count as one real wait.
    Real.At(0.5, [] {});
    for (const double Deadline : {0.0, 0.3 / kDay, 0.7 / kDay}) {
        EXPECT_EQ(Paced.Now(), Real.Now());
        Paced.WaitUntil(Deadline);
        EXPECT_EQ(Paced.Now(), Real.Now());
        EXPECT_GT(Real.Now(), Deadline);
    }
    // One real wait per frame: nothing sliced, nothing added.
    EXPECT_EQ(Real.Waits, 3);
}

TEST(PacedClock, PaceTable)
{
    struct TCase {
        const char* Name;
        std::function<void(TScriptedClock&, TPacedClock&)> Script;
        double RealSeconds;
    };
    // With the pause, 0.04 s run before it and the remaining 0.06 s after 3.04 s, giving 3.1 s. In
    // the last case 0.2 s at a quarter of the pace use up 0.05 s of the frame, and the other 0.05
    // s pass at full pace, giving 0.25 s.
    const TCase Cases[] = {
        {"1 x", [](TScriptedClock&, TPacedClock&) {}, 0.1},
        {"1/2 x", [](TScriptedClock&, TPacedClock& P) { P.SetSlowdown(2); }, 0.2},
        {"1/4 x", [](TScriptedClock&, TPacedClock& P) { P.SetSlowdown(4); }, 0.4},
        {"an unknown factor is 1 x", [](TScriptedClock&, TPacedClock& P) { P.SetSlowdown(3); }, 0.1},
        {"paused 3 s mid-frame",
         [](TScriptedClock& R, TPacedClock& P) {
             R.At(0.04, [&P] { P.SetPaused(true); });
             R.At(3.04, [&P] { P.SetPaused(false); });
         },
         3.1},
        {"half the frame at 1 x, the rest at 1/2 x",
         [](TScriptedClock& R, TPacedClock& P) { R.At(0.05, [&P] { P.SetSlowdown(2); }); }, 0.15},
        {"1/4 x, back to 1 x after 0.2 s",
         [](TScriptedClock& R, TPacedClock& P) {
             P.SetSlowdown(4);
             R.At(0.2, [&P] { P.SetSlowdown(1); });
         },
         0.25},
    };
    for (const TCase& Case : Cases)
        EXPECT_NEAR(FrameTakes(Case.Script), Case.RealSeconds, 1e-6) << Case.Name;
}

TEST(PacedClock, PausedTimeStandsStillAndResumesWhereItWas)
{
    TScriptedClock Real;
    TPacedClock Paced(Real);
    Real.WaitUntil(1.0 / kDay);
    Paced.SetPaused(true);
    const double Frozen = Paced.Now();
    Real.WaitUntil(5.0 / kDay);
    EXPECT_EQ(Paced.Now(), Frozen);
    Paced.SetPaused(false);
    EXPECT_DOUBLE_EQ(Paced.Now(), Frozen);
    Real.WaitUntil(6.0 / kDay);
    EXPECT_NEAR((Paced.Now() - Frozen) * kDay, 1.0, 1e-6);
}

// When the lesson's loop is to look at the clock again for a frame that
// ends 1 s of lesson time from now: at the lesson's own pace the deadline
// itself, slowed when the frame ends or a look is due, paused a look from now.
TEST(PacedClock, TheLoopLooksAgainWhenTheFrameEndsOrALookIsDue)
{
    struct TCase {
        const char* Name;
        std::function<void(TPacedClock&)> Pace;
        double FrameSeconds;
        double LookSeconds;
    };
    const TCase Cases[] = {
        {"1 x, as it started", [](TPacedClock&) {}, 1.0, 1.0},
        {"1 x, set again", [](TPacedClock& P) { P.SetSlowdown(1); }, 1.0, 1.0},
        {"1/2 x, a short frame", [](TPacedClock& P) { P.SetSlowdown(2); }, 0.01, 0.02},
        {"1/2 x, a long frame", [](TPacedClock& P) { P.SetSlowdown(2); }, 1.0, TPacedClock::kLookSeconds},
        {"paused", [](TPacedClock& P) { P.SetPaused(true); }, 0.01, TPacedClock::kLookSeconds},
    };
    for (const TCase& Case : Cases) {
        TScriptedClock Real;
        TPacedClock Paced(Real);
        Real.WaitUntil(1.0 / kDay);
        Case.Pace(Paced);
        const double Before = Real.Now();
        const double Deadline = Paced.Now() + Case.FrameSeconds / kDay;
        EXPECT_NEAR((Paced.LookAgainAt(Deadline) - Real.Now()) * kDay, Case.LookSeconds, 1e-6) << Case.Name;
        EXPECT_EQ(Real.Now(), Before) << Case.Name << ": a look waits for nothing";
    }
    // A deadline that never comes: the next look.
    TScriptedClock Real;
    TPacedClock Paced(Real);
    Paced.SetSlowdown(4);
    EXPECT_NEAR((Paced.LookAgainAt(std::numeric_limits<double>::infinity()) - Real.Now()) * kDay,
                TPacedClock::kLookSeconds, 1e-6);
}

// A clock that moves only to the end of a wait (the exporter's, the tests'):
// once the pace has changed at a time where lesson and real time differ,
// each look's real deadline must still bring lesson time past the frame's,
// or a wait that ends where it starts comes again and again for ever. Every
// frame of a lesson's length at each pace, from starts at which rounding
// once left it short.
TEST(PacedClock, OnAClockThatMovesOnlyByItsWaitsEveryFrameEnds)
{
    struct TCase {
        double StartSeconds;
        int First;
        int Then;
    };
    const TCase Cases[] = {{0, 2, 4}, {60, 1, 4}, {1200, 2, 4}, {1200, 4, 2}, {3600, 4, 4}, {7200, 2, 1}};
    for (const TCase& Case : Cases) {
        TVirtualClock Real(Case.StartSeconds / kDay);
        TPacedClock Paced(Real);
        for (const int Slowdown : {Case.First, Case.Then}) {
            Paced.SetSlowdown(Slowdown);
            for (int Frame = 0; Frame < 400; ++Frame) {
                const double Deadline = Paced.Now() + kFrameSeconds / kDay;
                int Looks = 0;
                // A frame takes Slowdown times 0.1 s: eight looks at most.
                while (Paced.Now() <= Deadline && ++Looks <= 16)
                    Real.WaitUntil(Paced.LookAgainAt(Deadline));
                ASSERT_GT(Paced.Now(), Deadline)
                    << "from " << Case.StartSeconds << " s, " << Case.First << " then " << Case.Then
                    << ": frame " << Frame << " at 1/" << Slowdown << " x";
            }
            // Between the two runs, a second's rest.
            Real.Advance(1);
        }
    }
}

} // namespace
