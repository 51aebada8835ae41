#include "FormMain.h"

#include <algorithm>
#include <utility>

#include "TeachingLayer.h"
#include "Texts.h"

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
// The pace controls stand under the labels box, one pitch of the step
// buttons below it, in the tab order after it: the pause button, the speed
// (one row of three across the panel) and the replay button.
constexpr int kPauseTabOrder = kCheckBoxTabOrder + 1;
constexpr int kSpeedTabOrder = kCheckBoxTabOrder + 2;
constexpr int kReplayTabOrder = kCheckBoxTabOrder + 3;
constexpr int kSpeedGroupHeight = 46;
constexpr int kPaceGap = 10;
// The speeds offered, as how many times longer every frame lasts.
constexpr std::array<int, 3> kSlowdowns{1, 2, 4};
constexpr char kPauseKey = 'P';
constexpr char kReplayKey = 'R';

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
    SetCaption(std::string(Tr("　トルミカ")));
    SetPosition(poScreenCenter);

    QuorImage = new TQuorImage(this);
    QuorImage->SetAccessibleName(PictureName());
    QuorImage->SetDescription(StepDescription(0));
    PanelMain = new TPanel(this);
    PanelClose = new TPanel(PanelMain, bvNone);
    ButtonClose = new TButton(PanelClose);
    ButtonClose->SetCaption(std::string(Tr("終了")));
    ButtonClose->SetTabStop(false);
    for (int Step = 1; Step <= 4; ++Step) {
        const TStepEntry& Entry = kSteps[static_cast<std::size_t>(Step - 1)];
        TButton* Button = this->*Entry.Button = new TButton(PanelMain);
        Button->SetTag(Step);
        Button->SetCaption(std::string(Tr(Entry.Caption)));
        Button->SetHint(std::string(Tr(Entry.SineHint)));
        Button->SetEnabled(Step == 1);
        Button->SetTabOrder(Step);
        Button->SetBounds(0, 0, kButtonSize.Width, kButtonSize.Height);
        Button->OnClick = [this, Button] { ButtonPhase1Click(Button); };
    }
    RadioGroupSinCos = new TRadioGroup(PanelMain);
    RadioGroupSinCos->SetCaption(std::string(Tr("　 sin か cos か")));
    RadioGroupSinCos->SetItems({std::string(Tr("ｓｉｎθ")), std::string(Tr("ｃｏｓθ"))}, 2);
    RadioGroupSinCos->SetItemIndex(0);
    RadioGroupSinCos->SetTabOrder(5);
    CheckBoxLabels = new TCheckBox(PanelMain);
    CheckBoxLabels->SetCaption(std::string(Tr("ラベル")));
    CheckBoxLabels->SetTabOrder(kCheckBoxTabOrder);
    CheckBoxLabels->SetBounds(0, 0, kCheckBoxSize.Width, kCheckBoxSize.Height);
    CheckBoxLabels->SetActsDuringStep(true);
    ButtonPause = new TButton(PanelMain);
    ButtonPause->SetCaption(std::string(Tr("一時停止")));
    ButtonPause->SetTabOrder(kPauseTabOrder);
    ButtonPause->SetBounds(0, 0, kButtonSize.Width, kButtonSize.Height);
    ButtonPause->SetActsDuringStep(true);
    ButtonPause->SetShortcutKey(kPauseKey);
    RadioGroupSpeed = new TRadioGroup(PanelMain);
    RadioGroupSpeed->SetCaption(std::string(Tr("速さ")));
    RadioGroupSpeed->SetItems({std::string(Tr("1 x")), std::string(Tr("1/2 x")), std::string(Tr("1/4 x"))},
                              static_cast<int>(kSlowdowns.size()));
    RadioGroupSpeed->SetItemIndex(0);
    RadioGroupSpeed->SetTabOrder(kSpeedTabOrder);
    RadioGroupSpeed->SetActsDuringStep(true);
    ButtonReplay = new TButton(PanelMain);
    ButtonReplay->SetCaption(std::string(Tr("もう一度")));
    ButtonReplay->SetTabOrder(kReplayTabOrder);
    ButtonReplay->SetBounds(0, 0, kButtonSize.Width, kButtonSize.Height);
    ButtonReplay->SetEnabled(false);
    ButtonReplay->SetActsDuringStep(true);
    ButtonReplay->SetShortcutKey(kReplayKey);

    ButtonClose->OnClick = [this] { ButtonCloseClick(); };
    RadioGroupSinCos->OnClick = [this] { RadioGroupSinCosClick(); };
    CheckBoxLabels->OnClick = [this] { CheckBoxLabelsClick(); };
    ButtonPause->OnClick = [this] { ButtonPauseClick(); };
    RadioGroupSpeed->OnClick = [this] { RadioGroupSpeedClick(); };
    ButtonReplay->OnClick = [this] { ButtonReplayClick(); };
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
    Top += kStepButtonPitch;
    ButtonPause->SetBounds(kStepButtonLeft, Top, ButtonPause->Width(), ButtonPause->Height());
    Top += ButtonPause->Height() + kPaceGap;
    RadioGroupSpeed->SetBounds(Border, Top, Inner, kSpeedGroupHeight);
    Top += kSpeedGroupHeight + kPaceGap;
    ButtonReplay->SetBounds(kStepButtonLeft, Top, ButtonReplay->Width(), ButtonReplay->Height());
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
    // The lesson starts afresh with the other curve: no step to run again.
    FStepStart = {};
    ButtonReplay->SetEnabled(false);
    for (const TStepEntry& Entry : kSteps) {
        TButton* Button = this->*Entry.Button;
        Button->SetEnabled(Button == ButtonPhase1);
        Button->SetHint(std::string(Tr(FCos ? Entry.CosineHint : Entry.SineHint)));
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
    RunStep(Tag, false);
}

void TFormMain::RunStep(int Tag, bool Replay)
{
    const TStepEntry& Entry = kSteps[static_cast<std::size_t>(Tag - 1)];

    // While the step runs the window holds the user's input (it may still
    // be resized: the form keeps its design size, and the picture its
    // origin); a close asked for meanwhile comes once the buttons below
    // are set.
    const TFormBusy Running(*this);
    if (Replay) {
        RestoreStepStart();
    } else {
        // Kept for "もう一度": the picture as this step finds it.
        FStepStart.Step = Tag;
        FStepStart.Moment = FLastMoment;
        // Into the copy kept before, when there is one of the size: one
        // picture's memory more than the lesson's, never two.
        const TBitmap* Picture = QuorImage->Picture();
        if (!Picture)
            FStepStart.Picture = TBitmap();
        else if (FStepStart.Picture.Size() == Picture->Size() && !FStepStart.Picture.IsNull())
            std::copy_n(Picture->Bits(), Picture->StridePixels() * Picture->Height(), FStepStart.Picture.Bits());
        else
            FStepStart.Picture = *Picture;
        ButtonReplay->SetEnabled(true);
    }
    for (;;) {
        FFrame = 0;
        FGridEnd = 0;
        FLastMoment = {.Step = Tag};
        if (FListener)
            FListener->StepStarted(Tag);
        (this->*Entry.Run)();
        // "もう一度" during the step hurried it to its end unseen; it runs
        // again from its start, unless the window is closing.
        if (!std::exchange(FReplayAsked, false) || ClosePending())
            break;
        FClock.Unhurry();
        RestoreStepStart();
    }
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
    QuorImage->SetDescription(StepDescription(Tag));
    // A replay leaves the step buttons as they were.
    if (Replay)
        return;
    (this->*Entry.Button)->SetEnabled(false);
    (this->*kSteps[static_cast<std::size_t>(Tag % 4)].Button)->SetEnabled(true);
}

void TFormMain::ButtonCloseClick() { Close(); }

void TFormMain::ButtonPauseClick() { SetPaused(!FClock.Paused()); }

void TFormMain::SetPaused(bool Paused)
{
    FClock.SetPaused(Paused);
    ButtonPause->SetCaption(std::string(Paused ? Tr("再開") : Tr("一時停止")));
    // During a pause "終了" is not held: closing ends the paused step at once.
    ButtonClose->SetActsDuringStep(Paused);
    if (Paused && ClosePending())
        FClock.Hurry();
}

void TFormMain::RadioGroupSpeedClick()
{
    const int Index = RadioGroupSpeed->ItemIndex();
    if (Index >= 0)
        FClock.SetSlowdown(kSlowdowns[static_cast<std::size_t>(Index)]);
}

void TFormMain::SetSlowdown(int Factor)
{
    const auto* Found = std::find(kSlowdowns.begin(), kSlowdowns.end(), Factor);
    const int Index = Found == kSlowdowns.end() ? 0 : static_cast<int>(Found - kSlowdowns.begin());
    RadioGroupSpeed->SetItemIndex(Index);
    RadioGroupSpeedClick();
}

void TFormMain::ButtonReplayClick()
{
    if (FStepStart.Step == 0)
        return;
    if (Busy()) {
        // The running step finishes unseen, in no time; RunStep then starts
        // it again from the picture it started from.
        FReplayAsked = true;
        FClock.Hurry();
        return;
    }
    RunStep(FStepStart.Step, true);
}

void TFormMain::CloseDeferred()
{
    if (FClock.Paused())
        FClock.Hurry();
}

void TFormMain::RestoreStepStart()
{
    if (QuorImage->HasPicture())
        QuorImage->Canvas().CopyFrom(FStepStart.Picture);
    FLastMoment = FStepStart.Moment;
}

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
        auto Made = std::make_unique<TTeachingLayer>(QuorImage->Picture()->Size(),
                                                     std::array<TProjection, 2>{ProjectionOf(0), ProjectionOf(1)},
                                                     kLabelsZoom, FCos != 0, kLabelsInRadians, LabelTexts());
        QuorImage->SetOverlay(&Made->Layer());
        FLabels = std::move(Made);
        FLabelsCos = FCos;
    }
    const std::vector<TRect> Changed = FLabels->Show(Moment, *QuorImage->Picture());
    if (!Changed.empty() || !QuorImage->OverlayOpaqueAreas())
        QuorImage->SetOverlayOpaqueAreas(FLabels->Marks());
    QuorImage->OverlayChanged(Changed);
}

TTeachingLayer::TTexts TFormMain::LabelTexts() const
{
    TTeachingLayer::TTexts Texts;
    for (std::size_t I = 0; I < kSteps.size(); ++I) {
        const TButton* Button = this->*kSteps[I].Button;
        Texts.Captions[I] = Button->Caption();
        Texts.Hints[I] = Button->Hint();
    }
    Texts.HeadingFormat = Tr("{1}　{2}");
    Texts.Origin = Tr("Ｏ");
    Texts.Point = Tr("Ｐ");
    Texts.Foot = Tr("Ｈ");
    return Texts;
}
