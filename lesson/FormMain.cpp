#include "FormMain.h"

#include <algorithm>
#include <utility>

#include "TeachingLayer.h"

namespace {

constexpr int kRadioGroupHeight = 62;
constexpr int kClosePanelHeight = 41;
constexpr TRect kCloseButtonRect = TRect::FromSize(51, 9, 75, 25);
constexpr int kStepButtonLeft = 60;
constexpr int kStepButtonTop = 150;
constexpr int kStepButtonPitch = 52;
constexpr TSize kButtonSize{75, 25};
// The labels box stands one pitch below the last step button, as wide.
constexpr TSize kCheckBoxSize{75, 17};
constexpr int kCheckBoxTabOrder = 6;
// The teaching layer in the window: at the picture's own size, angles in degrees.
constexpr int kLabelsZoom = 1;
constexpr bool kLabelsInRadians = false;

} // namespace

struct TFormMain::TStepEntry {
    TButton* TFormMain::*Button;
    const char* Caption;
    // The hint with the sine chosen, and with the cosine.
    const char* SineHint;
    const char* CosineHint;
    void (TFormMain::*Run)();
};

// With the cosine, PH is dropped to the y axis.
const std::array<TFormMain::TStepEntry, 4> TFormMain::kSteps{{
    {&TFormMain::ButtonPhase1, "ステップ１", "単位円を描く", "単位円を描く", &TFormMain::Step1DrawCircle},
    {&TFormMain::ButtonPhase2, "ステップ２", "円周上の点Ｐからｘ軸に垂線ＰＨを下ろす",
     "円周上の点Ｐからｙ軸に垂線ＰＨを下ろす", &TFormMain::Step2DropPerpendicular},
    {&TFormMain::ButtonPhase3, "ステップ３", "ＰＨ を Ｐ の上に立てる", "ＰＨ を Ｐ の上に立てる",
     &TFormMain::Step3RaisePerpendicular},
    {&TFormMain::ButtonPhase4, "ステップ４", "円柱の側面を剥がす", "円柱の側面を剥がす", &TFormMain::Step4PeelSide},
}};

TFormMain::TFormMain(TClock& Clock) : FClock(Clock)
{
    CreateControls();
    FormCreate();
}

TFormMain::~TFormMain()
{
    // The picture lets go of the layer before the layer goes.
    if (FLabels)
        QuorImage->SetOverlay(nullptr);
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
    for (int Step = 1; Step <= 4; ++Step) {
        const TStepEntry& Entry = kSteps[static_cast<std::size_t>(Step - 1)];
        TButton* Button = this->*Entry.Button = new TButton(PanelMain);
        Button->SetTag(Step);
        Button->SetCaption(Entry.Caption);
        Button->SetHint(Entry.SineHint);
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
    CheckBoxLabels = new TCheckBox(PanelMain);
    CheckBoxLabels->SetCaption("ラベル");
    CheckBoxLabels->SetTabOrder(kCheckBoxTabOrder);
    CheckBoxLabels->SetBounds(0, 0, kCheckBoxSize.Width, kCheckBoxSize.Height);
    CheckBoxLabels->SetActsDuringStep(true);

    ButtonClose->OnClick = [this] { ButtonCloseClick(); };
    RadioGroupSinCos->OnClick = [this] { RadioGroupSinCosClick(); };
    CheckBoxLabels->OnClick = [this] { CheckBoxLabelsClick(); };
    OnResize = [this] { ApplyLayout(); };

    SetClientSize(kDesignClientSize.Width, kDesignClientSize.Height);
    ApplyLayout();
}

// The panel keeps its width along the right edge; the drawing control takes
// the rest. Inside the panel the choice sits at the top, the Close panel at
// the bottom, the step buttons and below them the labels box at fixed
// distances from the top.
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
    for (const TStepEntry& Entry : kSteps) {
        TButton* Button = this->*Entry.Button;
        Button->SetBounds(kStepButtonLeft, Top, Button->Width(), Button->Height());
        Top += kStepButtonPitch;
    }
    CheckBoxLabels->SetBounds(kStepButtonLeft, Top, CheckBoxLabels->Width(), CheckBoxLabels->Height());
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
    for (const TStepEntry& Entry : kSteps) {
        TButton* Button = this->*Entry.Button;
        Button->SetEnabled(Button == ButtonPhase1);
        Button->SetHint(FCos ? Entry.CosineHint : Entry.SineHint);
    }
}

void TFormMain::ButtonPhase1Click(TButton* Sender)
{
    const int Tag = Sender->Tag();
    if (Tag < 1 || Tag > 4)
        return;
    // Input is held while a step runs, but a press can still arrive by other
    // roads (an accessibility action, say): no step starts inside another.
    if (Busy())
        return;
    const TStepEntry& Entry = kSteps[static_cast<std::size_t>(Tag - 1)];

    // While the step runs the window keeps its size, so that the pixel
    // origin stays where the segments waiting to be removed were drawn, and
    // holds the user's input; a close asked for meanwhile comes once the
    // buttons below are set.
    const TFormBusy Running(*this);
    FFrame = 0;
    FLastMoment = {.Step = Tag};
    if (FListener)
        FListener->StepStarted(Tag);
    (this->*Entry.Run)();
    // The step's last drawing reaches the screen with the window's next
    // paint, after this handler: its last picture, with P (step 2) come
    // round to where it started.
    TLessonMoment Last = std::move(FLastMoment);
    if (Tag == 2) {
        Last.Point = kPointCount;
        Last.Theta = LessonAngle(kPointCount);
    }
    Last.Frame = ++FFrame;
    Last.Finished = true;
    Last.Changed = QuorImage->PendingChanges();
    ShowLabelsAt(Last);
    if (FListener)
        FListener->MomentShown(Last);
    FLastMoment = std::move(Last);
    (this->*Entry.Button)->SetEnabled(false);
    (this->*kSteps[static_cast<std::size_t>(Tag % 4)].Button)->SetEnabled(true);
}

void TFormMain::ButtonCloseClick() { Close(); }

void TFormMain::CheckBoxLabelsClick()
{
    if (CheckBoxLabels->Checked()) {
        ShowLabelsAt(FLastMoment);
        return;
    }
    QuorImage->SetOverlay(nullptr);
    FLabels.reset();
}

void TFormMain::ShowLabels(bool On)
{
    CheckBoxLabels->SetChecked(On);
    CheckBoxLabelsClick();
}

void TFormMain::ShowLabelsAt(const TLessonMoment& Moment)
{
    if (!CheckBoxLabels->Checked() || Moment.Step == 0 || !QuorImage->HasPicture())
        return;
    if (!FLabels || FLabelsCos != FCos) {
        // Made for the choice: the perpendicular's foot and the hint depend on it.
        TTeachingLayer::TTexts Texts;
        for (std::size_t I = 0; I < kSteps.size(); ++I) {
            const TButton* Button = this->*kSteps[I].Button;
            Texts.Captions[I] = Button->Caption();
            Texts.Hints[I] = Button->Hint();
        }
        auto Made = std::make_unique<TTeachingLayer>(QuorImage->Picture()->Size(),
                                                     std::array<TProjection, 2>{ProjectionOf(0), ProjectionOf(1)},
                                                     kLabelsZoom, FCos != 0, kLabelsInRadians, std::move(Texts));
        QuorImage->SetOverlay(&Made->Layer());
        FLabels = std::move(Made);
        FLabelsCos = FCos;
    }
    QuorImage->OverlayChanged(FLabels->Show(Moment, *QuorImage->Picture()));
}
