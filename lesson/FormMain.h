#pragma once

#include <cstdint>

#include <QWidget>

#include "Clock.h"
#include "Controls.h"
#include "QuorImage.h"
#include "Views.h"

// The lesson window: the drawing control on the left, the sine/cosine choice,
// the four step buttons and the Close button on the right.
class TFormMain : public QWidget {
public:
    static constexpr int kPanelWidth = 185;
    static constexpr QSize kDesignClientSize{1013, 657};

    explicit TFormMain(TClock& Clock, QWidget* Parent = nullptr);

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

    std::uint8_t Sin() const { return FSin; }
    std::uint8_t Cos() const { return FCos; }
    bool StepRunning() const { return FStepRunning; }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateControls();
    void ApplyLayout();
    void ShowInView(const TViewSetup& View);
    void DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
    void Step1DrawCircle();
    void Step2DropPerpendicular();
    void Step3RaisePerpendicular();
    void Step4PeelSide();

    TClock& FClock;
    std::uint8_t FSin = 0;
    std::uint8_t FCos = 0;
    bool FStepRunning = false;
    bool FCloseRequested = false;
};
