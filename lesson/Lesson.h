#pragma once

#include <array>
#include <vector>

#include "Bitmap.h"
#include "Clock.h"
#include "Formulas.h"
#include "LessonMoment.h"
#include "LessonOverlay.h"
#include "PacedClock.h"
#include "QuorImage.h"
#include "StepTask.h"
#include "Views.h"

// The lesson itself, apart from any window: the curve chosen, the four steps
// drawn into the drawing control it is given, the stage reached, the moments
// it reports and the projections of its two views. A window binds its
// controls to it; the exporter, the benchmarks and the tests drive it
// directly.
//
// The lesson never waits. A step, once started, stands at the end of a frame
// until its program's loop (a timer of the window system, the browser's
// animation frames, or a loop over virtual time) calls Advance when that
// frame is over on the lesson's clock.
class TLesson {
public:
    // Draws into Image and keeps its frames' times on Clock (at the pace
    // chosen with Pace()).
    TLesson(TQuorImage& Image, TClock& Clock);
    TLesson(const TLesson&) = delete;
    TLesson& operator=(const TLesson&) = delete;

    TQuorImage& Image() const { return FImage; }

    // The curve; choosing one starts the lesson afresh (the picture stays
    // until step 1 clears it), with no step to run again.
    TCurveChoice Curve() const { return {FSin, FCos}; }
    void SetCurve(TCurveChoice Curve);

    // The last step run to its end (0: none yet, or none since the curve
    // was chosen); the next step is the one after it, step 1 after step 4.
    int Stage() const { return FStage; }
    int NextStep() const { return FStage % 4 + 1; }
    bool Running() const { return FRunning; }

    // Starts step Step (1 to 4) and draws its first frame; false when it
    // does not start (a step runs, or there is no such step). With Replay,
    // runs the last step again from the picture it started from, and the
    // stage stays.
    bool StartStep(int Step, bool Replay = false);
    // Draws the running step's frames that are due on the lesson's clock:
    // each frame whose end has passed is followed by the next (a late loop
    // catches up on the frames' grid), and the step ends after its last.
    void Advance();
    // Draws the running step's next frame if its time is due: true when it
    // did. A loop over virtual time waits once for every frame, each ending
    // when its frame's deadline is passed (at once if it is already).
    bool AdvanceFrame();
    // While a step runs: when its present frame ends, on the lesson's clock.
    double FrameEnd() const { return FTask.Deadline(); }
    // While a step runs: when the program's loop is to call Advance next, on
    // the clock the lesson was given (the frame's end, or a look at the pace).
    double AdvanceAt() { return FClock.LookAgainAt(FrameEnd()); }
    // The running step runs out at once, unseen, to its end (the window
    // closes).
    void RunOut();
    // Runs step Step to its end, waiting on the clock the lesson was given
    // between its frames: the loop of a program on virtual time.
    void RunStep(int Step, bool Replay = false);
    // The step a replay runs, 0 while there is none.
    int ReplayStep() const { return FStepStart.Step; }
    // During a step: once the frame shown ends (or at the next look while
    // paused), the step runs out unseen, in no time, then again from its
    // start.
    void AskReplay();
    // A replay asked for during the step is not to come (the window
    // closes): the step only runs out.
    void DropReplay() { FAgain = false; }

    // The clock the steps keep their time on, at the class's pace: pause,
    // speed.
    TPacedClock& Pace() { return FClock; }

    // Who hears where the lesson stands; none by default.
    void SetListener(TLessonListener* Listener) { FListener = Listener; }
    // Shown over the picture from now on, brought to every moment shown; it
    // must live while attached.
    void AttachOverlay(TLessonOverlay& Overlay);
    void DetachOverlay(TLessonOverlay& Overlay);

    // The angle the class sets by hand, in radians from −4π to 4π (two turns
    // each way), or none: brought to the overlays and painted at once. Ignored while a step
    // runs; a step, a replay and a change of curve take it away.
    void SetHandTheta(std::optional<double> Theta);
    std::optional<double> HandTheta() const { return FLastMoment.HandTheta; }
    // The other curve and the level line shown beside the lesson: brought to
    // the overlays and painted at once, as the angle set by hand is. Ignored
    // while a step runs; a step and a change of curve take them away.
    void SetCompare(TCompareChoice Compare);
    TCompareChoice Compare() const { return FLastMoment.Compare; }

    // The projection of View (0 below, 1 above, as in ViewTable) onto the
    // picture about its pixel origin.
    TProjection ProjectionOf(int View) const;
    std::array<TProjection, 2> Projections() const { return {ProjectionOf(0), ProjectionOf(1)}; }

private:
    // What a replay of the last step starts from: the picture and the
    // moment before that step drew anything.
    struct TStepStart {
        int Step = 0;
        TBitmap Picture;
        TLessonMoment Moment;
    };

    // The moment the lesson stands at changed while no step runs: the
    // overlays are brought to it and the picture painted.
    void StandingChanged();
    void KeepStepStart(int Step);
    void RestoreStepStart();
    void ShowInView(const TViewSetup& View);
    void DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
    // Repaints the picture, with the overlays brought to Moment first, and
    // tells the listener what it shows.
    void ShowFrame(TLessonMoment&& Moment);
    // When a frame of FrameDays that starts now is to end.
    double FrameDeadline(double FrameDays);
    // Starts the step's drawing from its start, and draws its first frame.
    void BeginRun();
    void Resume();
    // The step's last moment, once its drawing has ended.
    void FinishStep();
    // The step's drawing, from its start to its end, a frame at a time.
    TStepTask StepDrawing(int Step);
    TStepTask Step1DrawCircle();
    TStepTask Step2DropPerpendicular();
    TStepTask Step3RaisePerpendicular();
    TStepTask Step4PeelSide();

    TQuorImage& FImage;
    // The clock the steps keep their time on: the one the lesson was given,
    // at the pace chosen (at 1 x, never paused, that clock itself).
    TPacedClock FClock;
    TStepStart FStepStart;
    TStepTask FTask;
    // The running step, and whether it is a replay.
    int FStep = 0;
    bool FReplay = false;
    // The step runs out without being shown; it is to, when the frame
    // shown ends, and then again from its start.
    bool FUnseen = false;
    bool FEndAsked = false;
    bool FAgain = false;
    bool FRunning = false;
    int FStage = 0;
    TLessonListener* FListener = nullptr;
    std::vector<TLessonOverlay*> FOverlays;
    // The pictures shown so far by the running step.
    int FFrame = 0;
    // Where the step's last frame was due to end on its grid, 0 before its
    // first frame.
    double FGridEnd = 0;
    TLessonMoment FLastMoment;
    std::uint8_t FSin = 1;
    std::uint8_t FCos = 0;
};
