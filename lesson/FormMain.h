#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Clock.h"
#include "Controls.h"
#include "LessonMoment.h"
#include "QuorImage.h"
#include "Views.h"

class TTeachingLayer;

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

    void FormCreate();
    void RadioGroupSinCosClick();
    // Runs the step of the pressed button to its end, then hands on to the next.
    void ButtonPhase1Click(TButton* Sender);
    void ButtonCloseClick();
    void CheckBoxLabelsClick();
    // Checks or clears the labels box and acts on it, as a click would.
    void ShowLabels(bool On);

    // Who hears where the lesson stands; none by default.
    void SetListener(TLessonListener* Listener) { FListener = Listener; }
    // The projection of View (0 below, 1 above, as in ViewTable) onto the
    // picture about its pixel origin.
    TProjection ProjectionOf(int View) const;

    std::uint8_t Sin() const { return FSin; }
    std::uint8_t Cos() const { return FCos; }
    bool StepRunning() const { return Busy(); }

private:
    struct TStepEntry;
    // The four step buttons in their order, and what each does.
    static const std::array<TStepEntry, 4> kSteps;

    void CreateControls();
    void ApplyLayout();
    void ShowInView(const TViewSetup& View);
    void DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
    // Repaints the picture, with the labels of the moment when they are on,
    // and tells the listener what it shows.
    void ShowFrame(TLessonMoment&& Moment);
    // Brings the labels to Moment, when they are on and there is a picture;
    // what they change is painted with the picture's next paint.
    void ShowLabelsAt(const TLessonMoment& Moment);
    void Step1DrawCircle();
    void Step2DropPerpendicular();
    void Step3RaisePerpendicular();
    void Step4PeelSide();

    TClock& FClock;
    TLessonListener* FListener = nullptr;
    // The pictures shown so far by the running step, and the last of them
    // (or the picture the last step left).
    int FFrame = 0;
    TLessonMoment FLastMoment;
    // The teaching layer while the labels are on and a picture exists, made
    // for the choice it was made with.
    std::unique_ptr<TTeachingLayer> FLabels;
    std::uint8_t FLabelsCos = 0;
    std::uint8_t FSin = 0;
    std::uint8_t FCos = 0;
};
