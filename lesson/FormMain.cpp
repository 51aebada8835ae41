#include "FormMain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "AngleText.h"
#include "LessonTexts.h"
#include "PacedClock.h"
#include "Texts.h"
#include "ThetaPick.h"
#include "ThetaReadout.h"

namespace {

constexpr int kRadioGroupHeight = 62;
constexpr int kClosePanelHeight = 41;
constexpr TRect kCloseButtonRect = TRect::FromSize(51, 9, 75, 25);
constexpr int kStepButtonLeft = 60;
constexpr int kStepButtonTop = 150;
constexpr int kStepButtonPitch = 52;
constexpr TSize kButtonSize{75, 25};
// The labels box stands one pitch below the last step button, "大きく" on
// its right, up to the panel's inner edge.
constexpr TSize kCheckBoxSize{60, 17};
constexpr int kCheckBoxGap = 2;
constexpr int kCheckBoxTabOrder = 6;
constexpr int kLargeTabOrder = kCheckBoxTabOrder + 1;
// The pace controls stand under the labels box, one pitch of the step
// buttons below it, in the tab order after it: the pause button, the speed
// (one row of three across the panel) and the replay button.
constexpr int kPauseTabOrder = kLargeTabOrder + 1;
constexpr int kSpeedTabOrder = kLargeTabOrder + 2;
constexpr int kReplayTabOrder = kLargeTabOrder + 3;
constexpr int kSpeedGroupHeight = 46;
constexpr int kPaceGap = 10;
// The θ control stands under the replay button, across the panel, after it
// in the tab order; the lesson's points are 4° apart; a pointer this near
// (in picture pixels) to the circle, its ellipse or the unrolled axis takes P.
constexpr int kThetaTabOrder = kLargeTabOrder + 4;
constexpr int kThetaHeight = 24;
constexpr int kThetaMargin = 8;
constexpr int kFullTurnDegrees = 360;
constexpr int kPointDegrees = kFullTurnDegrees / kPointCount;
constexpr double kPickReachPixels = 12;
// Under θ, across the panel, after it in the tab order: the unit's two
// choices in a row, and "特別な角" below them.
constexpr int kAngleUnitTabOrder = kThetaTabOrder + 1;
constexpr int kSpecialTabOrder = kThetaTabOrder + 2;
constexpr int kAngleUnitHeight = 30;
constexpr int kThetaBandGap = 2;
// The controls beside the lesson stand in the band between the choice of
// curve and the first step button, after the choice in the tab order: the
// two boxes one under the other, the level's bar under them.
constexpr int kCompareTop = 68;
constexpr int kCompareMargin = 8;
constexpr int kCompareBoxHeight = 17;
constexpr int kCompareGap = 4;
constexpr int kCompareTabOrder = 5;
// ← / → move the level by a hundredth, ten of the bar's thousandths.
constexpr int kLevelArrowSteps = 10;
constexpr char kPauseKey = 'P';
constexpr char kReplayKey = 'R';
// "音" and "?" stand in the free room left and right of the pause button,
// and come just before and after it in the tab order (created after "大きく"
// and after the pause button, with their tab orders).
constexpr int kSoundTabOrder = kLargeTabOrder;
constexpr int kKeysTabOrder = kPauseTabOrder;
constexpr TRect kSoundBoxRect = TRect::FromSize(6, 4, 52, 17);
constexpr TRect kKeysButtonRect = TRect::FromSize(141, 0, 36, 25);

} // namespace

const std::array<TButton * TFormMain::*, 4> TFormMain::kStepButtons{
    &TFormMain::ButtonPhase1, &TFormMain::ButtonPhase2, &TFormMain::ButtonPhase3, &TFormMain::ButtonPhase4};

TFormMain::TFormMain(TClock& Clock)
{
    CreateControls();
    FLesson = std::make_unique<TLesson>(*QuorImage, Clock);
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateControls()
{
    SetCaption(std::string(Tr("　トルミカ")));
    SetPosition(poScreenCenter);

    QuorImage = new TQuorImage(this);
    QuorImage->SetAccessibleName(PictureName());
    QuorImage->SetDescription(StepDescription(0, false));
    PanelMain = new TPanel(this);
    PanelClose = new TPanel(PanelMain, bvNone);
    ButtonClose = new TButton(PanelClose);
    ButtonClose->SetCaption(std::string(Tr("終了")));
    ButtonClose->SetTabStop(false);
    for (int Step = 1; Step <= 4; ++Step) {
        TButton* Button = this->*kStepButtons[static_cast<std::size_t>(Step - 1)] = new TButton(PanelMain);
        Button->SetTag(Step);
        Button->SetCaption(std::string(StepCaption(Step)));
        Button->SetHint(std::string(StepHint(Step, false)));
        Button->SetEnabled(Step == 1);
        Button->SetTabOrder(Step);
        Button->SetBounds(0, 0, kButtonSize.Width, kButtonSize.Height);
        Button->OnClick = [this, Button] { ButtonPhase1Click(Button); };
    }
    RadioGroupSinCos = new TRadioGroup(PanelMain);
    RadioGroupSinCos->SetCaption(std::string(Tr("　 sin か cos か")));
    RadioGroupSinCos->SetItems({std::string(CurveName(false)), std::string(CurveName(true))}, 2);
    RadioGroupSinCos->SetItemIndex(0);
    RadioGroupSinCos->SetTabOrder(5);
    // The labels' two boxes act at once, also while a step runs.
    const auto LabelsBox = [this](std::string_view Caption, int TabOrder) {
        auto* Box = new TCheckBox(PanelMain);
        Box->SetCaption(std::string(Caption));
        Box->SetTabOrder(TabOrder);
        Box->SetBounds(0, 0, kCheckBoxSize.Width, kCheckBoxSize.Height);
        Box->SetActsDuringStep(true);
        return Box;
    };
    CheckBoxLabels = LabelsBox(Tr("ラベル"), kCheckBoxTabOrder);
    CheckBoxLargeLabels = LabelsBox(Tr("大きく"), kLargeTabOrder);
    CheckBoxLargeLabels->SetEnabled(false);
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
    static_assert(kSlowdowns.size() == 3, "an item for every speed");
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
    RadioGroupAngleUnit = new TRadioGroup(PanelMain);
    RadioGroupAngleUnit->SetAccessibleName(std::string(Tr("角の単位")));
    RadioGroupAngleUnit->SetItems({std::string(Tr("度")), std::string(Tr("ラジアン"))}, 2);
    RadioGroupAngleUnit->SetItemIndex(0);
    RadioGroupAngleUnit->SetTabOrder(kAngleUnitTabOrder);
    RadioGroupAngleUnit->SetActsDuringStep(true);
    CheckBoxSpecialAngles = new TCheckBox(PanelMain);
    CheckBoxSpecialAngles->SetCaption(std::string(Tr("特別な角")));
    CheckBoxSpecialAngles->SetTabOrder(kSpecialTabOrder);
    CheckBoxSpecialAngles->SetActsDuringStep(true);
    // "もう一方も" before the θ bar and the level's box and bar after it (the
    // first bar being θ's), so that a panel that flows its controls (the page
    // held upright) sets the first in a row with the others, and the level's
    // bar beside its box.
    CheckBoxBoth = new TCheckBox(PanelMain);
    CheckBoxBoth->SetCaption(std::string(Tr("もう一方も")));
    CheckBoxBoth->SetTabOrder(kCompareTabOrder);
    CheckBoxBoth->SetEnabled(false);
    TrackBarTheta = new TTrackBar(PanelMain);
    TrackBarTheta->SetRange(-kThetaLimitDegrees, kThetaLimitDegrees);
    TrackBarTheta->SetTabOrder(kThetaTabOrder);
    TrackBarTheta->SetAccessibleName(std::string(Tr("θ（角度）")));
    TrackBarTheta->OnKey = &TFormMain::ThetaAfterKey;
    // Until step 1 has drawn the circle there is nothing to question.
    TrackBarTheta->SetEnabled(false);
    SayTheta(0);
    CheckBoxLevel = new TCheckBox(PanelMain);
    CheckBoxLevel->SetCaption(std::string(Tr("sin θ = k")));
    CheckBoxLevel->SetTabOrder(kCompareTabOrder);
    CheckBoxLevel->SetEnabled(false);
    TrackBarLevel = new TTrackBar(PanelMain);
    TrackBarLevel->SetRange(-kLevelSteps, kLevelSteps);
    TrackBarLevel->SetPosition(kLevelSteps / 2);
    TrackBarLevel->SetTabOrder(kCompareTabOrder);
    TrackBarLevel->SetAccessibleName(std::string(Tr("k（高さ）")));
    TrackBarLevel->SetPositionsPerUnit(kLevelSteps);
    TrackBarLevel->OnKey = &TFormMain::LevelAfterKey;
    TrackBarLevel->SetEnabled(false);
    SayLevel();
    CheckBoxSound = LabelsBox(Tr("音"), kSoundTabOrder);
    CheckBoxSound->SetHint(std::string(Tr("ステップが描く点の値を音の高さで聞く（低い音 −1、高い音 +1）")));
    ButtonKeys = new TButton(PanelMain);
    ButtonKeys->SetCaption("?");
    ButtonKeys->SetAccessibleName(KeysHelpTitle());
    ButtonKeys->SetHint(KeysHelpTitle());
    ButtonKeys->SetTabOrder(kKeysTabOrder);
    ButtonKeys->SetActsDuringStep(true);

    ButtonClose->OnClick = [this] { ButtonCloseClick(); };
    RadioGroupSinCos->OnClick = [this] { RadioGroupSinCosClick(); };
    CheckBoxLabels->OnClick = [this] { CheckBoxLabelsClick(); };
    CheckBoxLargeLabels->OnClick = [this] { CheckBoxLargeLabelsClick(); };
    ButtonPause->OnClick = [this] { ButtonPauseClick(); };
    RadioGroupSpeed->OnClick = [this] { RadioGroupSpeedClick(); };
    ButtonReplay->OnClick = [this] { ButtonReplayClick(); };
    TrackBarTheta->OnChange = [this] { TrackBarThetaChange(); };
    RadioGroupAngleUnit->OnClick = [this] { RadioGroupAngleUnitClick(); };
    CheckBoxBoth->OnClick = [this] { CheckBoxBothClick(); };
    CheckBoxLevel->OnClick = [this] { CheckBoxLevelClick(); };
    TrackBarLevel->OnChange = [this] { TrackBarLevelChange(); };
    CheckBoxSound->OnClick = [this] { CheckBoxSoundClick(); };
    ButtonKeys->OnClick = [this] { ButtonKeysClick(); };
    QuorImage->OnPointer = [this](TImage::TPointer Kind, TPoint At) { PictureDragged(Kind, At); };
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
    const int CompareLeft = Border + kCompareMargin;
    const int CompareWidth = Inner - 2 * kCompareMargin;
    int CompareTop = kCompareTop;
    CheckBoxBoth->SetBounds(CompareLeft, CompareTop, CompareWidth, kCompareBoxHeight);
    CompareTop += kCompareBoxHeight + kCompareGap;
    CheckBoxLevel->SetBounds(CompareLeft, CompareTop, CompareWidth, kCompareBoxHeight);
    CompareTop += kCompareBoxHeight + kCompareGap;
    TrackBarLevel->SetBounds(CompareLeft, CompareTop, CompareWidth, kThetaHeight);
    PanelClose->SetBounds(Border, H - Border - kClosePanelHeight, Inner, kClosePanelHeight);
    ButtonClose->SetBounds(kCloseButtonRect.Left, kCloseButtonRect.Top, kCloseButtonRect.Width(),
                           kCloseButtonRect.Height());
    int Top = kStepButtonTop;
    for (TButton* TFormMain::*Member : kStepButtons) {
        TButton* Button = this->*Member;
        Button->SetBounds(kStepButtonLeft, Top, Button->Width(), Button->Height());
        Top += kStepButtonPitch;
    }
    CheckBoxLabels->SetBounds(kStepButtonLeft, Top, CheckBoxLabels->Width(), CheckBoxLabels->Height());
    const int LargeLeft = kStepButtonLeft + CheckBoxLabels->Width() + kCheckBoxGap;
    CheckBoxLargeLabels->SetBounds(LargeLeft, Top, std::min(kCheckBoxSize.Width, Border + Inner - LargeLeft),
                                   CheckBoxLargeLabels->Height());
    Top += kStepButtonPitch;
    ButtonPause->SetBounds(kStepButtonLeft, Top, ButtonPause->Width(), ButtonPause->Height());
    CheckBoxSound->SetBounds(kSoundBoxRect.Left, Top + kSoundBoxRect.Top, kSoundBoxRect.Width(),
                             kSoundBoxRect.Height());
    ButtonKeys->SetBounds(kKeysButtonRect.Left, Top + kKeysButtonRect.Top, kKeysButtonRect.Width(),
                          kKeysButtonRect.Height());
    Top += ButtonPause->Height() + kPaceGap;
    RadioGroupSpeed->SetBounds(Border, Top, Inner, kSpeedGroupHeight);
    Top += kSpeedGroupHeight + kPaceGap;
    ButtonReplay->SetBounds(kStepButtonLeft, Top, ButtonReplay->Width(), ButtonReplay->Height());
    Top += ButtonReplay->Height() + kPaceGap;
    TrackBarTheta->SetBounds(Border + kThetaMargin, Top, Inner - 2 * kThetaMargin, kThetaHeight);
    Top += kThetaHeight + kThetaBandGap;
    RadioGroupAngleUnit->SetBounds(Border, Top, Inner, kAngleUnitHeight);
    Top += kAngleUnitHeight + kThetaBandGap;
    CheckBoxSpecialAngles->SetBounds(Border + kThetaMargin, Top, Inner - 2 * kThetaMargin,
                                     kCheckBoxSize.Height);
}

void TFormMain::FormCreate() { FLesson->SetCurve(TCurveChoice::Of(false)); }

void TFormMain::RadioGroupSinCosClick()
{
    const bool Cosine = RadioGroupSinCos->ItemIndex() == 1;
    // The lesson starts afresh with the other curve: no step to run again.
    FLesson->SetCurve(TCurveChoice::Of(Cosine));
    ButtonReplay->SetEnabled(false);
    TrackBarTheta->SetEnabled(false);
    for (int Step = 1; Step <= 4; ++Step) {
        TButton* Button = this->*kStepButtons[static_cast<std::size_t>(Step - 1)];
        Button->SetEnabled(Step == 1);
        Button->SetHint(std::string(StepHint(Step, Cosine)));
    }
    SayTheta(TrackBarTheta->Position());
    // What was shown beside the lesson goes with it.
    CheckBoxBoth->SetChecked(false);
    CheckBoxLevel->SetChecked(false);
    CheckBoxLevel->SetCaption(std::string(Cosine ? Tr("cos θ = k") : Tr("sin θ = k")));
    ApplyCompare();
    DescribePicture();
}

void TFormMain::ButtonPhase1Click(TButton* Sender)
{
    const int Tag = Sender->Tag();
    if (Tag < 1 || Tag > 4)
        return;
    RunStep(Tag, false);
}

void TFormMain::RunStep(int Tag, bool Replay)
{
    // While the step runs the form holds the user's input (the window may
    // still be resized: the form keeps its design size, and the picture its
    // origin); a close asked for meanwhile comes once the step has ended.
    if (Busy())
        return;
    BeginBusy();
    if (!Replay)
        ButtonReplay->SetEnabled(true);
    FStepTag = Tag;
    FStepReplay = Replay;
    if (!FLesson->StartStep(Tag, Replay)) {
        FStepTag = 0;
        EndBusy();
        return;
    }
    if (!FLesson->Running()) {
        StepEnded();
        return;
    }
    if (OnStepStarted) {
        OnStepStarted();
        return;
    }
    TClock& Clock = FLesson->Pace().Real();
    while (FLesson->Running()) {
        Clock.WaitUntil(FLesson->AdvanceAt());
        FLesson->AdvanceFrame();
        EndIfOver();
    }
}

void TFormMain::Advance()
{
    FLesson->Advance();
    EndIfOver();
}

void TFormMain::EndIfOver()
{
    if (FStepTag != 0 && !FLesson->Running())
        StepEnded();
}

void TFormMain::StepEnded()
{
    const int Tag = std::exchange(FStepTag, 0);
    TrackBarTheta->SetEnabled(FLesson->Stage() > 0);
    FDescribedStep = Tag;
    FDescribedCosine = Cos() != 0;
    // The other curve waits for the side to be peeled again.
    if (FLesson->Stage() < 4)
        CheckBoxBoth->SetChecked(false);
    ApplyCompare();
    DescribePicture();
    // A replay leaves the step buttons as they were. The keyboard's focus,
    // where it was on the step's button, goes on to the next one, so that
    // Space runs the lesson on.
    if (!FStepReplay) {
        TButton* Ran = this->*kStepButtons[static_cast<std::size_t>(Tag - 1)];
        TButton* Next = this->*kStepButtons[static_cast<std::size_t>(Tag % 4)];
        const bool Focused = Ran->Focused();
        Ran->SetEnabled(false);
        Next->SetEnabled(true);
        if (Focused)
            Next->SetFocus();
    }
    EndBusy();
}

bool TFormMain::HoldInput(TControl& To, std::function<void()>& Action)
{
    if (To.ActsDuringStep())
        return false;
    FHeld.Hold(std::move(Action));
    return true;
}

void TFormMain::BusyEnded()
{
    // In order, until one of them starts a step: the rest wait for its end.
    FHeld.ActOn([this] { return Busy(); });
}

void TFormMain::ButtonCloseClick() { Close(); }

void TFormMain::ButtonPauseClick() { SetPaused(!Paused()); }

void TFormMain::CheckBoxSoundClick()
{
    if (OnSound)
        OnSound(CheckBoxSound->Checked());
}

void TFormMain::ShowSound(bool On)
{
    CheckBoxSound->SetChecked(On);
    CheckBoxSoundClick();
}

void TFormMain::ButtonKeysClick()
{
    if (OnKeysHelp)
        OnKeysHelp();
}

void TFormMain::SetSingleKeys(bool On)
{
    FSingleKeys = On;
    ButtonPause->SetShortcutKey(On ? kPauseKey : 0);
    ButtonReplay->SetShortcutKey(On ? kReplayKey : 0);
}

std::string TFormMain::KeysHelpTitle() { return std::string(Tr("キーボードの操作")); }

std::string TFormMain::SingleKeysCaption() { return std::string(Tr("一文字のキー（P・R）を使う")); }

std::vector<TFormMain::TKeyHelp> TFormMain::KeyList(bool InPage)
{
    const auto Key = [](std::string_view Keys, std::string_view Action) {
        return TKeyHelp{std::string(Keys), std::string(Action)};
    };
    std::vector<TKeyHelp> List{
        Key("Tab / Shift+Tab", Tr("次の操作へ / 前の操作へ")),
        Key("Space / Enter", Tr("ボタンを押す、チェックボックスを切り替える")),
        Key(Tr("↑ / ↓ / ← / →"), Tr("sin か cos か、速さ、度 か ラジアン かの中で選ぶ")),
        Key("P", Tr("一時停止 / 再開（一文字のキーを使うとき）")),
        Key("R", Tr("もう一度（一文字のキーを使うとき）")),
        Key(Tr("← / →"), Tr("θ：前の点 / 次の点へ（4° ずつ）")),
        Key(Tr("Shift+← / →, ↑ / ↓"), Tr("θ：1° ずつ")),
        Key("Page Up / Page Down", Tr("θ：次の 30° か 45° の倍数へ")),
        Key("Home / End", Tr("θ：0° / 360°")),
        Key("Esc", Tr("θ の強調表示を消す")),
        Key(Tr("← / →"), Tr("k：0.01 ずつ（Shift で 0.001 ずつ）")),
        Key("Page Up / Page Down", Tr("k：次の厳密な値へ（0、±1/2、±√2/2、±√3/2、±1）")),
        Key("Home / End", Tr("k：−1 / 1")),
    };
    if (InPage) {
        List.push_back(Key("?", Tr("このキーの一覧")));
    } else {
        List.push_back(Key("F11", Tr("全画面にする / 戻す（全画面では Esc でも戻る）")));
        List.push_back(Key("F1", Tr("このキーの一覧")));
    }
    return List;
}

void TFormMain::SetPaused(bool Paused)
{
    FLesson->Pace().SetPaused(Paused);
    ButtonPause->SetCaption(std::string(Paused ? Tr("再開") : Tr("一時停止")));
    // During a pause "終了" is not held: closing ends the paused step at once.
    ButtonClose->SetActsDuringStep(Paused);
    if (Paused && ClosePending()) {
        FLesson->RunOut();
        EndIfOver();
    }
}

void TFormMain::RadioGroupSpeedClick()
{
    const int Index = RadioGroupSpeed->ItemIndex();
    if (Index >= 0)
        FLesson->Pace().SetSlowdown(kSlowdowns[static_cast<std::size_t>(Index)]);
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
    if (FLesson->ReplayStep() == 0)
        return;
    if (Busy()) {
        // The running step finishes unseen, in no time; the lesson then
        // starts it again from the picture it started from, unless the
        // window is closing.
        FLesson->AskReplay();
        if (ClosePending())
            FLesson->DropReplay();
        return;
    }
    RunStep(FLesson->ReplayStep(), true);
}

void TFormMain::CloseDeferred()
{
    // Nothing held is acted on once the window closes.
    FHeld.Drop();
    FLesson->DropReplay();
    if (Paused()) {
        FLesson->RunOut();
        EndIfOver();
    }
}

void TFormMain::SetLabelsOverlay(TLessonOverlay* Overlay)
{
    if (FLabels && CheckBoxLabels->Checked())
        FLesson->DetachOverlay(*FLabels);
    FLabels = Overlay;
    if (FLabels && CheckBoxLabels->Checked())
        FLesson->AttachOverlay(*FLabels);
}

void TFormMain::CheckBoxLabelsClick()
{
    // "大きく" only means something while the labels are shown.
    CheckBoxLargeLabels->SetEnabled(CheckBoxLabels->Checked());
    if (!FLabels)
        return;
    if (CheckBoxLabels->Checked())
        FLesson->AttachOverlay(*FLabels);
    else
        FLesson->DetachOverlay(*FLabels);
    ShowLabelsNow();
}

void TFormMain::ShowLabelsNow()
{
    // A step shows the overlay with its next frame, and a paused one not
    // until it goes on: the labels' change is shown now, over the frame the
    // screen shows, which is whole.
    if (Paused() || StepRunning())
        QuorImage->PaintOverlayNow();
}

void TFormMain::ShowLabels(bool On)
{
    CheckBoxLabels->SetChecked(On);
    CheckBoxLabelsClick();
}

void TFormMain::CheckBoxLargeLabelsClick()
{
    if (OnLargeLabels)
        OnLargeLabels(CheckBoxLargeLabels->Checked());
    ShowLabelsNow();
}

void TFormMain::ShowLargeLabels(bool On)
{
    if (On && !CheckBoxLabels->Checked())
        ShowLabels(true);
    CheckBoxLargeLabels->SetChecked(On);
    CheckBoxLargeLabelsClick();
}

void TFormMain::TrackBarThetaChange() { ShowTheta(TrackBarTheta->Position()); }

void TFormMain::ShowTheta(int Degrees)
{
    FLesson->SetHandTheta(Degrees * kTwoPi / kFullTurnDegrees);
    SayTheta(Degrees);
    DescribePicture();
}

void TFormMain::DescribePicture()
{
    QuorImage->SetDescription(PictureDescription(FDescribedStep, FLesson->HandTheta(), FDescribedCosine,
                                                 AngleInRadians(), FLesson->Compare()));
}

// Beside the slider, in its narrow room: the exact multiple of π at the
// special angles (every multiple of 30° and 45°), and elsewhere, where that
// fraction is long ("−719π/180"), the radians to two places; the readout in
// the picture and what assistive technology reads keep the exact text.
static std::string SliderValueText(int Degrees, bool InRadians)
{
    const double Theta = Degrees * kTwoPi / kFullTurnDegrees;
    if (!InRadians || Degrees % 30 == 0 || Degrees % 45 == 0)
        return SignedAngleText(Theta, InRadians);
    return DecimalText(Theta, 2);
}

void TFormMain::SayTheta(int Degrees)
{
    const double Theta = Degrees * kTwoPi / kFullTurnDegrees;
    const bool InRadians = AngleInRadians();
    TrackBarTheta->SetValueText(SliderValueText(Degrees, InRadians));
    TrackBarTheta->SetAccessibleValue(ThetaSpoken(Theta, FLesson ? FLesson->Curve().Cosine() : false,
                                                  InRadians, FLesson && FLesson->Compare().Both));
}

void TFormMain::RadioGroupAngleUnitClick()
{
    SayTheta(TrackBarTheta->Position());
    SayLevel();
    DescribePicture();
    if (OnAngleUnit)
        OnAngleUnit(AngleInRadians());
    ShowLabelsNow();
}

void TFormMain::SetAngleInRadians(bool InRadians)
{
    RadioGroupAngleUnit->SetItemIndex(InRadians ? 1 : 0);
    RadioGroupAngleUnitClick();
}

std::optional<int> TFormMain::ThetaAfterKey(TTrackKey Key, bool Shift, int Degrees)
{
    const auto IsSpecial = [](int D) { return D % 30 == 0 || D % 45 == 0; };
    // Whole steps below D, as the grid has them on either side of 0.
    const auto FloorDiv = [](int D, int Step) { return D >= 0 ? D / Step : -((-D + Step - 1) / Step); };
    int To = Degrees;
    switch (Key) {
    case TTrackKey::Left:
    case TTrackKey::Right: {
        const int Step = Shift ? 1 : kPointDegrees;
        const int Direction = Key == TTrackKey::Right ? 1 : -1;
        // To the next point on the grid of Step, from wherever θ stands.
        To = Direction > 0 ? (FloorDiv(Degrees, Step) + 1) * Step : -(FloorDiv(-Degrees, Step) + 1) * Step;
        break;
    }
    case TTrackKey::PageUp:
        do
            ++To;
        while (To < kThetaLimitDegrees && !IsSpecial(To));
        break;
    case TTrackKey::PageDown:
        do
            --To;
        while (To > -kThetaLimitDegrees && !IsSpecial(To));
        break;
    case TTrackKey::Home:
        To = 0;
        break;
    case TTrackKey::End:
        To = kFullTurnDegrees;
        break;
    }
    return std::clamp(To, -kThetaLimitDegrees, kThetaLimitDegrees);
}

int TFormMain::DraggedDegrees(int FromDegrees, double Picked, bool Snap, bool Dragging)
{
    const double From = FromDegrees * kTwoPi / kFullTurnDegrees;
    // Pressed while θ stands within the first turn, the place pressed, 0°
    // to 360°; else the place's angle nearest θ, θ and the shorter way round
    // to it.
    const bool FirstTurn = FromDegrees >= 0 && FromDegrees <= kFullTurnDegrees;
    const double Theta = !Dragging && FirstTurn ? Picked : From + std::remainder(Picked - From, kTwoPi);
    double Degrees = Theta * kFullTurnDegrees / kTwoPi;
    if (Snap) {
        // The nearest multiple of 30° or of 45°.
        double Best = std::round(Degrees / 30) * 30;
        const double By45 = std::round(Degrees / 45) * 45;
        if (std::abs(By45 - Degrees) < std::abs(Best - Degrees))
            Best = By45;
        Degrees = Best;
    }
    return std::clamp(static_cast<int>(std::lround(Degrees)), -kThetaLimitDegrees, kThetaLimitDegrees);
}

double TFormMain::LevelAtPosition(int Position)
{
    const double Level = static_cast<double>(Position) / kLevelSteps;
    return ExactLevelNear(Level, 0.5 / kLevelSteps).value_or(Level);
}

std::optional<int> TFormMain::LevelAfterKey(TTrackKey Key, bool Shift, int Position)
{
    const auto PositionOf = [](double Level) { return static_cast<int>(std::lround(Level * kLevelSteps)); };
    int To = Position;
    switch (Key) {
    case TTrackKey::Left:
    case TTrackKey::Right:
        To += (Key == TTrackKey::Right ? 1 : -1) * (Shift ? 1 : kLevelArrowSteps);
        break;
    case TTrackKey::PageUp:
        To = kLevelSteps;
        for (const double Level : ExactLevels())
            if (PositionOf(Level) > Position) {
                To = PositionOf(Level);
                break;
            }
        break;
    case TTrackKey::PageDown:
        To = -kLevelSteps;
        for (const double Level : ExactLevels())
            if (PositionOf(Level) < Position)
                To = PositionOf(Level);
        break;
    case TTrackKey::Home:
        To = -kLevelSteps;
        break;
    case TTrackKey::End:
        To = kLevelSteps;
        break;
    }
    return std::clamp(To, -kLevelSteps, kLevelSteps);
}

TCompareChoice TFormMain::CompareChosen() const
{
    TCompareChoice Chosen;
    Chosen.Both = CheckBoxBoth->Checked() && FLesson->Stage() >= 4;
    if (CheckBoxLevel->Checked() && FLesson->Stage() >= 1)
        Chosen.Level = LevelAtPosition(TrackBarLevel->Position());
    return Chosen;
}

void TFormMain::ApplyCompare()
{
    const int Stage = FLesson->Stage();
    CheckBoxBoth->SetEnabled(Stage >= 4);
    CheckBoxLevel->SetEnabled(Stage >= 1);
    TrackBarLevel->SetEnabled(Stage >= 1 && CheckBoxLevel->Checked());
    FLesson->SetCompare(CompareChosen());
    SayTheta(TrackBarTheta->Position());
    SayLevel();
}

void TFormMain::SayLevel()
{
    const double Level = LevelAtPosition(TrackBarLevel->Position());
    TrackBarLevel->SetValueText(LevelText(Level));
    TrackBarLevel->SetAccessibleValue(
        LevelReadout(FLesson ? FLesson->Curve() : TCurveChoice{}, Level, FLesson && AngleInRadians()));
}

void TFormMain::CheckBoxBothClick()
{
    ApplyCompare();
    DescribePicture();
}

void TFormMain::CheckBoxLevelClick()
{
    ApplyCompare();
    DescribePicture();
}

void TFormMain::TrackBarLevelChange()
{
    ApplyCompare();
    DescribePicture();
}

void TFormMain::EscapePressed() { HideHighlight(); }

bool TFormMain::HideHighlight()
{
    if (Busy() || !FLesson->HandTheta())
        return false;
    FLesson->SetHandTheta(std::nullopt);
    DescribePicture();
    return true;
}

void TFormMain::PictureDragged(TImage::TPointer Kind, TPoint At)
{
    if (Kind == TImage::TPointer::Up) {
        FDragging = false;
        FLevelGrip.reset();
        return;
    }
    // The level line, where it is shown and the pointer takes it, before P.
    if (Kind == TImage::TPointer::Down && TrackBarLevel->Enabled() && FLesson->Compare().Level)
        FLevelGrip = GripLevel(At, FLesson->Stage(), FLesson->Curve(), *FLesson->Compare().Level,
                               FLesson->Projections(), kPickReachPixels);
    if (FLevelGrip) {
        if (!TrackBarLevel->Enabled())
            return;
        const int Position = static_cast<int>(std::lround(FLevelGrip->LevelAt(At) * kLevelSteps));
        if (Position == TrackBarLevel->Position())
            return;
        TrackBarLevel->SetPosition(Position);
        TrackBarLevelChange();
        return;
    }
    if (!TrackBarTheta->Enabled())
        return;
    // A drag once begun follows the pointer wherever it goes.
    const double Reach = FDragging ? std::numeric_limits<double>::infinity() : kPickReachPixels;
    const std::optional<double> Theta = ThetaAtPixel(At, FLesson->Stage(), FLesson->Projections(), Reach);
    const bool Continuing = Kind != TImage::TPointer::Down && FLesson->HandTheta().has_value();
    if (Kind == TImage::TPointer::Down)
        FDragging = Theta.has_value();
    if (!FDragging || !Theta)
        return;
    const int Degrees =
        DraggedDegrees(TrackBarTheta->Position(), *Theta, CheckBoxSpecialAngles->Checked(), Continuing);
    TrackBarTheta->SetPosition(Degrees);
    ShowTheta(TrackBarTheta->Position());
}
