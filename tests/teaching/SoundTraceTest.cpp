// The curve heard: the samples the generator renders from the lesson's own
// moments, listened to offline.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "LessonFixture.h"
#include "LessonSound.h"
#include "PacedClock.h"
#include "SoundProbe.h"
#include "SoundTrace.h"

namespace {

constexpr int kRate = TSoundTrace::kRate;
constexpr double kDegree = kTwoPi / 360;

std::vector<float> RenderSeconds(TSoundTrace& Trace, double Seconds)
{
    std::vector<float> Stereo(2 * static_cast<std::size_t>(std::llround(Seconds * kRate)));
    Trace.Render(Stereo.data(), static_cast<int>(Stereo.size() / 2));
    return Stereo;
}

double Peak(const std::vector<float>& Samples, std::size_t First, std::size_t Count)
{
    double Most = 0;
    for (std::size_t I = First; I < std::min(Samples.size(), First + Count); ++I)
        Most = std::max(Most, static_cast<double>(std::abs(Samples[I])));
    return Most;
}

// The largest change from one sample to the next, in either channel.
double LargestStep(const std::vector<float>& Stereo)
{
    double Most = 0;
    for (std::size_t I = 2; I < Stereo.size(); ++I)
        Most = std::max(Most, static_cast<double>(std::abs(Stereo[I] - Stereo[I - 2])));
    return Most;
}

// A sine at the tone's level and its highest pitch changes by this much at
// most from sample to sample; the marks add theirs. A start or a stop at
// full level would step by the level itself.
const double kSmoothStep = TSoundTrace::kToneLevel * kTwoPi * TSoundTrace::kHighHz / kRate * 1.4 +
                           TSoundTrace::kMarkLevel * kTwoPi * TSoundTrace::kAngleMarkHz / kRate;

// A moment of the lesson as it was shown: when, on the lesson's clock from
// the first step's start, in seconds.
struct TShown {
    double Seconds;
    TLessonMoment Moment;
};

// The lesson run on the recording clock, every moment it shows kept with
// its time, and the sound of them rendered.
class SoundTraceTest : public LessonTest, public TLessonListener {
protected:
    std::vector<TShown> Shown;
    double Start = 0;

    void TearDown() override { Lesson.SetListener(nullptr); }
    void MomentShown(const TLessonMoment& Moment) override
    {
        Shown.push_back({(Clock.Now() - Start) * kSecondsPerDay, Moment});
    }

    void Run(bool Cosine, int LastStep, int Slowdown = 1)
    {
        Choose(Cosine ? 1 : 0);
        Lesson.Pace().SetSlowdown(Slowdown);
        Lesson.SetListener(this);
        Start = Clock.Now();
        for (int Step = 1; Step <= LastStep; ++Step) {
            Press(Step);
            // A second between the steps, as a class takes.
            Clock.Advance(1);
        }
    }

    // The sound of the moments shown, to a second after the last.
    std::vector<float> Sound()
    {
        TSoundTrace Trace;
        TMomentSound Moments(Trace);
        for (const TShown& S : Shown)
            Moments.MomentShown(S.Seconds, S.Moment);
        return RenderSeconds(Trace, Shown.back().Seconds + 1);
    }

    // The moments of step Step at which P stands at a new point.
    std::vector<TShown> Points(int Step) const
    {
        std::vector<TShown> Found;
        for (const TShown& S : Shown)
            if (S.Moment.Step == Step && !S.Moment.Finished && S.Moment.Turn == 0)
                Found.push_back(S);
        return Found;
    }
};

std::size_t SampleAt(double Seconds) { return static_cast<std::size_t>(std::llround(Seconds * kRate)); }

} // namespace

TEST(SoundTraceMarks, AtEveryMultipleOf30And45DistinctAtZerosCrestAndTrough)
{
    const TCurveChoice Sine = TCurveChoice::Of(false);
    const TCurveChoice Cosine = TCurveChoice::Of(true);
    struct TCase {
        TCurveChoice Curve;
        double From, To;
        TSoundMark Mark;
    };
    const TCase Cases[] = {
        {Sine, 28, 32, TSoundMark::Angle},
        {Sine, 40, 44, TSoundMark::None},
        {Sine, 44, 48, TSoundMark::Angle},
        {Sine, 32, 36, TSoundMark::None},
        {Sine, 88, 92, TSoundMark::Crest},
        {Sine, 92, 88, TSoundMark::Crest},
        {Sine, 176, 180, TSoundMark::Zero},
        {Sine, 180, 184, TSoundMark::None},
        {Sine, 268, 272, TSoundMark::Trough},
        {Sine, 356, 360, TSoundMark::Zero},
        {Cosine, 88, 92, TSoundMark::Zero},
        {Cosine, 176, 180, TSoundMark::Trough},
        {Cosine, 356, 360, TSoundMark::Crest},
        {Cosine, 132, 136, TSoundMark::Angle},
        // A long jump is heard as the most important mark it passes.
        {Sine, 0, 360, TSoundMark::Crest},
        {Sine, 100, 300, TSoundMark::Trough},
        // Past one turn the marks go on with the curve.
        {Sine, 448, 452, TSoundMark::Crest},
        {Sine, -92, -88, TSoundMark::Trough},
        {Sine, 30, 30, TSoundMark::None},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MarkBetween(C.Curve, C.From * kDegree, C.To * kDegree), C.Mark)
            << (C.Curve.Cos ? "cos " : "sin ") << C.From << " to " << C.To;
    EXPECT_EQ(MarkAt(Sine, 0), TSoundMark::Zero);
    EXPECT_EQ(MarkAt(Cosine, 0), TSoundMark::Crest);
    EXPECT_EQ(MarkAt(Sine, 60 * kDegree), TSoundMark::Angle);
    EXPECT_EQ(MarkAt(Sine, 64 * kDegree), TSoundMark::None);
}

TEST(SoundTracePitch, TwoOctavesFromTheTroughToTheCrestPannedAcrossOneTurn)
{
    EXPECT_DOUBLE_EQ(TSoundTrace::PitchOf(-1), 220);
    EXPECT_DOUBLE_EQ(TSoundTrace::PitchOf(0), 440);
    EXPECT_DOUBLE_EQ(TSoundTrace::PitchOf(1), 880);
    EXPECT_DOUBLE_EQ(TSoundTrace::PitchOf(2), 880);
    EXPECT_DOUBLE_EQ(TSoundTrace::PanOf(0), 0);
    EXPECT_DOUBLE_EQ(TSoundTrace::PanOf(kTwoPi / 2), 0.5);
    EXPECT_DOUBLE_EQ(TSoundTrace::PanOf(kTwoPi), 1);
    EXPECT_NEAR(TSoundTrace::PanOf(kTwoPi + 1), TSoundTrace::PanOf(1), 1e-12);
}

// Step 2, both curves: the tone's pitch at each of P's points is the pitch
// of the curve's value there, highest at the crest and lowest at the trough,
// and it moves from the left to the right as P goes round.
TEST_F(SoundTraceTest, Step2PitchFollowsTheCurveHighestAtTheCrestLowestAtTheTrough)
{
    for (const bool Cosine : {false, true}) {
        SCOPED_TRACE(Cosine ? "cos" : "sin");
        Shown.clear();
        Run(Cosine, 2);
        const std::vector<float> Stereo = Sound();
        const std::vector<float> Mono = SoundProbe::Mono(Stereo);
        const std::vector<TShown> At = Points(2);
        ASSERT_EQ(At.size(), static_cast<std::size_t>(kPointCount));
        std::size_t Highest = 0;
        std::size_t Lowest = 0;
        std::vector<double> Pitches;
        for (std::size_t I = 0; I < At.size(); ++I) {
            // The middle of the point's frame, past the marks.
            const double Pitch = SoundProbe::Pitch(Mono, SampleAt(At[I].Seconds + 0.04), 2048, kRate);
            const double Expected =
                TSoundTrace::PitchOf(CurveHeight(TCurveChoice::Of(Cosine), At[I].Moment.Theta));
            EXPECT_NEAR(Pitch, Expected, Expected * 0.01) << "point " << I;
            Pitches.push_back(Pitch);
            if (Pitch > Pitches[Highest])
                Highest = I;
            if (Pitch < Pitches[Lowest])
                Lowest = I;
        }
        // Sine: crest at 90° (points 22 and 23 at 88° and 92°), trough at
        // 270° (67, 68); cosine: crest at 0°, trough at 180° (point 45).
        const double HighDegrees = At[Highest].Moment.Theta / kDegree;
        const double LowDegrees = At[Lowest].Moment.Theta / kDegree;
        EXPECT_NEAR(HighDegrees, Cosine ? 0 : 90, 2.01);
        EXPECT_NEAR(LowDegrees, Cosine ? 180 : 270, 2.01);
        // Panned: the first point on the left, the last on the right.
        const std::vector<float> Left = SoundProbe::Channel(Stereo, 0);
        const std::vector<float> Right = SoundProbe::Channel(Stereo, 1);
        const std::size_t First = SampleAt(At.front().Seconds + 0.05);
        const std::size_t Last = SampleAt(At.back().Seconds + 0.05);
        EXPECT_GT(Peak(Left, First, 1000), 10 * Peak(Right, First, 1000));
        EXPECT_GT(Peak(Right, Last, 1000), 5 * Peak(Left, Last, 1000));
        EXPECT_LT(LargestStep(Stereo), kSmoothStep);
    }
}

// The marks sound where P passes a multiple of 30° or 45°, each kind at its
// own frequency, and not between.
TEST_F(SoundTraceTest, Step2MarksTheSpecialAnglesZerosCrestAndTrough)
{
    Run(false, 2);
    const std::vector<float> Mono = SoundProbe::Mono(Sound());
    const std::vector<TShown> At = Points(2);
    const auto MarkAtPoint = [&](int Point, double Hz) {
        return SoundProbe::Strength(Mono, SampleAt(At[static_cast<std::size_t>(Point)].Seconds), 1440, Hz,
                                    kRate);
    };
    struct TCase {
        int Point;
        double Hz;
        bool Heard;
    };
    // Points 4° apart: 8 (32°) has passed 30°, 12 (48°) 45°, 23 (92°) the
    // crest, 45 (180°) the zero, 68 (272°) the trough; 9 (36°) nothing.
    const TCase Cases[] = {
        {0, TSoundTrace::kZeroMarkHz, true},    {8, TSoundTrace::kAngleMarkHz, true},
        {9, TSoundTrace::kAngleMarkHz, false},  {12, TSoundTrace::kAngleMarkHz, true},
        {23, TSoundTrace::kCrestMarkHz, true},  {22, TSoundTrace::kCrestMarkHz, false},
        {45, TSoundTrace::kZeroMarkHz, true},   {46, TSoundTrace::kZeroMarkHz, false},
        {68, TSoundTrace::kTroughMarkHz, true}, {67, TSoundTrace::kTroughMarkHz, false},
        {23, TSoundTrace::kAngleMarkHz, false}, {45, TSoundTrace::kAngleMarkHz, false},
    };
    for (const TCase& C : Cases) {
        const double Strength = MarkAtPoint(C.Point, C.Hz);
        if (C.Heard)
            EXPECT_GT(Strength, TSoundTrace::kMarkLevel * 0.2)
                << "point " << C.Point << " at " << C.Hz << " Hz";
        else
            EXPECT_LT(Strength, TSoundTrace::kMarkLevel * 0.05)
                << "point " << C.Point << " at " << C.Hz << " Hz";
    }
}

// Steps 3 and 4 sound their points too, and each step ends in silence.
TEST_F(SoundTraceTest, EveryStepEndsInSilenceAndStep1IsSilent)
{
    Run(true, 4);
    const std::vector<float> Stereo = Sound();
    for (const TShown& S : Shown) {
        if (!S.Moment.Finished)
            continue;
        // Once the tone has faded and the last mark rung out, until the
        // next step's first point.
        const std::size_t After =
            SampleAt(S.Seconds + TSoundTrace::kFadeSeconds + TSoundTrace::kLongMarkSeconds);
        double Next = S.Seconds + 1;
        for (const TShown& T : Shown)
            if (T.Seconds > S.Seconds && T.Moment.Step != S.Moment.Step) {
                Next = T.Seconds;
                break;
            }
        const std::size_t Until = std::min(SampleAt(Next), Stereo.size() / 2);
        ASSERT_LT(After, Until) << "step " << S.Moment.Step;
        EXPECT_EQ(Peak(Stereo, 2 * After, 2 * (Until - After)), 0) << "after step " << S.Moment.Step;
    }
    const std::vector<float> Mono = SoundProbe::Mono(Stereo);
    for (const int Step : {3, 4}) {
        SCOPED_TRACE(Step);
        const std::vector<TShown> At = Points(Step);
        // A point in the middle of the step, sounded for its whole frame.
        const TShown& Middle = At[At.size() / 3];
        const double Pitch = SoundProbe::Pitch(Mono, SampleAt(Middle.Seconds + 0.003), 384, kRate);
        EXPECT_NEAR(Pitch, TSoundTrace::PitchOf(std::cos(Middle.Moment.Theta)), 60);
    }
    EXPECT_LT(LargestStep(Stereo), kSmoothStep);
}

// At ½ x and ¼ x every moment comes two or four times as late, and the
// tone with it: the same pitches, held as long as the pictures are.
class SoundPaceTest : public SoundTraceTest, public ::testing::WithParamInterface<int> {};

TEST_P(SoundPaceTest, FollowsThePaceChosen)
{
    const int Slowdown = GetParam();
    Run(false, 2, Slowdown);
    const std::vector<float> Mono = SoundProbe::Mono(Sound());
    const std::vector<TShown> Slow = Points(2);
    ASSERT_EQ(Slow.size(), static_cast<std::size_t>(kPointCount));
    for (const std::size_t I : {5u, 22u, 40u, 67u, 85u}) {
        // Each point's frame lasts its 0.1 s Slowdown times over.
        EXPECT_NEAR(Slow[I].Seconds - Slow[0].Seconds, 0.1 * static_cast<double>(I) * Slowdown,
                    0.002 * Slowdown);
        // Late in the point's frame.
        const double Late = 0.09 * Slowdown - 0.043;
        const double Pitch = SoundProbe::Pitch(Mono, SampleAt(Slow[I].Seconds + Late), 2048, kRate);
        EXPECT_NEAR(Pitch, TSoundTrace::PitchOf(std::sin(Slow[I].Moment.Theta)), 5) << "point " << I;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SoundPaceTest, ::testing::Values(1, 2, 4));

// The lesson run again at ¼ x right after a run at ½ x on the same clock,
// after the clock has run a while, with the program's sound attached or
// not: each run ends, at its pace. A wait that ends where it began, again
// and again, stops the run instead of hanging it.
struct TRerunCase {
    const char* Name;
    double StartSeconds;
    bool Sound;
};

class SoundRerunTest : public SoundTraceTest, public ::testing::WithParamInterface<TRerunCase> {
protected:
    std::optional<TLessonSound> Heard;

    void TearDown() override
    {
        if (Heard)
            Lesson.DetachOverlay(*Heard);
        SoundTraceTest::TearDown();
    }
};

TEST_P(SoundRerunTest, AQuarterAfterAHalfOnTheSameClockEnds)
{
    Clock.Advance(GetParam().StartSeconds);
    std::vector<float> Stereo;
    bool Sounded = false;
    double Last = -1;
    int StandingStill = 0;
    Clock.DuringEveryWait = [&] {
        StandingStill = Clock.Now() == Last ? StandingStill + 1 : 0;
        Last = Clock.Now();
        if (StandingStill > 1000)
            throw std::runtime_error("the clock stands still at a frame's end");
        if (Heard) {
            // As the window's loop feeds the output: 10 ms at each look.
            Stereo.assign(2 * kRate / 100, 0);
            Heard->Render(Stereo.data(), kRate / 100);
            Sounded = Sounded || Peak(Stereo, 0, Stereo.size()) > 0;
        }
    };
    if (GetParam().Sound) {
        Heard.emplace(&Lesson.Pace());
        Lesson.AttachOverlay(*Heard);
    }
    for (const int Slowdown : {2, 4}) {
        Shown.clear();
        ASSERT_NO_THROW(Run(false, 2, Slowdown)) << "at 1/" << Slowdown << " x";
        const std::vector<TShown> At = Points(2);
        ASSERT_EQ(At.size(), static_cast<std::size_t>(kPointCount));
        EXPECT_NEAR(At.back().Seconds - At.front().Seconds, 0.1 * (kPointCount - 1) * Slowdown,
                    0.002 * Slowdown);
    }
    if (Heard) {
        EXPECT_TRUE(Sounded);
        EXPECT_EQ(Heard->MomentsHeard(), static_cast<long long>(2 * (1 + kPointCount + 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundRerunTest,
                         ::testing::Values(TRerunCase{"AtOnce", 0, false}, TRerunCase{"AtOnceHeard", 0, true},
                                           TRerunCase{"After20Minutes", 1200, false},
                                           TRerunCase{"After20MinutesHeard", 1200, true}),
                         [](const ::testing::TestParamInfo<TRerunCase>& Info) { return Info.param.Name; });

// The tone fades in and out and glides between pitches and sides: no
// sample steps from the one before by more than a smooth wave would.
TEST(SoundTraceFade, NoStepInTheWaveAtStartStopOrJump)
{
    TSoundTrace Trace;
    const TCurveChoice Sine = TCurveChoice::Of(false);
    Trace.Sound(0.01, Sine, {0, -1});
    Trace.Sound(0.11, Sine, {kTwoPi - 0.01, 1});
    Trace.Quiet(0.21);
    Trace.Sound(0.31, Sine, {1, 1});
    Trace.Quiet(0.31 + 0.002);
    const std::vector<float> Stereo = RenderSeconds(Trace, 0.5);
    EXPECT_LT(LargestStep(Stereo), kSmoothStep);
    // Silent until the tone starts, then swelling: the first millisecond
    // far below the level, the full level only once faded in.
    EXPECT_EQ(Peak(Stereo, 0, 2 * SampleAt(0.01)), 0);
    EXPECT_LT(Peak(Stereo, 2 * SampleAt(0.01), 2 * SampleAt(0.001)), TSoundTrace::kToneLevel * 0.05);
    EXPECT_GT(Peak(Stereo, 2 * SampleAt(0.05), 2 * SampleAt(0.01)), TSoundTrace::kToneLevel * 0.8);
    // Silent once faded out (and the marks rung out).
    EXPECT_EQ(Peak(Stereo, 2 * SampleAt(0.21 + 0.08), 2 * SampleAt(0.02)), 0);
    EXPECT_EQ(Peak(Stereo, 2 * SampleAt(0.4), 2 * SampleAt(0.09)), 0);
    EXPECT_TRUE(Trace.Silent());
}

// A tone set for a while, as θ set by hand is, fades out by itself.
TEST(SoundTraceFade, AHeldToneEndsByItself)
{
    TSoundTrace Trace;
    Trace.Sound(0, TCurveChoice::Of(false), {10 * kDegree, 0.17}, 0.1);
    const std::vector<float> Stereo = RenderSeconds(Trace, 0.3);
    EXPECT_GT(Peak(Stereo, 2 * SampleAt(0.05), 200), 0.1);
    EXPECT_EQ(Peak(Stereo, 2 * SampleAt(0.1 + TSoundTrace::kFadeSeconds + 0.001), 2 * SampleAt(0.1)), 0);
}

// Heard as the window and the page hear it: at once, silenced by a pause,
// sounding again with the step's next moment; θ set by hand sounds for a
// moment after each move whether or not the lesson is paused.
TEST(LessonSoundTest, APauseSilencesTheStepsTone)
{
    TVirtualClock Real;
    TPacedClock Pace(Real);
    TLessonSound Sound(&Pace);
    const TBitmap Picture;
    TLessonMoment Moment{.Step = 2, .Curve = TCurveChoice::Of(false), .Point = 5, .Theta = 20 * kDegree};
    std::vector<float> Stereo(2 * 4800);
    EXPECT_TRUE(Sound.Silent());
    Sound.MomentDrawn(Moment, Picture);
    Sound.Render(Stereo.data(), 4800);
    EXPECT_GT(Peak(Stereo, 4800, 4800), 0.1);
    Pace.SetPaused(true);
    Sound.Render(Stereo.data(), 4800);
    EXPECT_EQ(Peak(Stereo, 2 * SampleAt(TSoundTrace::kFadeSeconds + 0.001), 4800), 0);
    EXPECT_TRUE(Sound.Silent());
    Pace.SetPaused(false);
    Moment.Point = 6;
    Moment.Theta = 24 * kDegree;
    Sound.MomentDrawn(Moment, Picture);
    Sound.Render(Stereo.data(), 4800);
    EXPECT_GT(Peak(Stereo, 4800, 4800), 0.1);
    // The step ends: silent.
    Moment.Finished = true;
    Sound.MomentDrawn(Moment, Picture);
    Sound.Render(Stereo.data(), 4800);
    EXPECT_TRUE(Sound.Silent());
    // Paused outside a step, θ by hand still sounds.
    Pace.SetPaused(true);
    TLessonMoment Hand{.Curve = TCurveChoice::Of(false), .Stage = 2, .HandTheta = 1.0};
    Sound.ThetaChanged(Hand, Picture);
    Sound.Render(Stereo.data(), 4800);
    EXPECT_GT(Peak(Stereo, 4800, 4800), 0.1);
}
