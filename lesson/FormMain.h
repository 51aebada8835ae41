#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Clock.h"
#include "Controls.h"
#include "HeldActions.h"
#include "Lesson.h"
#include "LessonMoment.h"
#include "LessonOverlay.h"
#include "QuorImage.h"
#include "Solve.h"

// The lesson window: the drawing control on the left, the sine/cosine choice,
// the four step buttons, the labels box and the Close button on the right.
// The lesson itself (TLesson) draws into the drawing control; the window's
// handlers only call it.
//
// A step button starts its step and returns; the program's loop then draws
// the step's frames as they fall due (Advance, at AdvanceAt). While the step
// runs the form holds the user's actions on its controls, but for those that
// act during a step, and acts on them in order when it ends.
class TFormMain : public TForm {
public:
    static constexpr int kPanelWidth = 185;
    static constexpr TSize kDesignClientSize{kPictureDesignSize.Width + kPanelWidth,
                                             kPictureDesignSize.Height};

    explicit TFormMain(TClock& Clock);
    ~TFormMain() override;

    // The controls, created with the form and owned by it.
    TPanel* PanelMain;
    TQuorImage* QuorImage;
    TPanel* PanelClose;
    TButton* ButtonClose;
    TButton* ButtonPhase1;
    TButton* ButtonPhase2;
    TButton* ButtonPhase3;
    TButton* ButtonPhase4;
    TRadioGroup* RadioGroupSinCos;
    // Shows the teaching layer over the picture; it acts at once, also while
    // a step runs.
    TCheckBox* CheckBoxLabels;
    // "大きく", beside the labels box: the labels and the step caption at
    // twice their size, for the back of the room. It can be checked while
    // the labels are shown, and acts at once, also while a step runs.
    TCheckBox* CheckBoxLargeLabels;
    // The class's pace, below the labels box: pause and resume, the speed
    // (1 x, 1/2 x, 1/4 x) and "もう一度", which runs the step that ran last
    // again from the picture it started from. They act at once, also while
    // a step runs; the keys P and R press the pause and replay buttons.
    TButton* ButtonPause;
    TRadioGroup* RadioGroupSpeed;
    TButton* ButtonReplay;
    // θ by hand, below the pace controls: −720 to 720 degrees, the value beside
    // it. It acts once step 1 has run (after a choice of curve, again once
    // step 1 has run) whenever no step runs (held like the step buttons while
    // one does); P can also be dragged on the picture. Until it is touched
    // nothing is shown; a step, "もう一度" or the curve's choice takes the
    // highlight away, and Esc hides it.
    TTrackBar* TrackBarTheta;
    // Below θ, after it in the tab order: the unit angles are read in (度 or
    // ラジアン: the labels' θ ticks and names, θ's readout and the slider's
    // value), acting at once, also while a step runs; and "特別な角", which
    // makes a drag of P stop at every multiple of 30° and 45° of any turn.
    TRadioGroup* RadioGroupAngleUnit;
    TCheckBox* CheckBoxSpecialAngles;
    // Beside the lesson, below the choice of curve: "もう一方も" draws the
    // other curve over the picture once step 4 has run; "sin θ = k" (or
    // "cos θ = k") draws the level line k, set on the bar below it (-1 to 1,
    // in thousandths; the thousandth nearest an exact value is that value)
    // or dragged on the picture, with the angles where the curve takes it.
    // They act whenever no step runs (held like the step buttons while one
    // does); the choice of curve clears them.
    TCheckBox* CheckBoxBoth;
    TCheckBox* CheckBoxLevel;
    TTrackBar* TrackBarLevel;
    // "音", left of the pause button: the curve heard while a step draws and
    // while θ is set by hand (the program plays it; see OnSound). Off by
    // default; it acts at once, also while a step runs.
    TCheckBox* CheckBoxSound;
    // "?", right of the pause button: the list of the keys the window takes
    // (F1 too, in the window), with the choice of the single-letter keys.
    TButton* ButtonKeys;

    void FormCreate();
    void RadioGroupSinCosClick();
    // Starts the step of the pressed button; when it ends, hands on to the
    // next.
    void ButtonPhase1Click(TButton* Sender);
    void ButtonCloseClick();
    void CheckBoxLabelsClick();
    // Checks or clears the labels box and acts on it, as a click would.
    void ShowLabels(bool On);
    void CheckBoxLargeLabelsClick();
    // Checks or clears "大きく" and acts on it, as a click would; checking
    // it shows the labels too.
    void ShowLargeLabels(bool On);
    // Told the large labels' choice whenever it changes; the labels' size is
    // the overlay's own business, the form only keeps the box.
    std::function<void(bool Large)> OnLargeLabels;
    void CheckBoxSoundClick();
    // Checks or clears "音" and acts on it, as a click would.
    void ShowSound(bool On);
    // Told the sound's choice whenever it changes: the program starts or
    // stops its sound (TLessonWindow hears the lesson for it).
    std::function<void(bool On)> OnSound;
    void ButtonKeysClick();
    // Asked to show the list of keys ("?", F1): the program shows it with
    // KeyList, in a dialog of its own.
    std::function<void()> OnKeysHelp;
    // The single-letter keys P and R, which press the pause and replay
    // buttons while the lesson has the focus: on by default, and they can
    // be turned off (in the list of keys).
    void SetSingleKeys(bool On);
    bool SingleKeys() const { return FSingleKeys; }
    // Every key the lesson takes, as (keys, what they do) in the language
    // shown: the window's (F1, F11) or the page's ("?").
    struct TKeyHelp {
        std::string Keys;
        std::string Action;
    };
    static std::vector<TKeyHelp> KeyList(bool InPage);
    static std::string KeysHelpTitle();
    static std::string SingleKeysCaption();
    void ButtonPauseClick();
    void RadioGroupSpeedClick();
    // Runs the last step again; pressed during a step, that step runs out
    // unseen and then runs again from its start.
    void ButtonReplayClick();
    void TrackBarThetaChange();
    // Where a key moves θ from Degrees: ← / → to the lesson's previous or
    // next point (4°), with Shift by 1°, Page Up / Page Down to the previous
    // or next multiple of 30° or 45°, Home / End to 0° and 360°.
    // θ by hand goes two turns each way, −720° to 720°: the keys go on past
    // 0° and 360°; Page Up / Page Down stop at the special angles of every
    // turn.
    static constexpr int kThetaLimitDegrees = 720;
    static std::optional<int> ThetaAfterKey(TTrackKey Key, bool Shift, int Degrees);
    // Where the pointer takes θ, which stood at FromDegrees, when it asks
    // for the place at angle Picked (radians, 0 to 2π): the angle of that
    // place nearest θ, so that the turns are counted and θ never jumps from
    // 359° to 0°; but pressed while θ stands within the first turn, 0° to
    // 360°, the place itself, as in that turn. On a multiple of 30° or 45°
    // with Snap; within two turns each way.
    static int DraggedDegrees(int FromDegrees, double Picked, bool Snap, bool Dragging);
    void RadioGroupAngleUnitClick();
    // Chooses degrees or radians as the radio group does.
    void SetAngleInRadians(bool InRadians);
    bool AngleInRadians() const { return RadioGroupAngleUnit->ItemIndex() == 1; }
    // Told the unit whenever it changes, as the large labels' choice is.
    std::function<void(bool InRadians)> OnAngleUnit;
    void CheckBoxBothClick();
    void CheckBoxLevelClick();
    void TrackBarLevelChange();
    // The level bar's positions: thousandths of the level.
    static constexpr int kLevelSteps = 1000;
    // The level at a position of the bar: the exact value whose nearest
    // thousandth it is, or the thousandths themselves.
    static double LevelAtPosition(int Position);
    // Where a key moves the level bar from Position: ← / → by a hundredth
    // (a thousandth with Shift), Page Up / Page Down to the next or previous
    // exact value (-1, -√3/2, -√2/2, -1/2, 0, 1/2, √2/2, √3/2, 1), Home /
    // End to -1 and 1.
    static std::optional<int> LevelAfterKey(TTrackKey Key, bool Shift, int Position);
    // What is shown beside the lesson as the controls stand.
    TCompareChoice CompareChosen() const;
    // Hides the highlight (Esc), keeping the control where it is.
    void EscapePressed() override;
    // Hides the highlight as Esc does; whether one was shown. In full screen
    // Esc hides it first and leaves full screen only when none is shown.
    bool HideHighlight();
    // Stops or restarts the lesson's clock, as the pause button does: a
    // step keeps the frame it shows until resumed, then goes on with the
    // rest of that frame's time.
    void SetPaused(bool Paused);
    bool Paused() const { return FLesson->Pace().Paused(); }
    // One of kSlowdowns: how many times longer than the lesson's own every
    // frame lasts; chooses the speed as the radio group does.
    void SetSlowdown(int Factor);
    int Slowdown() const { return FLesson->Pace().Slowdown(); }
    // The step that "もう一度" runs again, 0 while there is none.
    int ReplayStep() const { return FLesson->ReplayStep(); }

    // The lesson the window shows.
    TLesson& Lesson() const { return *FLesson; }
    // What the labels box shows over the picture while it is checked; none
    // by default (the box then shows nothing). It must live while the form
    // does, or until it is replaced.
    void SetLabelsOverlay(TLessonOverlay* Overlay);

    std::uint8_t Sin() const { return FLesson->Curve().Sin; }
    std::uint8_t Cos() const { return FLesson->Curve().Cos; }
    bool StepRunning() const { return Busy(); }

    // The program's loop: told when a step starts, it then calls Advance
    // at AdvanceAt (on the clock the form was given) until the step has
    // ended. Unset, a step runs to its end before its button's click
    // returns, waiting on that clock between its frames: a loop over
    // virtual time.
    std::function<void()> OnStepStarted;
    // Draws the frames due; once the last is drawn, the step ends: the
    // buttons are set for what comes next and the input held meanwhile is
    // acted on.
    void Advance();
    // While a step runs: when Advance is next to be called.
    double AdvanceAt() const { return FLesson->AdvanceAt(); }
    // Advance, then when to call it next: none once no step runs.
    std::optional<double> AdvanceAndNext()
    {
        Advance();
        return StepRunning() ? std::optional<double>(AdvanceAt()) : std::nullopt;
    }
    // The input held while a step runs, not yet acted on.
    std::size_t HeldInput() const { return FHeld.Size(); }

    // The picture's name, and what it shows once step Step has run (0: before
    // step 1), in the chosen language: for assistive technology.
    static std::string PictureName();
    std::string StepDescription(int Step) const;
    static std::string StepDescription(int Step, bool Cosine);
    // What the picture shows once step Step has run, and what is highlighted
    // on it: θ set by hand (radians) and its value, as the θ control says
    // them, and what is shown beside the lesson (the other curve, the level
    // line and its solutions). The window and the page describe the picture
    // with it.
    static std::string PictureDescription(int Step, std::optional<double> Theta, bool Cosine,
                                          bool InRadians = false, TCompareChoice Compare = {});

    bool HoldInput(TControl& To, std::function<void()>& Action) override;

protected:
    // A close asked for during a pause ends the step at once.
    void CloseDeferred() override;
    void BusyEnded() override;

private:
    // The four step buttons in their order.
    static const std::array<TButton * TFormMain::*, 4> kStepButtons;

    void CreateControls();
    void ApplyLayout();
    // Starts step Step (again, from its start, when Replay); the buttons
    // are set for what comes next when it ends.
    void RunStep(int Step, bool Replay);
    // The step has ended (after Advance, or after it ran out unseen).
    void StepEnded();
    void EndIfOver();
    // P dragged on the picture.
    void PictureDragged(TImage::TPointer Kind, TPoint At);
    // Shows θ at Degrees on the picture, and says it beside the control.
    void ShowTheta(int Degrees);
    void SayTheta(int Degrees);
    // The level bar's value and what it says to assistive technology.
    void SayLevel();
    // Brings the lesson to what the controls beside it choose, and sets
    // which of them act at the stage reached.
    void ApplyCompare();
    // Shows a change of the labels at once while a step runs or is paused.
    void ShowLabelsNow();
    // Tells assistive technology what the picture shows now.
    void DescribePicture();

    std::unique_ptr<TLesson> FLesson;
    TLessonOverlay* FLabels = nullptr;
    // The step whose picture the drawing control shows (0: none yet).
    int FDescribedStep = 0;
    bool FDescribedCosine = false;
    THeldActions FHeld;
    // The step that runs, 0 while none does, and whether it is a replay.
    int FStepTag = 0;
    bool FStepReplay = false;
    // P is being dragged on the picture.
    bool FDragging = false;
    // The level line, while it is dragged on the picture.
    std::optional<TLevelGrip> FLevelGrip;
    bool FSingleKeys = true;
};
