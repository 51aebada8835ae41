// The installed program's window at a projector's size, under a window
// manager: resized during a step, maximised and put on the whole screen with
// F11, it shows the whole form magnified, and the lesson's picture whole and
// sharp, pixel for pixel the picture of an unresized run.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "LessonPictures.h"
#include "QtBackend.h"
#include "ScreenScale.h"
#include "ThetaHighlight.h"
#include "XSession.h"

namespace {

constexpr QSize kProjector{1920, 1080};
constexpr QSize kDesign(TFormMain::kDesignClientSize.Width, TFormMain::kDesignClientSize.Height);
constexpr int kPanelLeft = kDesign.width() - TFormMain::kPanelWidth;
const QRect kPicture(0, 0, kPanelLeft, kDesign.height());
QRect StepButton(int Step) { return {kPanelLeft + 60, 150 + 52 * (Step - 1), 75, 25}; }

// How long a window may take to show itself or change. Only a failure waits
// this long: the first start of a freshly linked sanitizer build has taken
// over twenty seconds on a busy machine.
constexpr int kShownMs = 60000;
constexpr int kStepMs = 120000;
constexpr int kPollMs = 250;
constexpr int kSettleMs = 300;
constexpr int kCaptionInk = 0x50;

// The pictures the lesson leaves after steps 1 to 4, run here offscreen.
std::vector<QImage> ReferencePictures()
{
    TVirtualClock Clock;
    return LessonPictures(Clock);
}

class FitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSession = std::make_unique<TXSession>(kProjector);
        ASSERT_TRUE(FSession->Valid()) << FSession->Problem().toStdString();
        ASSERT_TRUE(FSession->StartWindowManager(FManager, kShownMs)) << "openbox does not manage the screen";
    }
    void TearDown() override
    {
        FProgram.reset();
        FManager.terminate();
        FManager.waitForFinished();
    }

    void Start(const QStringList& Arguments = {})
    {
        FProgram = std::make_unique<TProgramRun>(*FSession, QStringLiteral(TORUMIKA_PROGRAM),
                                                 QProcessEnvironment(), Arguments);
        ASSERT_TRUE(FProgram->Started());
        FWindow = FSession->FindWindow(FProgram->Process().processId(), kShownMs);
        ASSERT_FALSE(FWindow.isEmpty()) << FSession->Problem().toStdString();
        ASSERT_TRUE(WaitForEnabledStep(1, kShownMs));
    }

    QSize ClientSize() { return FSession->WindowGeometry(FWindow).size(); }

    // The form's scale and place in the client area, as the window must show it.
    double Scale(QSize Client) const
    {
        return std::min(static_cast<double>(Client.width()) / kDesign.width(),
                        static_cast<double>(Client.height()) / kDesign.height());
    }
    QRect Placed(const QRect& Design, QSize Client) const
    {
        const double S = Scale(Client);
        const auto Edge = [S](int Value) { return static_cast<int>(std::lround(Value * S)); };
        const QPoint Offset((Client.width() - Edge(kDesign.width())) / 2,
                            (Client.height() - Edge(kDesign.height())) / 2);
        return QRect(QPoint(Edge(Design.left()), Edge(Design.top())) + Offset,
                     QPoint(Edge(Design.right() + 1) - 1, Edge(Design.bottom() + 1) - 1) + Offset);
    }

    QImage Look() { return FSession->Grab(FWindow); }
    QImage SettledLook()
    {
        QImage Previous = Look();
        for (int Tries = 0; Tries < 100; ++Tries) {
            QThread::msleep(kSettleMs);
            QImage Current = Look();
            if (Current == Previous)
                return Current;
            Previous = std::move(Current);
        }
        return Previous;
    }

    bool CaptionInked(const QImage& Shot, int Step)
    {
        const QRect Button = Placed(StepButton(Step), Shot.size());
        const int Inset = std::max(3, Button.height() / 8);
        const QRect Caption = Button.adjusted(Inset, Inset, -Inset, -Inset);
        for (int Y = Caption.top(); Y <= Caption.bottom(); ++Y)
            for (int X = Caption.left(); X <= Caption.right(); ++X) {
                const QRgb P = Shot.pixel(X, Y);
                if (qRed(P) < kCaptionInk && qGreen(P) < kCaptionInk && qBlue(P) < kCaptionInk)
                    return true;
            }
        return false;
    }

    bool WaitForEnabledStep(int Step, int TimeoutMs)
    {
        QElapsedTimer Waited;
        Waited.start();
        while (Waited.elapsed() < TimeoutMs) {
            const QImage Shot = Look();
            if (!Shot.isNull() && Shot.size() == ClientSize()) {
                int Enabled = 0;
                for (int S = 1; S <= 4; ++S)
                    Enabled += CaptionInked(Shot, S) ? (S == Step ? 1 : 10) : 0;
                if (Enabled == 1)
                    return true;
            }
            QThread::msleep(kPollMs);
        }
        return false;
    }

    void ClickStep(int Step)
    {
        // Relative to the client area: under a window manager xdotool's
        // window position is the frame's.
        ClickAt(Placed(StepButton(Step), ClientSize()).center());
    }
    void ClickAt(QPoint At)
    {
        FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                   FWindow, QString::number(At.x()), QString::number(At.y()),
                                                   QStringLiteral("click"), QStringLiteral("1")});
    }

    // Screen pixels of the picture's place that do not show Expected scaled.
    int NotMagnified(const QImage& Shot, const QImage& Expected)
    {
        return NotShownScaled(Shot, Placed(kPicture, Shot.size()), Expected, Scale(Shot.size()));
    }

    bool WaitForClientSize(const std::function<bool(QSize)>& Wanted)
    {
        QElapsedTimer Waited;
        Waited.start();
        while (Waited.elapsed() < kShownMs) {
            if (Wanted(ClientSize()))
                return true;
            QThread::msleep(kPollMs);
        }
        return false;
    }

    // The key, once the window has the keyboard: a key typed before the
    // window manager has given it the focus goes nowhere.
    void Key(const char* Name)
    {
        FSession->Tool(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), FWindow});
        WaitFor([this] { return HasFocus(); });
        FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(Name)});
    }

    bool HasFocus()
    {
        const QString Focus = FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        return Focus.trimmed().toULongLong() == FWindow.toULongLong();
    }

    // Whether the window manager has the window in State (as
    // _NET_WM_STATE names it: "MAXIMIZED_HORZ", "FULLSCREEN").
    bool InWmState(const char* State)
    {
        const QString States = FSession->Tool(
            QStringLiteral("xprop"), {QStringLiteral("-id"), FWindow, QStringLiteral("_NET_WM_STATE")});
        return States.contains(QStringLiteral("_NET_WM_STATE_") + QLatin1String(State));
    }

    bool WaitFor(const std::function<bool()>& Done) { return ::WaitFor(Done, kShownMs, kPollMs); }

    // What the window manager and the window system say of the window, for a
    // failure's message.
    std::string WindowState()
    {
        const QString Focus = FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        const QString State = FSession->Tool(
            QStringLiteral("xprop"), {QStringLiteral("-id"), FWindow, QStringLiteral("_NET_WM_STATE")});
        return ("window " + FWindow + ", focus on " + Focus.trimmed() + ", " + State.trimmed()).toStdString();
    }

public:
    // Ways a teacher changes the window, and whether the window has changed
    // so (waiting for it a while).
    void ResizeTo1508x274()
    {
        FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), FWindow,
                                                   QStringLiteral("1508"), QStringLiteral("274")});
    }
    bool ResizedTo1508x274()
    {
        return WaitForClientSize([](QSize Size) { return Size == QSize(1508, 274); });
    }
    // Through the window manager's state, as its maximise button asks for it.
    void Maximise()
    {
        FSession->Tool(QStringLiteral("wmctrl"),
                       {QStringLiteral("-i"), QStringLiteral("-r"), FWindow, QStringLiteral("-b"),
                        QStringLiteral("add,maximized_vert,maximized_horz")});
    }
    bool Maximised()
    {
        return WaitFor([this] { return InWmState("MAXIMIZED_HORZ") && InWmState("MAXIMIZED_VERT"); }) &&
               WaitForClientSize([](QSize Size) { return Size.width() == 1920 && Size.height() > 1000; });
    }
    void PressF11() { Key("F11"); }
    bool FullScreen()
    {
        return WaitFor([this] { return InWmState("FULLSCREEN"); }) &&
               WaitForClientSize([](QSize Size) { return Size == kProjector; });
    }

protected:
    static void Keep(const QImage& Shot, const QString& Name)
    {
        QDir().mkpath(QStringLiteral("e2e-shots"));
        Shot.save(QStringLiteral("e2e-shots/%1.png").arg(Name));
    }

    std::unique_ptr<TXSession> FSession;
    QProcess FManager;
    std::unique_ptr<TProgramRun> FProgram;
    QString FWindow;
};

// A teacher's projector: the window resized while step 2 runs, then
// maximised, then put on the whole screen with F11 and back with Esc. The
// picture is each time the lesson's own, magnified, about the same origin.
TEST_F(FitWindowTest, ResizedDuringAStepMaximisedAndFullScreenShowsTheWholePictureMagnified)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<QImage> Expected = ReferencePictures();
    ClickStep(1);
    ASSERT_TRUE(WaitForEnabledStep(2, kStepMs));

    ClickStep(2);
    QThread::msleep(1500);
    FSession->Tool(QStringLiteral("xdotool"),
                   {QStringLiteral("windowsize"), FWindow, QStringLiteral("1500"), QStringLiteral("800")});
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size == QSize(1500, 800); }));
    ASSERT_TRUE(WaitForEnabledStep(3, kStepMs)) << "step 2 did not end";
    QImage Shot = SettledLook();
    Keep(Shot, QStringLiteral("fit-resized-during-step2"));
    EXPECT_EQ(NotMagnified(Shot, Expected[1]), 0) << "after step 2, resized during it to 1500 x 800";

    // Maximised through the window manager's state, as its maximise button
    // asks for it.
    FSession->Tool(QStringLiteral("wmctrl"),
                   {QStringLiteral("-i"), QStringLiteral("-r"), FWindow, QStringLiteral("-b"),
                    QStringLiteral("add,maximized_vert,maximized_horz")});
    ASSERT_TRUE(WaitFor([this] { return InWmState("MAXIMIZED_HORZ") && InWmState("MAXIMIZED_VERT"); }))
        << "not maximised: " << WindowState();
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size.width() == 1920 && Size.height() > 1000; }))
        << "not maximised";
    const QSize Maximised = ClientSize();
    ClickStep(3);
    ASSERT_TRUE(WaitForEnabledStep(4, kStepMs)) << "step 3 did not end";
    Shot = SettledLook();
    Keep(Shot, QStringLiteral("fit-maximised-step3"));
    EXPECT_EQ(NotMagnified(Shot, Expected[2]), 0) << "after step 3, maximised";
    EXPECT_GT(Scale(Shot.size()), 1.5) << "the unit circle is magnified on the projector";

    Key("F11");
    if (!WaitFor([this] { return InWmState("FULLSCREEN"); }) ||
        !WaitForClientSize([](QSize Size) { return Size == kProjector; })) {
        Keep(Look(), QStringLiteral("fit-f11-not-full-screen"));
        FAIL() << "F11 did not fill the screen: " << WindowState();
    }
    ClickStep(4);
    ASSERT_TRUE(WaitForEnabledStep(1, kStepMs)) << "step 4 did not end";
    Shot = SettledLook();
    Keep(Shot, QStringLiteral("fit-fullscreen-step4"));
    EXPECT_EQ(NotMagnified(Shot, Expected[3]), 0) << "after step 4, full screen";

    Key("Escape");
    ASSERT_TRUE(WaitForClientSize([Maximised](QSize Size) { return Size == Maximised; }))
        << "Esc did not leave full screen for the maximised window";
}

// What the window becomes while step 2 runs, after a click on ステップ３ was
// held: the change, and whether the window shows it.
struct TWindowChange {
    const char* Name;
    void (FitWindowTest::*Apply)();
    bool (FitWindowTest::*Applied)();
};

void PrintTo(const TWindowChange& Change, std::ostream* Out) { *Out << Change.Name; }

class HeldClickFitTest : public FitWindowTest, public ::testing::WithParamInterface<TWindowChange> {
protected:
    // The step whose button the screen shows enabled (during a step, its own
    // button stays enabled), 0 when it cannot tell: the one whose caption is
    // darker than every other by a clear margin. Captions drawn small are
    // grey rather than black once smoothed, but a disabled one is lighter
    // still.
    int EnabledStep(const QImage& Shot)
    {
        if (Shot.isNull() || Shot.size() != ClientSize())
            return 0;
        int Darkest[5] = {};
        for (int Step = 1; Step <= 4; ++Step) {
            const QRect Button = Placed(StepButton(Step), Shot.size());
            const int Inset = std::max(3, Button.height() / 8);
            const QRect Caption = Button.adjusted(Inset, Inset, -Inset, -Inset);
            Darkest[Step] = 255;
            for (int Y = Caption.top(); Y <= Caption.bottom(); ++Y)
                for (int X = Caption.left(); X <= Caption.right(); ++X)
                    Darkest[Step] = std::min(Darkest[Step], qGray(Shot.pixel(X, Y)));
        }
        for (int Step = 1; Step <= 4; ++Step) {
            bool Clear = true;
            for (int Other = 1; Other <= 4; ++Other)
                Clear = Clear && (Other == Step || Darkest[Step] + kCaptionMargin <= Darkest[Other]);
            if (Clear)
                return Step;
        }
        return 0;
    }
    static constexpr int kCaptionMargin = 0x20;
};

// Click ステップ１, ステップ２, then ステップ３ during step 2, and change the
// window before step 2 ends: when it ends, the held click runs step 3, and
// nothing else is clicked (at 1508 x 274 ステップ３'s old place lies over
// 終了; maximised or full screen, over nothing).
TEST_P(HeldClickFitTest, RunsTheStepItWasGivenToWhateverTheWindowBecomes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ClickStep(1);
    ASSERT_TRUE(WaitForEnabledStep(2, kStepMs));
    const QImage AfterStep1 = Look().copy(kPicture);
    ClickStep(2);
    ASSERT_TRUE(WaitFor([&] { return Look().copy(kPicture) != AfterStep1; })) << "step 2 did not start";
    ClickStep(3);
    (this->*GetParam().Apply)();
    ASSERT_TRUE((this->*GetParam().Applied)()) << "the window did not change: " << WindowState();
    // The form is placed anew in the changed window once the window system
    // has caught up with the change.
    QImage During;
    ASSERT_TRUE(WaitFor([&] {
        During = Look();
        return EnabledStep(During) != 0;
    })) << "the form was not shown in the changed window";
    Keep(During, QStringLiteral("held-click-%1-during-step2").arg(QLatin1String(GetParam().Name)));
    ASSERT_EQ(EnabledStep(During), 2) << "step 2 ended before the window changed";

    // Step 3 ends with step 4's button enabled; a click on 終了 ends the program.
    QProcess& Program = FProgram->Process();
    const auto Ended = [&Program] {
        return Program.waitForFinished(0) || Program.state() != QProcess::Running;
    };
    ASSERT_TRUE(WaitFor([&] { return Ended() || EnabledStep(Look()) == 4; }))
        << "neither did step 3 run nor the program end";
    EXPECT_FALSE(Ended()) << "the held click ended the program, exit code " << Program.exitCode();
    Keep(Look(), QStringLiteral("held-click-%1-after").arg(QLatin1String(GetParam().Name)));
}

INSTANTIATE_TEST_SUITE_P(
    WindowChanges, HeldClickFitTest,
    ::testing::Values(TWindowChange{"ResizedTo1508x274", &FitWindowTest::ResizeTo1508x274,
                                    &FitWindowTest::ResizedTo1508x274},
                      TWindowChange{"Maximised", &FitWindowTest::Maximise, &FitWindowTest::Maximised},
                      TWindowChange{"FullScreenByF11", &FitWindowTest::PressF11, &FitWindowTest::FullScreen}),
    [](const ::testing::TestParamInfo<TWindowChange>& Info) { return Info.param.Name; });

// torumika --fullscreen opens on the whole screen; F11 leaves it for the
// window at its design size, one to one.
TEST_F(FitWindowTest, OpensFullScreenWhenAskedAndF11LeavesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--fullscreen")}));
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size == kProjector; })) << "not full screen";
    Key("F11");
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size == kDesign; }))
        << "F11 did not leave full screen";
}

// At a scale factor that makes the design size larger than a small screen
// (1.25 on 1366 x 768), the window opens whole on the screen, its title bar
// and its foot in sight, the form's shape kept.
TEST(SmallScreenTest, AtALargeScaleFactorTheWindowOpensWholeOnTheScreen)
{
    constexpr QSize kSmall{1366, 768};
    TXSession Session(kSmall);
    ASSERT_TRUE(Session.Valid()) << Session.Problem().toStdString();
    QProcess Manager;
    ASSERT_TRUE(Session.StartWindowManager(Manager, kShownMs)) << "openbox does not manage the screen";
    QProcessEnvironment Scaled;
    Scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
    {
        TProgramRun Program(Session, QStringLiteral(TORUMIKA_PROGRAM), Scaled);
        ASSERT_TRUE(Program.Started());
        const QString Window = Session.FindWindow(Program.Process().processId(), kShownMs);
        ASSERT_FALSE(Window.isEmpty()) << Session.Problem().toStdString();
        // xdotool reports a framed window's place beside its frame, so only
        // its size is taken: it leaves room for a title bar.
        constexpr int kTitleRoom = 16;
        QSize Client;
        const bool Whole = WaitFor(
            [&] {
                Client = Session.WindowGeometry(Window).size();
                return Client.width() <= kSmall.width() && Client.height() + kTitleRoom <= kSmall.height();
            },
            kShownMs, kPollMs);
        EXPECT_TRUE(Whole) << "the window is " << Client.width() << " x " << Client.height();
        EXPECT_NEAR(static_cast<double>(Client.width()) / Client.height(),
                    static_cast<double>(kDesign.width()) / kDesign.height(), 0.01);
    }
    Manager.terminate();
    Manager.waitForFinished();
}

// Screen pixels in the highlight's colour (or near it, where the picture is
// magnified by area).
int HighlightPixels(const QImage& Shot)
{
    constexpr int kNear = 24;
    const QRgb Ink = TThetaHighlight::kInk;
    int Count = 0;
    for (int Y = 0; Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X) {
            const QRgb P = Shot.pixel(X, Y);
            Count += std::abs(qRed(P) - qRed(Ink)) < kNear && std::abs(qGreen(P) - qGreen(Ink)) < kNear &&
                     std::abs(qBlue(P) - qBlue(Ink)) < kNear;
        }
    return Count;
}

// The θ control's place in the form at its design size.
QRect ThetaBar()
{
    TVirtualClock Clock;
    const TFormMain Form(Clock);
    const TRect Bar = Form.TrackBarTheta->BoundsRect();
    return {kPanelLeft + Bar.Left, Bar.Top, Bar.Width(), Bar.Height()};
}

// On a projector in full screen, Esc first hides the highlight of θ (the
// teacher only wants the picture back); only the next Esc, with nothing to
// hide, leaves full screen.
TEST_F(FitWindowTest, InFullScreenEscHidesTheHighlightFirstAndThenLeaves)
{
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--fullscreen")}));
    ASSERT_TRUE(FullScreen()) << "not full screen";
    ClickStep(1);
    ASSERT_TRUE(WaitForEnabledStep(2, kStepMs));
    EXPECT_EQ(HighlightPixels(SettledLook()), 0);
    // A click on the track (the control's left half; its value stands on
    // the right), right of the thumb at 0°, moves θ up.
    const QRect Bar = Placed(ThetaBar(), ClientSize());
    ClickAt(QPoint(Bar.left() + Bar.width() / 2, Bar.center().y()));
    if (!WaitFor([this] { return HighlightPixels(Look()) > 0; })) {
        Keep(Look(), QStringLiteral("fit-fullscreen-no-highlight"));
        FAIL() << "θ is not highlighted";
    }

    Key("Escape");
    ASSERT_TRUE(WaitFor([this] { return HighlightPixels(Look()) == 0; })) << "Esc did not hide the highlight";
    QThread::msleep(kSettleMs);
    EXPECT_TRUE(InWmState("FULLSCREEN")) << "the first Esc left full screen";
    EXPECT_EQ(ClientSize(), kProjector);

    Key("Escape");
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size == kDesign; }))
        << "the second Esc did not leave full screen";
}

} // namespace
