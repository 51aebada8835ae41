// The program as it is installed, in a real X server: its window is found,
// clicked and looked at from outside, as a user would, and what it shows is
// held against the lesson's pixel facts and against the same lesson run here
// offscreen.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "QtBackend.h"
#include "XSession.h"

namespace {

// Room for the window at its design size, and at twice that size.
constexpr QSize kScreen{1280, 1024};
constexpr QSize kHighDensityScreen{2200, 1400};
constexpr int kHighDensityScale = 2;

// How long a window may take to show itself or change. Only a failure waits
// this long: the first start of a freshly linked sanitizer build has taken
// over twenty seconds on a busy machine.
constexpr int kWindowShownMs = 60000;
// Steps 2 and 4 take nine seconds at least; a sanitizer build on a busy
// machine may take several times as long.
constexpr int kStepMs = 120000;
constexpr int kPollMs = 250;
// Two looks this far apart that agree mean the window has settled.
constexpr int kSettleMs = 150;
constexpr int kExitMs = 20000;

// Where things are in the window at its design size, by the form's layout
// (the window has no frame here, so these are client coordinates). The panel
// on the right has a one-pixel bevel; the Close button sits in a panel 41
// high on its bottom edge.
constexpr QSize kDesignClientSize(TFormMain::kDesignClientSize.Width, TFormMain::kDesignClientSize.Height);
constexpr int kPanelLeft = kDesignClientSize.width() - TFormMain::kPanelWidth;
constexpr int kWindowHeight = kDesignClientSize.height();
const QRect kDrawingControl(0, 0, kPanelLeft, kWindowHeight);
const QRect kUpperView(0, 0, kPanelLeft, 328);
const QRect kLowerView(0, 329, kPanelLeft, 328);
const QPoint kCosineItem(kPanelLeft + 120, 35);
const QRect kCloseButton(kPanelLeft + 1 + 51, kWindowHeight - 1 - 41 + 9, 75, 25);
QRect StepButton(int Step) { return {kPanelLeft + 60, 150 + 52 * (Step - 1), 75, 25}; }
// The labels box below the step buttons; its square on the left.
const QRect kLabelsBox(kPanelLeft + 60, 358, 75, 17);
const QPoint kLabelsSquare(kPanelLeft + 60 + 7, 358 + 8);
// A look at the box comes this often while waiting for it to change.
constexpr int kBoxLookMs = 50;
// The box acts at once: within a frame of step 2 and the paint after it.
constexpr int kBoxActsMs = 1500;

// A caption drawn in the enabled colour has nearly black pixels; a disabled
// one is drawn in a light grey only. The button's frame, inside its border,
// is not looked at.
constexpr int kCaptionInk = 0x50;
constexpr int kButtonBorder = 3;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGray = 0xFF808080;

enum TChoice { chSine = 0, chCosine = 1 };

const char* ChoiceName(int Choice) { return Choice == chSine ? "sine" : "cosine"; }

// One pixel of the drawing control after a step, at the design size: it has
// the colour, or (Is false) anything but it.
struct TPixelFact {
    int Step;
    int Choice; // -1: either choice
    QPoint At;
    QRgb Colour;
    bool Is;
    const char* What;
};

const TPixelFact kPixelFacts[] = {
    // Step 1: each half-axis leaves out its end pixel.
    {1, -1, {763, 488}, kGray, true, "view 1: x axis, last pixel drawn"},
    {1, -1, {764, 488}, kWhite, true, "view 1: x axis end (764, 488) left out"},
    {1, -1, {569, 548}, kWhite, true, "view 1: z axis end (569, 548) left out"},
    {1, -1, {763, 168}, kGray, true, "view 2: x axis, last pixel drawn"},
    {1, -1, {764, 168}, kWhite, true, "view 2: x axis end (764, 168) left out"},
    {1, -1, {659, 108}, kWhite, true, "view 2: y axis end (659, 108) left out"},
    // Step 3: the upright segment of 60 degrees, drawn from its top Q to P on
    // the circle; P keeps the circle's blue.
    {3, chSine, {638, 436}, kRed, true, "view 1: 60-degree segment starts at (638, 436)"},
    {3, chSine, {664, 401}, kBlue, true, "view 1: 60-degree segment ends at P (664, 401)"},
    {3, chSine, {690, 47}, kRed, true, "view 2: 60-degree segment starts at (690, 47)"},
    {3, chSine, {690, 90}, kRed, true, "view 2: 60-degree segment"},
    {3, chSine, {690, 133}, kBlue, true, "view 2: 60-degree segment ends at P (690, 133)"},
    {3, chCosine, {649, 421}, kRed, true, "view 1: 60-degree segment starts at (649, 421)"},
    {3, chCosine, {664, 401}, kBlue, true, "view 1: 60-degree segment ends at P (664, 401)"},
    {3, chCosine, {690, 83}, kRed, true, "view 2: 60-degree segment starts at (690, 83)"},
    {3, chCosine, {690, 110}, kRed, true, "view 2: 60-degree segment"},
    {3, chCosine, {690, 133}, kBlue, true, "view 2: 60-degree segment ends at P (690, 133)"},
    // Step 4, view 2: the feet of angle 0 at (118, 201) and of 2 pi at
    // (743, 206) end the blue base lines, which leave them out; each segment
    // runs from its foot up to its top, which is left out.
    {4, chSine, {118, 201}, kWhite, true, "foot of angle 0: height 0, base line end left out"},
    {4, chSine, {119, 201}, kBlue, true, "base line of the first phase reaches the foot of angle 0"},
    {4, chSine, {743, 206}, kWhite, true, "foot of 2 pi: height 0, base line end left out"},
    {4, chSine, {742, 206}, kBlue, true, "base line of the second phase reaches the foot of 2 pi"},
    {4, chSine, {270, 105}, kRed, true, "segment of 88 degrees: last pixel below its top (270, 104)"},
    {4, chSine, {270, 104}, kRed, false, "segment of 88 degrees: top left out"},
    {4, chSine, {270, 150}, kRed, true, "segment of 88 degrees"},
    {4, chCosine, {118, 201}, kRed, true, "segment of angle 0 starts at its foot (118, 201)"},
    {4, chCosine, {118, 102}, kRed, true, "segment of angle 0: last pixel below its top (118, 101)"},
    {4, chCosine, {118, 101}, kWhite, true, "segment of angle 0: top left out"},
    {4, chCosine, {743, 206}, kRed, true, "segment of 2 pi starts at its foot (743, 206)"},
    {4, chCosine, {743, 107}, kRed, true, "segment of 2 pi: last pixel below its top (743, 106)"},
    {4, chCosine, {743, 106}, kWhite, true, "segment of 2 pi: top left out"},
};

// The blue pixels of the circle (view 1) and the oval (view 2) after step 1.
struct TExtentFact {
    QRect View;
    QRect Extent;
    const char* What;
};

const TExtentFact kCircleExtents[] = {
    {kLowerView, QRect(QPoint(514, 388), QPoint(714, 588)), "view 1: circle, columns 514-714, rows 388-588"},
    {kUpperView, QRect(QPoint(510, 128), QPoint(718, 208)), "view 2: oval, columns 510-718, rows 128-208"},
};

QRect ColourExtent(const QImage& Picture, QRgb Colour, const QRect& Area)
{
    QRect Extent;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Picture.pixel(X, Y) == Colour)
                Extent |= QRect(X, Y, 1, 1);
    return Extent;
}

bool AllOfColour(const QImage& Picture, QRgb Colour, const QRect& Area)
{
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Picture.pixel(X, Y) != Colour)
                return false;
    return true;
}

QString Hex(QRgb Colour) { return QStringLiteral("#%1").arg(Colour & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// The pictures the lesson leaves after steps 1 to 4, run here on the
// offscreen platform with a virtual clock: what the window must show.
std::vector<QImage> ReferencePictures(int Choice)
{
    TVirtualClock Clock;
    TFormMain Form(Clock);
    Form.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QCoreApplication::processEvents();
    if (Choice == chCosine)
        QtRadioItem(*Form.RadioGroupSinCos, 1)->click();
    std::vector<QImage> Pictures;
    for (TButton* Button : {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4}) {
        QtButton(*Button)->click();
        Pictures.push_back(QtPicture(*Form.QuorImage).copy());
    }
    return Pictures;
}

// Where Shown and Expected differ, each picture pixel of Expected being
// shown as a Scale x Scale block.
struct TDifference {
    int Pixels = 0;
    QPoint First;
};

TDifference Compare(const QImage& Shown, const QImage& Expected, int Scale)
{
    TDifference Difference;
    for (int Y = 0; Y < Expected.height() * Scale; ++Y)
        for (int X = 0; X < Expected.width() * Scale; ++X)
            if (Shown.pixel(X, Y) != Expected.pixel(X / Scale, Y / Scale) && Difference.Pixels++ == 0)
                Difference.First = QPoint(X, Y);
    return Difference;
}

// The lesson window of one run of the program, seen and used from outside.
class LessonWindowTest : public ::testing::Test {
protected:
    void Open(QSize Screen, int Scale = 1, const QStringList& Arguments = {})
    {
        FScale = Scale;
        FSession = std::make_unique<TXSession>(Screen);
        ASSERT_TRUE(FSession->Valid()) << FSession->Problem().toStdString();
        QProcessEnvironment Extra;
        if (Scale != 1)
            Extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(Scale));
        FProgram =
            std::make_unique<TProgramRun>(*FSession, QStringLiteral(TORUMIKA_PROGRAM), Extra, Arguments);
        ASSERT_TRUE(FProgram->Started()) << "cannot start " << TORUMIKA_PROGRAM;
        FWindow = FSession->FindWindow(FProgram->Process().processId(), kWindowShownMs);
        ASSERT_FALSE(FWindow.isEmpty()) << FSession->Problem().toStdString() << "\n"
                                        << FProgram->Errors().toStdString();
        // The window is painted once the step 1 button shows as enabled.
        ASSERT_TRUE(WaitForEnabledStep(1, kWindowShownMs));
    }

    QPoint Scaled(QPoint At) const { return At * FScale; }
    QRect Scaled(const QRect& Area) const { return {Area.topLeft() * FScale, Area.size() * FScale}; }

    QImage Look() { return FSession->Grab(FWindow); }

    // Looks until two looks a moment apart agree, or for as long as a step
    // may take.
    QImage SettledLook()
    {
        QElapsedTimer Waited;
        Waited.start();
        QImage Previous = Look();
        for (;;) {
            QThread::msleep(kSettleMs);
            QImage Current = Look();
            if (Current == Previous || Waited.elapsed() > kStepMs)
                return Current;
            Previous = std::move(Current);
        }
    }

    bool CaptionInked(const QImage& Shot, int Step) const
    {
        const int Inset = kButtonBorder * FScale;
        const QRect Caption = Scaled(StepButton(Step)).adjusted(Inset, Inset, -Inset, -Inset);
        for (int Y = Caption.top(); Y <= Caption.bottom(); ++Y)
            for (int X = Caption.left(); X <= Caption.right(); ++X)
                if (qRed(Shot.pixel(X, Y)) < kCaptionInk && qGreen(Shot.pixel(X, Y)) < kCaptionInk &&
                    qBlue(Shot.pixel(X, Y)) < kCaptionInk)
                    return true;
        return false;
    }

    // The step buttons that show as enabled.
    std::set<int> EnabledSteps(const QImage& Shot) const
    {
        std::set<int> Enabled;
        for (int Step = 1; Step <= 4; ++Step)
            if (CaptionInked(Shot, Step))
                Enabled.insert(Step);
        return Enabled;
    }

    // A step has ended when the next step's button shows as the one enabled.
    bool WaitForEnabledStep(int Step, int TimeoutMs)
    {
        QElapsedTimer Waited;
        Waited.start();
        while (Waited.elapsed() < TimeoutMs) {
            const QImage Shot = Look();
            if (!Shot.isNull() && EnabledSteps(Shot) == std::set<int>{Step})
                return true;
            QThread::msleep(kPollMs);
        }
        return false;
    }

    void Click(QPoint At) { FSession->Click(FWindow, Scaled(At)); }

    // Presses the step's button, waits for the step to end and returns the
    // drawing control as the screen then shows it.
    QImage RunStep(int Step)
    {
        Click(StepButton(Step).center());
        EXPECT_TRUE(WaitForEnabledStep(Step % 4 + 1, kStepMs)) << "step " << Step << " did not end";
        FLastLook = SettledLook();
        return FLastLook.copy(Scaled(kDrawingControl));
    }

    // Keeps a look for people to inspect, beside the test's other output.
    static void Keep(const QImage& Shot, const QString& Name)
    {
        QDir().mkpath(QStringLiteral("e2e-shots"));
        Shot.save(QStringLiteral("e2e-shots/%1.png").arg(Name));
    }

    int FScale = 1;
    // The whole window as it looked after the latest step.
    QImage FLastLook;
    std::unique_ptr<TXSession> FSession;
    std::unique_ptr<TProgramRun> FProgram;
    QString FWindow;
};

TEST_F(LessonWindowTest, ShowsTheLessonForSineThenCosineAndEndsOnClose)
{
    ASSERT_NO_FATAL_FAILURE(Open(kScreen));

    EXPECT_EQ(FSession->WindowName(FWindow).toStdString(), "\u3000トルミカ");
    EXPECT_EQ(FSession->WindowGeometry(FWindow).size(), kDesignClientSize);

    const QImage Start = SettledLook();
    EXPECT_EQ(EnabledSteps(Start), std::set<int>{1}) << "only ステップ１ is enabled at start";
    // Before step 1 the drawing control holds no picture: it shows the
    // window's background, the colour the panel shows below its buttons.
    const QRgb Background = Start.pixel(kPanelLeft + 90, 500);
    EXPECT_TRUE(AllOfColour(Start, Background, kDrawingControl))
        << "the drawing control is not empty at start";

    for (int Choice : {chSine, chCosine}) {
        SCOPED_TRACE(ChoiceName(Choice));
        const std::vector<QImage> Expected = ReferencePictures(Choice);
        if (Choice == chCosine) {
            Click(kCosineItem);
            ASSERT_TRUE(WaitForEnabledStep(1, kWindowShownMs));
        }
        for (int Step = 1; Step <= 4; ++Step) {
            SCOPED_TRACE(testing::Message() << "after step " << Step);
            const QImage Shown = RunStep(Step);
            Keep(Shown, QStringLiteral("%1-step%2").arg(QLatin1String(ChoiceName(Choice))).arg(Step));
            if (Step == 4)
                Keep(FLastLook, QStringLiteral("%1-window").arg(QLatin1String(ChoiceName(Choice))));

            for (const TPixelFact& Fact : kPixelFacts) {
                if (Fact.Step != Step || (Fact.Choice != -1 && Fact.Choice != Choice))
                    continue;
                const QRgb Colour = Shown.pixel(Fact.At);
                EXPECT_EQ(Colour == Fact.Colour, Fact.Is)
                    << Fact.What << ": pixel (" << Fact.At.x() << ", " << Fact.At.y() << ") is "
                    << Hex(Colour).toStdString() << (Fact.Is ? ", not " : ", should not be ")
                    << Hex(Fact.Colour).toStdString();
            }
            if (Step == 1) {
                for (const TExtentFact& Fact : kCircleExtents)
                    EXPECT_EQ(ColourExtent(Shown, kBlue, Fact.View), Fact.Extent) << Fact.What;
            }

            const TDifference Difference = Compare(Shown, Expected[Step - 1], 1);
            EXPECT_EQ(Difference.Pixels, 0)
                << "the window does not show the lesson's picture; first difference at ("
                << Difference.First.x() << ", " << Difference.First.y() << ")";
        }
    }

    Click(kCloseButton.center());
    ASSERT_TRUE(FProgram->Process().waitForFinished(kExitMs)) << "終了 did not end the program";
    EXPECT_EQ(FProgram->Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FProgram->Process().exitCode(), 0);
}

TEST_F(LessonWindowTest, CarriesTheSixteenColourIconOfThirtyTwoPixels)
{
    ASSERT_NO_FATAL_FAILURE(Open(kScreen));
    // _NET_WM_ICON holds, one after another, width, height and the ARGB
    // pixels of each size the window offers.
    const QString Property =
        FSession->Tool(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), FWindow, QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"),
                        QStringLiteral("32c"), QStringLiteral("=$0+"), QStringLiteral("_NET_WM_ICON")});
    std::vector<quint32> Values;
    for (const QString& Item : Property.section(QLatin1Char('='), 1).split(QLatin1Char(',')))
        Values.push_back(Item.trimmed().toUInt());
    bool Found32 = false;
    for (std::size_t I = 0; I + 2 <= Values.size();) {
        const quint32 Width = Values[I];
        const quint32 Height = Values[I + 1];
        const std::size_t Pixels = std::size_t(Width) * Height;
        ASSERT_LE(I + 2 + Pixels, Values.size()) << "icon data cut short";
        if (Width == 32 && Height == 32) {
            Found32 = true;
            std::set<quint32> Colours(Values.begin() + I + 2, Values.begin() + I + 2 + Pixels);
            EXPECT_LE(Colours.size(), 16u) << "the 32 x 32 icon has more than 16 colours";
        }
        I += 2 + Pixels;
    }
    EXPECT_TRUE(Found32) << "the window offers no 32 x 32 icon";
}

// The labels box acts at once while a step runs: the box shows the change
// and the step runs on, while a click on the next step's button, given
// first, waits for the step to end and then runs that step.
TEST_F(LessonWindowTest, TheLabelsBoxActsDuringAStepWhileAStepClickIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(Open(kScreen));
    const QImage Unchecked = Look().copy(kLabelsBox);
    RunStep(1);
    Click(StepButton(2).center());
    QThread::msleep(1000);
    Click(StepButton(3).center());
    Click(kLabelsSquare);
    QElapsedTimer Waited;
    Waited.start();
    QImage Shot = Look();
    while (Shot.copy(kLabelsBox) == Unchecked && Waited.elapsed() < kBoxActsMs) {
        QThread::msleep(kBoxLookMs);
        Shot = Look();
    }
    Keep(Shot, QStringLiteral("labels-during-step2"));
    EXPECT_NE(Shot.copy(kLabelsBox), Unchecked) << "the box did not change at once";
    EXPECT_EQ(EnabledSteps(Shot), std::set<int>{2}) << "step 2 still runs: the click on step 3 is held";
    ASSERT_TRUE(WaitForEnabledStep(4, 2 * kStepMs)) << "the held click did not run step 3 after step 2";
    Keep(SettledLook(), QStringLiteral("labels-after-step3"));
    EXPECT_NE(Look().copy(kLabelsBox), Unchecked) << "the box stays checked";
}

// The pace in the real window: P pauses step 2 and the screen keeps its
// frame; the pause button resumes it and the step ends with its picture; R
// runs it again to the same picture; "終了" during a pause ends the program
// at once.
TEST_F(LessonWindowTest, PausesReplaysAndClosesDuringAPause)
{
    const QRect PauseButton(kPanelLeft + 60, 410, 75, 25);
    ASSERT_NO_FATAL_FAILURE(Open(kScreen));
    const std::vector<QImage> Expected = ReferencePictures(chSine);
    RunStep(1);
    const QImage Running = Look().copy(PauseButton);
    QElapsedTimer Step;
    Step.start();
    Click(StepButton(2).center());
    QThread::msleep(1000);
    FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("p")});
    QThread::msleep(300);
    const QImage Paused = Look();
    QThread::msleep(2000);
    const QImage StillPaused = Look();
    Keep(StillPaused, QStringLiteral("pace-paused"));
    EXPECT_NE(Paused.copy(PauseButton), Running) << "the button says 再開";
    EXPECT_EQ(StillPaused.copy(kDrawingControl), Paused.copy(kDrawingControl)) << "the frame is kept";
    EXPECT_EQ(EnabledSteps(StillPaused), std::set<int>{2}) << "step 2 is still running";
    Click(PauseButton.center());
    ASSERT_TRUE(WaitForEnabledStep(3, 2 * kStepMs));
    EXPECT_GE(Step.elapsed(), 9000 + 2300) << "the pause lengthened the step";
    const TDifference AfterPause = Compare(SettledLook().copy(kDrawingControl), Expected[1], 1);
    EXPECT_EQ(AfterPause.Pixels, 0) << "the picture after step 2 with a pause";

    FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("r")});
    QThread::msleep(1000);
    EXPECT_NE(Look().copy(kDrawingControl), FLastLook.copy(kDrawingControl)) << "R runs step 2 again";
    QThread::msleep(9500);
    const QImage Replayed = SettledLook();
    Keep(Replayed, QStringLiteral("pace-replayed"));
    EXPECT_EQ(Compare(Replayed.copy(kDrawingControl), Expected[1], 1).Pixels, 0) << "the same picture again";
    EXPECT_EQ(EnabledSteps(Replayed), std::set<int>{3});

    FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("r")});
    QThread::msleep(1000);
    FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("p")});
    QThread::msleep(300);
    QElapsedTimer Closing;
    Closing.start();
    Click(kCloseButton.center());
    ASSERT_TRUE(FProgram->Process().waitForFinished(kStepMs)) << "the program lives on";
    EXPECT_LT(Closing.elapsed(), 2000) << "closed at once, not after the paused step";
    EXPECT_EQ(FProgram->Process().exitCode(), 0);
}

// torumika --labels opens with the box checked.
TEST_F(LessonWindowTest, StartsWithTheLabelsOnWhenAsked)
{
    ASSERT_NO_FATAL_FAILURE(Open(kScreen));
    const QImage Unchecked = SettledLook().copy(kLabelsBox);
    FProgram.reset();
    ASSERT_NO_FATAL_FAILURE(Open(kScreen, 1, {QStringLiteral("--labels")}));
    EXPECT_NE(SettledLook().copy(kLabelsBox), Unchecked);
}

// With QT_SCALE_FACTOR=2 everything is laid out at twice the size and each
// pixel of the lesson's picture is shown as a sharp 2 x 2 block; the picture
// itself is drawn at the design size, as without scaling.
TEST_F(LessonWindowTest, DoublesOnAHighDensityScreenWithoutBlur)
{
    ASSERT_NO_FATAL_FAILURE(Open(kHighDensityScreen, kHighDensityScale));
    EXPECT_EQ(FSession->WindowGeometry(FWindow).size(), kDesignClientSize * kHighDensityScale);

    const std::vector<QImage> Expected = ReferencePictures(chSine);
    // Step 2 repaints the changed parts of the picture only, many times over.
    for (int Step = 1; Step <= 2; ++Step) {
        SCOPED_TRACE(testing::Message() << "after step " << Step);
        const QImage Shown = RunStep(Step);
        Keep(Shown, QStringLiteral("scale2-sine-step%1").arg(Step));
        const TDifference Difference = Compare(Shown, Expected[Step - 1], kHighDensityScale);
        const int X = Difference.First.x() / kHighDensityScale;
        const int Y = Difference.First.y() / kHighDensityScale;
        EXPECT_EQ(Difference.Pixels, 0)
            << "screen pixels that differ; the first shows picture pixel (" << X << ", " << Y << ")";
    }
}

// Destroyed from outside (a script's or a task manager's "close window"), the
// window takes the program with it, at once when idle and when the running
// step has returned otherwise.
TEST_F(LessonWindowTest, EndsWhenItsWindowIsDestroyedFromOutside)
{
    for (const bool DuringStep : {false, true}) {
        SCOPED_TRACE(DuringStep ? "during step 2" : "idle");
        ASSERT_NO_FATAL_FAILURE(Open(kScreen));
        if (DuringStep) {
            RunStep(1);
            Click(StepButton(2).center());
            // Step 2 runs for nine seconds: the window goes in the middle of it.
            QThread::msleep(1000);
        }
        FSession->Tool(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), FWindow});
        ASSERT_TRUE(FProgram->Process().waitForFinished(kStepMs))
            << "the program lives on without its window";
        EXPECT_EQ(FProgram->Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FProgram->Process().exitCode(), 0);
    }
}

// Under a window manager that adds a frame, the window as a whole, frame
// included, opens centred on the screen.
TEST_F(LessonWindowTest, OpensCentredWithItsFrame)
{
    FSession = std::make_unique<TXSession>(kScreen);
    ASSERT_TRUE(FSession->Valid()) << FSession->Problem().toStdString();
    QProcess Manager;
    ASSERT_TRUE(FSession->StartWindowManager(Manager, kWindowShownMs))
        << "openbox does not manage the screen";

    FProgram = std::make_unique<TProgramRun>(*FSession, QStringLiteral(TORUMIKA_PROGRAM));
    FWindow = FSession->FindWindow(FProgram->Process().processId(), kWindowShownMs);
    ASSERT_FALSE(FWindow.isEmpty()) << FSession->Problem().toStdString();
    // The frame's margins come as the window manager adopts the window; give
    // the program a moment to settle its place.
    QRect Frame;
    for (int Look = 0; Look < 20; ++Look) {
        QThread::msleep(kPollMs);
        const QStringList Extents =
            FSession
                ->Tool(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), FWindow, QStringLiteral("_NET_FRAME_EXTENTS")})
                .section(QLatin1Char('='), 1)
                .split(QLatin1Char(','));
        if (Extents.size() != 4)
            continue;
        // xwininfo tells where the client area really is on the screen
        // (xdotool's geometry is muddled by the frame).
        const QString Info = FSession->Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), FWindow});
        const auto Value = [&Info](const char* Name) {
            return Info.section(QLatin1String(Name), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        };
        const QRect Client(Value("Absolute upper-left X:"), Value("Absolute upper-left Y:"), Value("Width:"),
                           Value("Height:"));
        Frame =
            Client.adjusted(-Extents[0].toInt(), -Extents[2].toInt(), Extents[1].toInt(), Extents[3].toInt());
    }
    ASSERT_FALSE(Frame.isNull()) << "the window manager gave the window no frame";
    const QPoint Off = Frame.center() - QRect(QPoint(0, 0), kScreen).center();
    EXPECT_LE(std::abs(Off.x()), 1) << "frame at x " << Frame.x() << ", width " << Frame.width();
    EXPECT_LE(std::abs(Off.y()), 1) << "frame at y " << Frame.y() << ", height " << Frame.height();
    Manager.terminate();
    Manager.waitForFinished();
}

// A display number no X server on this machine serves (none has its socket
// or its lock), so that a test may count on reaching none there.
std::string UnservedDisplay()
{
    for (int Number = 99; Number < 1000; ++Number) {
        const std::string Id = std::to_string(Number);
        if (!QFileInfo::exists(QString::fromStdString("/tmp/.X11-unix/X" + Id)) &&
            !QFileInfo::exists(QString::fromStdString("/tmp/.X" + Id + "-lock")))
            return ":" + Id;
    }
    return ":999";
}

// Without a display to reach, the program says so in one line and ends with
// exit code 1, rather than the toolkit's abort.
TEST(LessonWindowStart, SaysInOneLineThatNoDisplayCanBeReached)
{
    struct TCase {
        const char* Variable;
        std::string Value;
        std::string Said;
    };
    const std::string Unserved = UnservedDisplay();
    const TCase Cases[] = {
        {"DISPLAY", Unserved, "could not connect to display " + Unserved},
        {"DISPLAY", "no such::display", "could not connect to display"},
        {"QT_QPA_PLATFORM", "bogus", "bogus"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Variable << "=" << Case.Value);
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        Environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(Unserved));
        Environment.insert(QString::fromLatin1(Case.Variable), QString::fromStdString(Case.Value));
        QProcess Program;
        Program.setProcessEnvironment(Environment);
        Program.start(QStringLiteral(TORUMIKA_PROGRAM), {});
        ASSERT_TRUE(Program.waitForFinished(kExitMs));
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 1);
        const QString Said = QString::fromLocal8Bit(Program.readAllStandardError());
        EXPECT_EQ(Said.count(QLatin1Char('\n')), 1) << Said.toStdString();
        EXPECT_TRUE(Said.startsWith(QLatin1String("torumika: cannot start: "))) << Said.toStdString();
        EXPECT_TRUE(Said.contains(QString::fromStdString(Case.Said))) << Said.toStdString();
    }
}

// An option the program does not know is said in one line, exit code 2.
TEST(LessonWindowStart, RefusesAnUnknownOptionInOneLine)
{
    const struct {
        const char* Option;
        const char* Said;
    } Cases[] = {
        {"--label", "unknown option '--label'"},
        {"-l", "unknown option '-l'"},
        {"labels", "unexpected argument 'labels'"},
    };
    for (const auto& [Option, Said] : Cases) {
        SCOPED_TRACE(Option);
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess Program;
        Program.setProcessEnvironment(Environment);
        Program.start(QStringLiteral(TORUMIKA_PROGRAM), {QString::fromLatin1(Option)});
        ASSERT_TRUE(Program.waitForFinished(kExitMs));
        EXPECT_EQ(Program.exitCode(), 2);
        // The toolkit may have warned before (no XDG_RUNTIME_DIR, say): the
        // program's own word is the last line.
        const QStringList Lines = QString::fromLocal8Bit(Program.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(Lines.isEmpty());
        EXPECT_EQ(Lines.last().toStdString(),
                  std::string("torumika: ") + Said +
                      " (usage: torumika [--labels] [--large-labels] [--fullscreen] [--angle deg|rad] "
                      "[--sound] [--lang en|ja] | --help | "
                      "--version)");
    }
}

// A language the program lacks, or none, is said in one line, exit code 2.
TEST(LessonWindowStart, RefusesABadLanguageInOneLine)
{
    const struct {
        QStringList Args;
        const char* Said;
    } Cases[] = {
        {{"--lang", "fr"}, "torumika: --lang 'fr': choose en or ja"},
        {{"--lang=EN"}, "torumika: --lang 'EN': choose en or ja"},
        {{"--lang="}, "torumika: --lang '': choose en or ja"},
        {{"--labels", "--lang"}, "torumika: --lang needs a value: en|ja"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args.join(' ').toStdString());
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess Program;
        Program.setProcessEnvironment(Environment);
        Program.start(QStringLiteral(TORUMIKA_PROGRAM), Case.Args);
        ASSERT_TRUE(Program.waitForFinished(kExitMs));
        EXPECT_EQ(Program.exitCode(), 2);
        const QStringList Said = QString::fromLocal8Bit(Program.readAllStandardError())
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(Said.isEmpty());
        EXPECT_EQ(Said.last().toStdString(),
                  std::string(Case.Said) + " (usage: torumika [--labels] [--large-labels] [--fullscreen] "
                                           "[--angle deg|rad] [--sound] [--lang en|ja] | --help | "
                                           "--version)");
    }
}

} // namespace
