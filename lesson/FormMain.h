#pragma once

#include <cstdint>

#include "Clock.h"
#include "Controls.h"
#include "LessonMoment.h"
#include "QuorImage.h"
#include "Views.h"

// The lesson window: the drawing control on the left, the sine/cosine choice,
// the four step buttons and the Close button on the right.
class TFormMain : public TForm {
public:
    static constexpr int kPanelWidth = 185;
    static constexpr TSize kDesignClientSize{1013, 657};

    explicit TFormMain(TClock& Clock);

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

    void FormCreate();
    void RadioGroupSinCosClick();
    // Runs the step of the pressed button to its end, then hands on to the next.
    void ButtonPhase1Click(TButton* Sender);
    void ButtonCloseClick();

    // Who hears where the lesson stands; none by default.
    void SetListener(TLessonListener* Listener) { FListener = Listener; }
    // The projection of View (0 below, 1 above, as in ViewTable) onto the
    // picture about its pixel origin.
    TProjection ProjectionOf(int View) const;

    std::uint8_t Sin() const { return FSin; }
    std::uint8_t Cos() const { return FCos; }
    bool StepRunning() const { return Busy(); }

private:
    void CreateControls();
    void ApplyLayout();
    void ShowInView(const TViewSetup& View);
    void DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
    // Repaints the picture and tells the listener what it shows.
    void ShowFrame(TLessonMoment&& Moment);
    void Step1DrawCircle();
    void Step2DropPerpendicular();
    void Step3RaisePerpendicular();
    void Step4PeelSide();

    TClock& FClock;
    TLessonListener* FListener = nullptr;
    // The pictures shown so far by the running step.
    int FFrame = 0;
    TLessonMoment FLastMoment;
    std::uint8_t FSin = 0;
    std::uint8_t FCos = 0;
};
