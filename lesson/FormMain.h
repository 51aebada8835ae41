#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Clock.h"
#include "Controls.h"
#include "LessonMoment.h"
#include "PacedClock.h"
#include "QuorImage.h"
#include "TeachingLayer.h"
#include "Views.h"

// The lesson window: the drawing control on the left, the sine/cosine choice,
// the four step buttons, the labels box and the Close button on the right.
class TFormMain : public TForm {
public:
    static constexpr int kPanelWidth = 185;
    static constexpr TSize kDesignClientSize{1013, 657};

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
    // The class's pace, below the labels box: pause and resume, the speed
    // (1 x, 1/2 x, 1/4 x) and "もう一度", which runs the step that ran last
    // again from the picture it started from. They act at once, also while
    // a step runs; the keys P and R press the pause and replay buttons.
    TButton* ButtonPause;
    TRadioGroup* RadioGroupSpeed;
    TButton* ButtonReplay;

    void FormCreate();
    void RadioGroupSinCosClick();
    // Runs the step of the pressed button to its end, then hands on to the next.
    void ButtonPhase1Click(TButton* Sender);
    void ButtonCloseClick();
    void CheckBoxLabelsClick();
    // Checks or clears the labels box and acts on it, as a click would.
    void ShowLabels(bool On);
    void ButtonPauseClick();
    void RadioGroupSpeedClick();
    // Runs the last step again; pressed during a step, that step runs out
    // unseen and then runs again from its start.
    void ButtonReplayClick();
    // Stops or restarts the lesson's clock, as the pause button does: a
    // step keeps the frame it shows until resumed, then goes on with the
    // rest of that frame's time.
    void SetPaused(bool Paused);
    bool Paused() const { return FClock.Paused(); }
    // 1, 2 or 4: how many times longer than the lesson's own every frame
    // lasts; chooses the speed as the radio group does.
    void SetSlowdown(int Factor);
    int Slowdown() const { return FClock.Slowdown(); }
    // The step that "もう一度" runs again, 0 while there is none.
    int ReplayStep() const { return FStepStart.Step; }

    // Who hears where the lesson stands; none by default.
    void SetListener(TLessonListener* Listener) { FListener = Listener; }
    // The projection of View (0 below, 1 above, as in ViewTable) onto the
    // picture about its pixel origin.
    TProjection ProjectionOf(int View) const;

    std::uint8_t Sin() const { return FSin; }
    std::uint8_t Cos() const { return FCos; }
    bool StepRunning() const { return Busy(); }

    // The teaching layer's texts in the chosen language, as the step buttons
    // read now (their hints follow the choice).
    TTeachingLayer::TTexts LabelTexts() const;
    // The picture's name, and what it shows once step Step has run (0: before
    // step 1), in the chosen language: for assistive technology.
    static std::string PictureName();
    std::string StepDescription(int Step) const;

protected:
    // A close asked for during a pause ends the step at once.
    void CloseDeferred() override;

private:
    struct TStepEntry;
    // What a replay of the last step starts from: the picture and the
    // moment before that step drew anything.
    struct TStepStart {
        int Step = 0;
        TBitmap Picture;
        TLessonMoment Moment;
    };
    // The four step buttons in their order, and what each does.
    static const std::array<TStepEntry, 4> kSteps;

    void CreateControls();
    void ApplyLayout();
    void ShowInView(const TViewSetup& View);
    void DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
    // Repaints the picture, with the labels of the moment when they are on,
    // and tells the listener what it shows.
    void ShowFrame(TLessonMoment&& Moment);
    // When a frame of FrameDays that starts now is to end (see Steps.cpp).
    double FrameDeadline(double FrameDays);
    // Brings the labels to Moment, when they are on and there is a picture;
    // what they change is painted with the picture's next paint.
    void ShowLabelsAt(const TLessonMoment& Moment);
    // Runs step Step to its end (again, from its start, when Replay), and
    // runs it once more each time "もう一度" is pressed meanwhile.
    void RunStep(int Step, bool Replay);
    void RestoreStepStart();
    void Step1DrawCircle();
    void Step2DropPerpendicular();
    void Step3RaisePerpendicular();
    void Step4PeelSide();

    // The clock the steps wait on: the one the form was given, at the pace
    // chosen (at 1 x, never paused, that clock itself).
    TPacedClock FClock;
    TStepStart FStepStart;
    // "もう一度" was pressed while the step ran out unseen.
    bool FReplayAsked = false;
    TLessonListener* FListener = nullptr;
    // The pictures shown so far by the running step, and the last of them
    // (or the picture the last step left).
    int FFrame = 0;
    // Where the step's last frame was due to end on its grid, 0 before its
    // first frame.
    double FGridEnd = 0;
    TLessonMoment FLastMoment;
    // The teaching layer while the labels are on and a picture exists, made
    // for the choice it was made with.
    std::unique_ptr<TTeachingLayer> FLabels;
    std::uint8_t FLabelsCos = 0;
    std::uint8_t FSin = 0;
    std::uint8_t FCos = 0;
};
