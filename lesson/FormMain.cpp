#include "FormMain.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kRadioGroupHeight = 62;
constexpr int kClosePanelHeight = 41;
constexpr TRect kCloseButtonRect = TRect::FromSize(51, 9, 75, 25);
constexpr int kStepButtonLeft = 60;
constexpr int kStepButtonTop = 150;
constexpr int kStepButtonPitch = 52;
constexpr TSize kButtonSize{75, 25};

} // namespace

TFormMain::TFormMain(TClock& Clock) : FClock(Clock)
{
    CreateControls();
    FormCreate();
}

void TFormMain::CreateControls()
{
    SetCaption("　トルミカ");
    SetPosition(poScreenCenter);

    QuorImage = new TQuorImage(this);
    PanelMain = new TPanel(this);
    PanelClose = new TPanel(PanelMain, bvNone);
    ButtonClose = new TButton(PanelClose);
    ButtonClose->SetCaption("終了");
    ButtonClose->SetTabStop(false);
    const char* const Captions[] = {"ステップ１", "ステップ２", "ステップ３", "ステップ４"};
    const char* const Hints[] = {"単位円を描く", "円周上の点Ｐからｘ軸に垂線ＰＨを下ろす",
                                 "ＰＨ を Ｐ の上に立てる", "円柱の側面を剥がす"};
    TButton** const StepButtons[] = {&ButtonPhase1, &ButtonPhase2, &ButtonPhase3, &ButtonPhase4};
    for (int Step = 1; Step <= 4; ++Step) {
        TButton* Button = *StepButtons[Step - 1] = new TButton(PanelMain);
        Button->SetTag(Step);
        Button->SetCaption(Captions[Step - 1]);
        Button->SetHint(Hints[Step - 1]);
        Button->SetEnabled(Step == 1);
        Button->SetTabOrder(Step);
        Button->SetBounds(0, 0, kButtonSize.Width, kButtonSize.Height);
        Button->OnClick = [this, Button] { ButtonPhase1Click(Button); };
    }
    RadioGroupSinCos = new TRadioGroup(PanelMain);
    RadioGroupSinCos->SetCaption("　 sin か cos か");
    RadioGroupSinCos->SetItems({"ｓｉｎθ", "ｃｏｓθ"}, 2);
    RadioGroupSinCos->SetItemIndex(0);
    RadioGroupSinCos->SetTabOrder(5);

    ButtonClose->OnClick = [this] { ButtonCloseClick(); };
    RadioGroupSinCos->OnClick = [this] { RadioGroupSinCosClick(); };
    OnResize = [this] { ApplyLayout(); };

    SetClientSize(kDesignClientSize.Width, kDesignClientSize.Height);
    ApplyLayout();
}

// The panel keeps its width along the right edge; the drawing control takes
// the rest. Inside the panel the choice sits at the top, the Close panel at
// the bottom and the step buttons at fixed distances from the top.
void TFormMain::ApplyLayout()
{
    const int W = Width();
    const int H = Height();
    QuorImage->SetBounds(0, 0, std::max(W - kPanelWidth, 0), H);
    PanelMain->SetBounds(W - kPanelWidth, 0, kPanelWidth, H);
    const int Border = PanelMain->BorderWidth();
    const int Inner = kPanelWidth - 2 * Border;
    RadioGroupSinCos->SetBounds(Border, Border, Inner, kRadioGroupHeight);
    PanelClose->SetBounds(Border, H - Border - kClosePanelHeight, Inner, kClosePanelHeight);
    ButtonClose->SetBounds(kCloseButtonRect.Left, kCloseButtonRect.Top, kCloseButtonRect.Width(),
                           kCloseButtonRect.Height());
    int Top = kStepButtonTop;
    for (TButton* Button : {ButtonPhase1, ButtonPhase2, ButtonPhase3, ButtonPhase4}) {
        Button->SetBounds(kStepButtonLeft, Top, Button->Width(), Button->Height());
        Top += kStepButtonPitch;
    }
}

void TFormMain::FormCreate()
{
    FSin = 1;
    FCos = 0;
}

void TFormMain::RadioGroupSinCosClick()
{
    if (Busy()) {
        // The choice cannot change under a running step (its segments would
        // no longer cancel): a selection arriving now, by a road other than
        // the held mouse and keyboard, is undone.
        RadioGroupSinCos->SetItemIndex(FCos);
        return;
    }
    const int Index = RadioGroupSinCos->ItemIndex();
    FCos = static_cast<std::uint8_t>(Index);
    FSin = static_cast<std::uint8_t>(1 - Index);
    ButtonPhase1->SetEnabled(true);
    ButtonPhase2->SetEnabled(false);
    ButtonPhase3->SetEnabled(false);
    ButtonPhase4->SetEnabled(false);
}

void TFormMain::ButtonPhase1Click(TButton* Sender)
{
    struct TStepEntry {
        void (TFormMain::*Step)();
        TButton* Pressed;
        TButton* Next;
    };
    const TStepEntry Steps[] = {
        {&TFormMain::Step1DrawCircle, ButtonPhase1, ButtonPhase2},
        {&TFormMain::Step2DropPerpendicular, ButtonPhase2, ButtonPhase3},
        {&TFormMain::Step3RaisePerpendicular, ButtonPhase3, ButtonPhase4},
        {&TFormMain::Step4PeelSide, ButtonPhase4, ButtonPhase1},
    };
    const int Tag = Sender->Tag();
    if (Tag < 1 || Tag > 4)
        return;
    // Input is held while a step runs, but a press can still arrive by other
    // roads (an accessibility action, say): no step starts inside another.
    if (Busy())
        return;
    const TStepEntry& Entry = Steps[Tag - 1];

    // While the step runs the window keeps its size, so that the pixel
    // origin stays where the segments waiting to be removed were drawn, and
    // holds the user's input; a close asked for meanwhile comes once the
    // buttons below are set.
    const TFormBusy Running(*this);
    FFrame = 0;
    FLastMoment = {.Step = Tag};
    if (FListener)
        FListener->StepStarted(Tag);
    (this->*Entry.Step)();
    if (FListener) {
        // The step's last drawing reaches the screen with the window's next
        // paint, after this handler: its last picture, with P (step 2)
        // come round to where it started.
        TLessonMoment Last = std::move(FLastMoment);
        if (Tag == 2) {
            Last.Point = kPointCount;
            Last.Theta = LessonAngle(kPointCount);
        }
        Last.Frame = ++FFrame;
        Last.Finished = true;
        Last.Changed = QuorImage->PendingChanges();
        FListener->MomentShown(Last);
    }
    Entry.Pressed->SetEnabled(false);
    Entry.Next->SetEnabled(true);
}

void TFormMain::ButtonCloseClick() { Close(); }
