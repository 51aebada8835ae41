#include "SoundTrace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kTwoPi / 360;
// The marks stand at the multiples of 15° that are multiples of 30° or 45°.
constexpr int kMarkGridDegrees = 15;
// A value this near 0 or ±1 is the curve's zero, crest or trough.
constexpr double kExactValue = 1e-9;
// Where θ jumps a long way at once, no more of the grid is looked at.
constexpr long long kMostGridPoints = 50;
// The tone's second harmonic, soft, to make it carry on small speakers.
constexpr double kSecondHarmonic = 0.2;
// The glide, the fades and the pan are worked out every this many samples
// (a third of a millisecond), and move in straight lines between.
constexpr int kControlFrames = 16;
// A zero's mark is two short ticks: each lasts this share of the mark.
constexpr double kZeroTickShare = 0.4;

bool OnMarkGrid(long long Degrees) { return Degrees % 30 == 0 || Degrees % 45 == 0; }

TSoundMark MarkOfGrid(TCurveChoice Curve, long long Degrees)
{
    if (!OnMarkGrid(Degrees))
        return TSoundMark::None;
    const double Value = CurveHeight(Curve, static_cast<double>(Degrees) * kDegree);
    if (std::abs(Value) < kExactValue)
        return TSoundMark::Zero;
    if (Value > 1 - kExactValue)
        return TSoundMark::Crest;
    if (Value < -1 + kExactValue)
        return TSoundMark::Trough;
    return TSoundMark::Angle;
}

double MarkHz(TSoundMark Mark)
{
    switch (Mark) {
    case TSoundMark::Zero:
        return TSoundTrace::kZeroMarkHz;
    case TSoundMark::Crest:
        return TSoundTrace::kCrestMarkHz;
    case TSoundMark::Trough:
        return TSoundTrace::kTroughMarkHz;
    default:
        return TSoundTrace::kAngleMarkHz;
    }
}

double MarkSeconds(TSoundMark Mark)
{
    return Mark == TSoundMark::Crest || Mark == TSoundMark::Trough ? TSoundTrace::kLongMarkSeconds
                                                                   : TSoundTrace::kMarkSeconds;
}

// The mark's envelope at Share (0 to 1) of its length: one smooth swell
// (a Hann window), or two for a zero.
double MarkEnvelope(TSoundMark Mark, double Share)
{
    const auto Swell = [](double S) {
        const double Sine = std::sin(kPi * S);
        return Sine * Sine;
    };
    if (Mark != TSoundMark::Zero)
        return Swell(Share);
    if (Share < kZeroTickShare)
        return Swell(Share / kZeroTickShare);
    if (Share > 1 - kZeroTickShare)
        return Swell((Share - (1 - kZeroTickShare)) / kZeroTickShare);
    return 0;
}

// θ in degrees to the grid: the grid points up to it, as a count of
// kMarkGridDegrees, taking the nearest when θ lies on one to within
// rounding.
double GridOf(double Theta) { return Theta / kDegree / kMarkGridDegrees; }

bool NearWhole(double X) { return std::abs(X - std::round(X)) < 1e-7; }

} // namespace

std::optional<TSoundPoint> SoundPointOf(const TLessonMoment& Moment)
{
    if (Moment.Finished)
        return std::nullopt;
    switch (Moment.Step) {
    case 2:
    case 3:
    case 4:
        return TSoundPoint{Moment.Theta, CurveHeight(Moment.Curve, Moment.Theta)};
    default:
        return std::nullopt;
    }
}

TSoundMark MarkAt(TCurveChoice Curve, double Theta)
{
    const double Grid = GridOf(Theta);
    if (!NearWhole(Grid))
        return TSoundMark::None;
    return MarkOfGrid(Curve, std::llround(Grid) * kMarkGridDegrees);
}

TSoundMark MarkBetween(TCurveChoice Curve, double From, double To)
{
    if (From == To)
        return TSoundMark::None;
    const double A = GridOf(From);
    const double B = GridOf(To);
    // The grid points passed: after From, up to To included, either way.
    long long First;
    long long Last;
    if (B > A) {
        First = NearWhole(A) ? std::llround(A) + 1 : static_cast<long long>(std::floor(A)) + 1;
        Last = NearWhole(B) ? std::llround(B) : static_cast<long long>(std::floor(B));
    } else {
        First = NearWhole(B) ? std::llround(B) : static_cast<long long>(std::ceil(B));
        Last = NearWhole(A) ? std::llround(A) - 1 : static_cast<long long>(std::ceil(A)) - 1;
    }
    TSoundMark Best = TSoundMark::None;
    for (long long K = First; K <= Last && K - First < kMostGridPoints; ++K)
        Best = std::max(Best, MarkOfGrid(Curve, K * kMarkGridDegrees));
    return Best;
}

TSoundTrace::TSoundTrace(int Rate)
    : FRate(Rate), FGainStep(1.0 / (kFadeSeconds * Rate)),
      FGlide(1 - std::exp(-1.0 / (kGlideSeconds * Rate))),
      FPanGlide(1 - std::exp(-1.0 / (2 * kGlideSeconds * Rate)))
{
}

double TSoundTrace::PitchOf(double Value)
{
    const double V = std::clamp(Value, -1.0, 1.0);
    return kLowHz * std::pow(kHighHz / kLowHz, (V + 1) / 2);
}

double TSoundTrace::PanOf(double Theta)
{
    double Turn = std::fmod(Theta, kTwoPi);
    if (Turn < 0)
        Turn += kTwoPi;
    // A whole turn on from 0 is the right end, not the left again.
    if (Turn == 0 && Theta > 0)
        return 1;
    return Turn / kTwoPi;
}

long long TSoundTrace::SampleOf(double Seconds) const
{
    if (!(Seconds >= 0))
        return FRendered;
    return std::max(FRendered, std::llround(Seconds * FRate));
}

void TSoundTrace::Push(TEvent Event)
{
    // In time order; one said later at the same sample comes after.
    const auto At = std::upper_bound(FEvents.begin(), FEvents.end(), Event.At,
                                     [](long long Sample, const TEvent& E) { return Sample < E.At; });
    FEvents.insert(At, Event);
}

void TSoundTrace::Sound(double Seconds, TCurveChoice Curve, TSoundPoint Point, double HoldSeconds)
{
    TEvent Event;
    Event.At = SampleOf(Seconds);
    Event.Target.On = true;
    Event.Target.Hz = PitchOf(Point.Value);
    Event.Target.Pan = PanOf(Point.Theta);
    if (HoldSeconds >= 0)
        Event.Target.Until = Event.At + std::llround(HoldSeconds * FRate);
    // A tone that goes on from the point before marks what it passed; one
    // that starts marks the angle it starts at.
    Event.Mark = FLastTheta ? MarkBetween(Curve, *FLastTheta, Point.Theta) : MarkAt(Curve, Point.Theta);
    FLastTheta = Point.Theta;
    Push(Event);
}

void TSoundTrace::Quiet(double Seconds)
{
    TEvent Event;
    Event.At = SampleOf(Seconds);
    FLastTheta.reset();
    Push(Event);
}

void TSoundTrace::Apply(const TEvent& Event)
{
    const bool WasSilent = FGain == 0;
    FTarget = Event.Target;
    if (FTarget.On && WasSilent) {
        // A tone that starts from silence starts at its pitch and place.
        FHz = FTarget.Hz;
        FPan = FTarget.Pan;
    }
    if (Event.Mark != TSoundMark::None)
        FMarks.push_back({Event.Mark, 0, 0});
}

bool TSoundTrace::Silent() const { return !FTarget.On && FGain == 0 && FMarks.empty() && FEvents.empty(); }

void TSoundTrace::Render(float* Stereo, int Frames)
{
    std::size_t Next = 0;
    int I = 0;
    while (I < Frames) {
        while (Next < FEvents.size() && FEvents[Next].At <= FRendered)
            Apply(FEvents[Next++]);
        if (FTarget.On && FTarget.Until >= 0 && FRendered >= FTarget.Until)
            FTarget.On = false;
        // A stretch up to the next event, the held tone's end or the next
        // look at the glide, whichever comes first.
        long long End = FRendered + std::min(kControlFrames, Frames - I);
        if (Next < FEvents.size())
            End = std::min(End, FEvents[Next].At);
        if (FTarget.On && FTarget.Until > FRendered)
            End = std::min(End, FTarget.Until);
        const int Count = static_cast<int>(End - FRendered);
        float* Out = Stereo + 2 * I;
        I += Count;
        if (!FTarget.On && FGain == 0 && FMarks.empty()) {
            std::fill(Out, Out + 2 * Count, 0.0f);
            FPhase = 0;
            FRendered = End;
            continue;
        }
        // Over the stretch the gain and the sides' shares move in a straight
        // line to where the glide brings them at its end; the pitch is the
        // glide's at its middle.
        const double GainFrom = FGain;
        const double GainTo =
            FTarget.On ? std::min(1.0, FGain + FGainStep * Count) : std::max(0.0, FGain - FGainStep * Count);
        const double PanFrom = FPan;
        const double Keep = std::pow(1 - FPanGlide, Count);
        const double PanTo = FTarget.Pan + (FPan - FTarget.Pan) * Keep;
        const double HzKeep = std::pow(1 - FGlide, Count);
        const double HzTo = FTarget.Hz * std::pow(FHz / FTarget.Hz, HzKeep);
        const double Step = kTwoPi * std::sqrt(FHz * HzTo) / FRate;
        const auto Swell = [](double G) { return kToneLevel * (0.5 - 0.5 * std::cos(kPi * G)); };
        const double LevelFrom = Swell(GainFrom);
        const double LevelTo = Swell(GainTo);
        const double LeftFrom = std::cos(PanFrom * kPi / 2);
        const double RightFrom = std::sin(PanFrom * kPi / 2);
        const double LeftTo = std::cos(PanTo * kPi / 2);
        const double RightTo = std::sin(PanTo * kPi / 2);
        for (int K = 0; K < Count; ++K) {
            const double Share = (K + 1.0) / Count;
            double Sample = 0;
            const double Level = LevelFrom + (LevelTo - LevelFrom) * Share;
            if (Level > 0 || GainTo > 0) {
                FPhase += Step;
                if (FPhase >= kTwoPi)
                    FPhase -= kTwoPi;
                Sample = Level * (std::sin(FPhase) + kSecondHarmonic * std::sin(2 * FPhase)) /
                         (1 + kSecondHarmonic);
            }
            for (TRinging& Mark : FMarks) {
                const double Length = MarkSeconds(Mark.Mark) * FRate;
                if (static_cast<double>(Mark.Age) >= Length)
                    continue;
                Mark.Phase += kTwoPi * MarkHz(Mark.Mark) / FRate;
                Sample += kMarkLevel * MarkEnvelope(Mark.Mark, static_cast<double>(Mark.Age) / Length) *
                          std::sin(Mark.Phase);
                ++Mark.Age;
            }
            Out[2 * K] = static_cast<float>(Sample * (LeftFrom + (LeftTo - LeftFrom) * Share));
            Out[2 * K + 1] = static_cast<float>(Sample * (RightFrom + (RightTo - RightFrom) * Share));
        }
        std::erase_if(FMarks, [this](const TRinging& Mark) {
            return static_cast<double>(Mark.Age) >= MarkSeconds(Mark.Mark) * FRate;
        });
        FGain = GainTo;
        FPan = PanTo;
        FHz = HzTo;
        if (FGain == 0)
            FPhase = 0;
        FRendered = End;
    }
    FEvents.erase(FEvents.begin(), FEvents.begin() + static_cast<std::ptrdiff_t>(Next));
}

void TMomentSound::MomentShown(double Seconds, const TLessonMoment& Moment)
{
    if (const std::optional<TSoundPoint> Point = SoundPointOf(Moment)) {
        FTrace.Sound(Seconds, Moment.Curve, *Point);
        return;
    }
    // The picture a step leaves: the mark of where its point came to (P
    // round to 360° again), as the tone fades.
    if (Moment.Finished && Moment.Step >= 2 && FTrace.ToneOn())
        FTrace.Sound(Seconds, Moment.Curve, {Moment.Theta, CurveHeight(Moment.Curve, Moment.Theta)});
    FTrace.Quiet(Seconds);
}

void TMomentSound::ThetaChanged(double Seconds, const TLessonMoment& Moment)
{
    if (!Moment.HandTheta) {
        FTrace.Quiet(Seconds);
        return;
    }
    const double Theta = *Moment.HandTheta;
    FTrace.Sound(Seconds, Moment.Curve, {Theta, CurveHeight(Moment.Curve, Theta)}, kHandSeconds);
}
