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
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "LessonPictures.h"
#include "QtBackend.h"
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
        FProgram = std::make_unique<TProgramRun>(*FSession, QStringLiteral(TORUMIKA_PROGRAM), QProcessEnvironment(),
                                                 Arguments);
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
        const QPoint At = Placed(StepButton(Step), ClientSize()).center();
        FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), FWindow,
                                                   QString::number(At.x()), QString::number(At.y()),
                                                   QStringLiteral("click"), QStringLiteral("1")});
    }

    // Screen pixels of the picture's place that differ from Expected
    // magnified: each shows the picture pixel under its centre.
    int NotMagnified(const QImage& Shot, const QImage& Expected)
    {
        const QRect Place = Placed(kPicture, Shot.size());
        const double S = Scale(Shot.size());
        int Differing = 0;
        for (int Y = 0; Y < Place.height(); ++Y)
            for (int X = 0; X < Place.width(); ++X) {
                const int FromX = std::min(static_cast<int>((X + 0.5) / S), Expected.width() - 1);
                const int FromY = std::min(static_cast<int>((Y + 0.5) / S), Expected.height() - 1);
                Differing += Shot.pixel(Place.left() + X, Place.top() + Y) != Expected.pixel(FromX, FromY);
            }
        return Differing;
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
        FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), FWindow});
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

    bool WaitFor(const std::function<bool()>& Done)
    {
        QElapsedTimer Waited;
        Waited.start();
        while (Waited.elapsed() < kShownMs) {
            if (Done())
                return true;
            QThread::msleep(kPollMs);
        }
        return false;
    }

    // What the window manager and the window system say of the window, for a
    // failure's message.
    std::string WindowState()
    {
        const QString Focus = FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        const QString State = FSession->Tool(
            QStringLiteral("xprop"), {QStringLiteral("-id"), FWindow, QStringLiteral("_NET_WM_STATE")});
        return ("window " + FWindow + ", focus on " + Focus.trimmed() + ", " + State.trimmed()).toStdString();
    }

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
    FSession->Tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), FWindow, QStringLiteral("-b"),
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

// torumika --fullscreen opens on the whole screen; F11 leaves it for the
// window at its design size, one to one.
TEST_F(FitWindowTest, OpensFullScreenWhenAskedAndF11LeavesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--fullscreen")}));
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size == kProjector; })) << "not full screen";
    Key("F11");
    ASSERT_TRUE(WaitForClientSize([](QSize Size) { return Size == kDesign; })) << "F11 did not leave full screen";
}

} // namespace
