#include "FormMain.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>

namespace {

constexpr int kRadioGroupHeight = 62;
constexpr int kClosePanelHeight = 41;
constexpr QRect kCloseButtonRect{51, 9, 75, 25};
constexpr int kStepButtonLeft = 60;
constexpr int kStepButtonTop = 150;
constexpr int kStepButtonPitch = 52;
constexpr QSize kButtonSize{75, 25};

QFont FormFont()
{
    QFont Font = MinchoFont();
    Font.setPixelSize(12);
    return Font;
}

} // namespace

TFormMain::TFormMain(TClock& Clock, QWidget* Parent) : QWidget(Parent), FClock(Clock)
{
    CreateControls();
    FormCreate();
}

void TFormMain::CreateControls()
{
    setWindowTitle(QStringLiteral("　トルミカ"));
    setFont(FormFont());
    setAutoFillBackground(true);

    QuorImage = new TQuorImage(this);
    PanelMain = new TPanel(this);
    PanelClose = new TPanel(PanelMain, TPanel::bvNone);
    ButtonClose = new TButton(QStringLiteral("終了"), 0, PanelClose);
    ButtonClose->setFocusPolicy(Qt::ClickFocus);
    ButtonPhase1 = new TButton(QStringLiteral("ステップ１"), 1, PanelMain);
    ButtonPhase2 = new TButton(QStringLiteral("ステップ２"), 2, PanelMain);
    ButtonPhase3 = new TButton(QStringLiteral("ステップ３"), 3, PanelMain);
    ButtonPhase4 = new TButton(QStringLiteral("ステップ４"), 4, PanelMain);
    ButtonPhase1->setToolTip(QStringLiteral("単位円を描く"));
    ButtonPhase2->setToolTip(QStringLiteral("円周上の点Ｐからｘ軸に垂線ＰＨを下ろす"));
    ButtonPhase3->setToolTip(QStringLiteral("ＰＨ を Ｐ の上に立てる"));
    ButtonPhase4->setToolTip(QStringLiteral("円柱の側面を剥がす"));
    ButtonPhase2->setEnabled(false);
    ButtonPhase3->setEnabled(false);
    ButtonPhase4->setEnabled(false);
    RadioGroupSinCos = new TRadioGroup(QStringLiteral("　 sin か cos か"),
                                       {QStringLiteral("ｓｉｎθ"), QStringLiteral("ｃｏｓθ")}, 2, PanelMain);
    RadioGroupSinCos->SetItemIndex(0);

    for (TButton* Button : {ButtonPhase1, ButtonPhase2, ButtonPhase3, ButtonPhase4}) {
        connect(Button, &QPushButton::clicked, this, [this, Button] { ButtonPhase1Click(Button); });
        Button->resize(kButtonSize);
    }
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
    RadioGroupSinCos->OnClick = [this] { RadioGroupSinCosClick(); };

    setTabOrder(ButtonPhase1, ButtonPhase2);
    setTabOrder(ButtonPhase2, ButtonPhase3);
    setTabOrder(ButtonPhase3, ButtonPhase4);
    setTabOrder(ButtonPhase4, RadioGroupSinCos->Item(0));

    resize(kDesignClientSize);
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        QRect Placed(QPoint(0, 0), kDesignClientSize);
        Placed.moveCenter(Screen->availableGeometry().center());
        move(Placed.topLeft());
    }
    ApplyLayout();
}

// The panel keeps its width along the right edge; the drawing control takes
// the rest. Inside the panel the choice sits at the top, the Close panel at
// the bottom and the step buttons at fixed distances from the top.
void TFormMain::ApplyLayout()
{
    const int W = width();
    const int H = height();
    QuorImage->setGeometry(0, 0, std::max(W - kPanelWidth, 0), H);
    PanelMain->setGeometry(W - kPanelWidth, 0, kPanelWidth, H);
    const int Border = PanelMain->BorderWidth();
    const int Inner = kPanelWidth - 2 * Border;
    RadioGroupSinCos->setGeometry(Border, Border, Inner, kRadioGroupHeight);
    PanelClose->setGeometry(Border, H - Border - kClosePanelHeight, Inner, kClosePanelHeight);
    ButtonClose->setGeometry(kCloseButtonRect);
    int Top = kStepButtonTop;
    for (TButton* Button : {ButtonPhase1, ButtonPhase2, ButtonPhase3, ButtonPhase4}) {
        Button->move(kStepButtonLeft, Top);
        Top += kStepButtonPitch;
    }
}

void TFormMain::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    ApplyLayout();
}

void TFormMain::FormCreate()
{
    FSin = 1;
    FCos = 0;
}

void TFormMain::RadioGroupSinCosClick()
{
    if (FStepRunning) {
        // The choice cannot change under a running step (its segments would
        // no longer cancel): a selection arriving now, by a road other than
        // the held mouse and keyboard, is undone.
        RadioGroupSinCos->SetItemIndex(FCos);
        return;
    }
    const int Index = RadioGroupSinCos->ItemIndex();
    FCos = static_cast<std::uint8_t>(Index);
    FSin = static_cast<std::uint8_t>(1 - Index);
    ButtonPhase1->setEnabled(true);
    ButtonPhase2->setEnabled(false);
    ButtonPhase3->setEnabled(false);
    ButtonPhase4->setEnabled(false);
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
    if (FStepRunning)
        return;
    const TStepEntry& Entry = Steps[Tag - 1];

    // The size is held while the step draws, so that the pixel origin stays
    // where the segments waiting to be removed were drawn.
    const QSize MinSize = minimumSize();
    const QSize MaxSize = maximumSize();
    setFixedSize(size());
    FStepRunning = true;
    (this->*Entry.Step)();
    FStepRunning = false;
    setMinimumSize(MinSize);
    setMaximumSize(MaxSize);

    Entry.Pressed->setEnabled(false);
    Entry.Next->setEnabled(true);

    // Input held during the step is waiting in the queue; make sure the event
    // loop looks at it now rather than at the next unrelated event.
    if (auto* Dispatcher = QAbstractEventDispatcher::instance())
        Dispatcher->wakeUp();
    if (FCloseRequested)
        close();
}

void TFormMain::ButtonCloseClick() { close(); }

void TFormMain::closeEvent(QCloseEvent* Event)
{
    if (FStepRunning) {
        // Closing now would pull the window from under the step: close when it returns.
        FCloseRequested = true;
        Event->ignore();
        return;
    }
    QWidget::closeEvent(Event);
}
