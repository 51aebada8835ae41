#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Formulas.h"
#include "LessonMoment.h"

// The curve heard: a soft tone whose pitch follows the value of the curve at
// the point being drawn, from 220 Hz at −1 to 880 Hz at +1 (two octaves,
// evenly in pitch), panned from the left at θ = 0 to the right at 2π, with a
// short mark where θ passes a multiple of 30° or 45° and distinct marks where
// the curve is zero, at its crest and at its trough. It fades in and out and
// glides from pitch to pitch, so that the wave it makes has no step.
//
// Toolkit-free: the window, the page and the exporter render the same
// samples from the same moments, and tests listen to them offline.

// What one moment of the lesson sounds: the angle of the point being drawn
// and the curve's value there.
struct TSoundPoint {
    double Theta = 0;
    double Value = 0;
};

// The point a moment of the lesson sounds, or none when it sounds nothing:
// step 2 P's height (sine) or its x (cosine), step 3 the height the
// segment is raised to, step 4 the value at the foot just unrolled. Step 1
// and the picture a step leaves are silent.
std::optional<TSoundPoint> SoundPointOf(const TLessonMoment& Moment);

// What a mark says, in order of importance: where several are passed at
// once, the most important is heard.
enum class TSoundMark : std::uint8_t { None, Angle, Zero, Trough, Crest };

// The mark heard on the way from θ From to θ To (To included, From not;
// From == To passes nothing), for the curve Curve.
TSoundMark MarkBetween(TCurveChoice Curve, double From, double To);
// The mark of θ itself: a multiple of 30° or 45° sounds, others do not.
TSoundMark MarkAt(TCurveChoice Curve, double Theta);

class TSoundTrace {
public:
    static constexpr int kRate = 48000;
    // The tone's range, in Hz, for the values −1 and +1.
    static constexpr double kLowHz = 220;
    static constexpr double kHighHz = 880;
    // The tone's peak amplitude (of full scale ±1), and the marks'.
    static constexpr double kToneLevel = 0.25;
    static constexpr double kMarkLevel = 0.12;
    // How long the tone takes to fade in or out, and to glide most of the
    // way to a new pitch.
    static constexpr double kFadeSeconds = 0.015;
    static constexpr double kGlideSeconds = 0.008;
    // The frequencies of the marks and how long each lasts.
    // They stand above the tone and its second harmonic (up to 1760 Hz):
    // the crest's high, the trough's low, a zero's between, and the plain
    // angles' short and brightest.
    static constexpr double kAngleMarkHz = 3136;
    static constexpr double kZeroMarkHz = 2349;
    static constexpr double kCrestMarkHz = 2794;
    static constexpr double kTroughMarkHz = 1976;
    static constexpr double kMarkSeconds = 0.03;
    static constexpr double kLongMarkSeconds = 0.07;
    // Said "at once": before anything rendered, so at the next sample.
    static constexpr double kNow = -1;
    // A tone set with no end lasts until Quiet.
    static constexpr double kForever = -1;

    explicit TSoundTrace(int Rate = kRate);

    int Rate() const { return FRate; }
    // The pitch of Value (clamped to −1 to +1) and the pan of θ (0 left, 1
    // right, θ taken within one turn).
    static double PitchOf(double Value);
    static double PanOf(double Theta);

    // From Seconds on (on the trace's own time, 0 at its first sample; a
    // time already rendered means at once) the tone sounds Point, with the
    // mark of the way from the point before, for HoldSeconds (then it fades
    // out by itself) or, with kForever, until Quiet.
    void Sound(double Seconds, TCurveChoice Curve, TSoundPoint Point, double HoldSeconds = kForever);
    // From Seconds on the tone fades out; marks already begun ring out.
    void Quiet(double Seconds);
    // Renders the next Frames stereo samples into Stereo, interleaved left
    // and right.
    void Render(float* Stereo, int Frames);
    // The samples rendered so far.
    long long Rendered() const { return FRendered; }
    // Nothing sounds and nothing is to: what is rendered now is silence.
    bool Silent() const;
    // Whether the tone is to sound, from what was last said (Sound rather
    // than Quiet).
    bool ToneOn() const { return FLastTheta.has_value(); }

private:
    struct TTarget {
        bool On = false;
        double Hz = kLowHz;
        double Pan = 0;
        // The sample at which a held tone fades out by itself, or -1.
        long long Until = -1;
    };
    struct TEvent {
        long long At = 0;
        TTarget Target;
        TSoundMark Mark = TSoundMark::None;
    };
    struct TRinging {
        TSoundMark Mark = TSoundMark::None;
        long long Age = 0;
        double Phase = 0;
    };

    long long SampleOf(double Seconds) const;
    void Apply(const TEvent& Event);
    void Push(TEvent Event);

    int FRate;
    long long FRendered = 0;
    std::vector<TEvent> FEvents;
    TTarget FTarget;
    std::optional<double> FLastTheta;
    // The tone as it sounds: gain 0 to 1, frequency, pan, phase.
    double FGain = 0;
    double FHz = kLowHz;
    double FPan = 0;
    double FPhase = 0;
    std::vector<TRinging> FMarks;
    double FGainStep;
    double FGlide;
    double FPanGlide;
};

// The lesson's moments as the trace sounds them: a step's points while it
// draws, silence when it ends, θ set by hand for a moment after each move.
class TMomentSound {
public:
    // How long a θ set by hand sounds after its last move.
    static constexpr double kHandSeconds = 0.6;

    explicit TMomentSound(TSoundTrace& Trace) : FTrace(Trace) {}
    // The lesson shows Moment at Seconds (on the trace's time).
    void MomentShown(double Seconds, const TLessonMoment& Moment);
    // θ set by hand changed (none: taken away) at Seconds.
    void ThetaChanged(double Seconds, const TLessonMoment& Moment);
    void Quiet(double Seconds) { FTrace.Quiet(Seconds); }

private:
    TSoundTrace& FTrace;
};
