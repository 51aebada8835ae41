// Runs the real lesson on the real clock, as a user sees it, and reports for
// every step how long it took against its floor, how many pictures it
// presented and how much of the processor the program used meanwhile.
//
//   lesson_realtime                    every platform: offscreen, and xcb when
//                                      DISPLAY is set; each in its own process
//   lesson_realtime --platform NAME    that platform only, in this process
//   lesson_realtime --verify ...       instead of timing, checks the screen
//                                      against the picture (slow)
//   lesson_realtime --labels ...       with the window's labels box on
//   lesson_realtime --pace             the class's pace on offscreen: steps 2
//                                      to 4 as they are, then each paused for 2 s,
//                                      then at 1/2 x and 1/4 x, against their
//                                      floors plus the pause, or times the speed
//
// Each platform runs steps 1 to 4 with the sine, then again with the cosine.
// One line per step, one summary line per platform, and last:
//   lesson: worst_step_ratio=R cpu_share=C
// R is the largest wall time over floor of steps 2 to 4; C is the process's
// CPU time over wall time, summed over every step run. With --verify the
// last line is "verify: mismatches=N", and the exit status 1 when N > 0.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "FormMain.h"
#include "FrameTimer.h"
#include "LessonWindow.h"
#include "QtBackend.h"
#include "SystemClock.h"

namespace {

// Clicks the step's button, then runs the window's event loop until the step
// has ended, its frames drawn by the window's loop as in the program.
void ClickStep(TFormMain& Form, TButton& Button)
{
    QtButton(Button)->click();
    while (Form.StepRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Frames and frame lengths of the animated steps; their product is the least
// time a step can take.
constexpr double kFrameSeconds = 0.1;
constexpr double kTurnFrameSeconds = 0.01;
constexpr int kStep2Frames = 90;
constexpr int kStep3Frames = 91;
constexpr int kStep4Frames = 89;
constexpr double kStep2FloorSeconds = kStep2Frames * kFrameSeconds;
constexpr double kStep3FloorSeconds = kStep3Frames * kTurnFrameSeconds;
constexpr double kStep4FloorSeconds = kStep4Frames * kFrameSeconds;
// Step 1 has no frames and no floor.
constexpr double kStepFloorSeconds[] = {0.0, kStep2FloorSeconds, kStep3FloorSeconds, kStep4FloorSeconds};
// A user's pause between two clicks: the window paints what the step left
// and idles. It is not counted in any step.
constexpr int kPauseBetweenStepsMs = 100;

// How often the screen is looked at during a step; the timer fires between
// the lesson's frames, when the window's loop runs.
constexpr int kBetweenRepaintsCheckMs = 3;

constexpr char kLessonPrefix[] = "lesson:";
constexpr char kStepPrefix[] = "step:";
constexpr char kVerifyPrefix[] = "verify:";

double ProcessCpuSeconds()
{
    timespec Time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1e-9;
}

// Wall time, CPU time and the worst ratio over a set of steps.
struct TTotals {
    double WallSeconds = 0;
    double CpuSeconds = 0;
    double WorstRatio = 0;

    void AddStep(double Wall, double Cpu, double FloorSeconds)
    {
        WallSeconds += Wall;
        CpuSeconds += Cpu;
        if (FloorSeconds > 0)
            WorstRatio = std::max(WorstRatio, Wall / FloorSeconds);
    }
    void Add(const TTotals& Other)
    {
        WallSeconds += Other.WallSeconds;
        CpuSeconds += Other.CpuSeconds;
        WorstRatio = std::max(WorstRatio, Other.WorstRatio);
    }
    double CpuShare() const { return WallSeconds > 0 ? CpuSeconds / WallSeconds : 0.0; }
};

// Counts the drawing control's repaints (the lesson's moments) and its
// presents (the paints that reach the window system, at most one per display
// frame), and how much of the control a present covers.
class TRepaintMeter : public QObject {
public:
    TRepaintMeter(QWidget& Window, TImage& Image) : FImage(*QtWidget(Image))
    {
        Q_UNUSED(Window);
        FImage.installEventFilter(this);
        Image.OnRepaint = [this] { ++FCount; };
    }
    ~TRepaintMeter() override { FImage.removeEventFilter(this); }

    void Reset()
    {
        FCount = 0;
        FPaints = 0;
        FPaintedPixels = 0;
    }
    int Count() const { return FCount; }
    int Paints() const { return FPaints; }
    // The mean share of the control's area that a paint covered.
    double PaintedShare() const
    {
        const double Whole = static_cast<double>(FImage.width()) * FImage.height();
        return FPaints > 0 && Whole > 0 ? FPaintedPixels / FPaints / Whole : 0.0;
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == &FImage && Event->type() == QEvent::Paint) {
            ++FPaints;
            for (const QRect& Area : static_cast<QPaintEvent*>(Event)->region())
                FPaintedPixels += static_cast<double>(Area.width()) * Area.height();
        }
        return false;
    }

private:
    QWidget& FImage;
    int FCount = 0;
    int FPaints = 0;
    double FPaintedPixels = 0;
};

// Compares what the window shows of the drawing control with its picture.
// The window presents at most once per display frame, so the screen may lag
// the lesson by a frame, but whatever it shows is the picture of one of the
// lesson's repaints (or the picture before the step), never drawing caught
// between two of them; once a repaint is a few frames old with none after
// it, the screen shows it; once the window has idled after a step, the
// screen shows the bitmap as it is.
class TScreenCheck : public QObject {
public:
    explicit TScreenCheck(TFormMain& Form) : FForm(Form)
    {
        FForm.QuorImage->OnRepaint = [this] {
            if (!FEveryRepaint)
                return;
            FLastRepainted = Bitmap().copy();
            FMoments.insert(Key(FLastRepainted));
            FSinceRepaint.start();
            FLookedOld = false;
        };
        FBetweenRepaints.setInterval(kBetweenRepaintsCheckMs);
        FBetweenRepaints.setTimerType(Qt::PreciseTimer);
        connect(&FBetweenRepaints, &QTimer::timeout, this, [this] {
            const QImage Shown = Screen();
            // Settled once a look has already found the repaint that old: the
            // present's own timer may come after this one in the same turn.
            const bool Old = FSinceRepaint.isValid() && FSinceRepaint.elapsed() >= kSettledMs;
            if (Old && FLookedOld)
                Check(Shown, FLastRepainted, FSettled);
            FLookedOld = Old;
            ++FAnyMoment.Checked;
            const QByteArray Looked = Key(Shown);
            FAnyMoment.Mismatched += !FMoments.contains(Looked);
            ++FWholeFrame.Checked;
            FWholeFrame.Mismatched += !FWhole.contains(Looked);
        });
    }

    struct TTally {
        int Checked = 0;
        int Mismatched = 0;
    };

    // Around a step: the screen before it is the idle window's, and the
    // window idles before the screen after it is looked at.
    // EveryRepaint: each repaint is kept as a moment; without it (step 3,
    // whose 46 repaints a frame no copy could keep up with) only whole
    // frames are, and the looks compare with them alone.
    void StepStarts(bool EveryRepaint)
    {
        FEveryRepaint = EveryRepaint;
        FAnyMoment = FSettled = FAfterStep = FWholeFrame = {};
        FLastRepainted = Bitmap().copy();
        FMoments = {Key(FLastRepainted)};
        FWhole = FMoments;
        FSinceRepaint.invalidate();
        FBetweenRepaints.start();
    }
    void StepEnded()
    {
        FBetweenRepaints.stop();
        QTest::qWait(kPauseBetweenStepsMs);
        Check(Screen(), Bitmap(), FAfterStep);
    }
    // The lesson has finished drawing a frame (the program's loop has
    // returned to the event loop): the last repaint is a whole frame, as
    // the screen may show it. A repaint inside a frame (the erase before a
    // redraw) is a moment but no whole frame.
    // Without every repaint kept, the picture as the frame ends stands for
    // its last repaint: steps 3 and 4 draw nothing after a frame's last
    // repaint before its end.
    void FrameWhole()
    {
        if (!FEveryRepaint)
            FLastRepainted = Bitmap().copy();
        FWhole.insert(Key(FLastRepainted));
        if (!FEveryRepaint)
            FMoments.insert(Key(FLastRepainted));
    }
    const TTally& WholeFrame() const { return FWholeFrame; }
    const TTally& AnyMoment() const { return FAnyMoment; }
    const TTally& Settled() const { return FSettled; }
    const TTally& AfterStep() const { return FAfterStep; }

private:
    // A repaint this old with none after it is on the screen: a few frames
    // of any display, and the time to present one.
    static constexpr qint64 kSettledMs = 60;

    const QImage& Bitmap() const
    {
        FForm.QuorImage->Canvas();
        return QtPicture(*FForm.QuorImage);
    }

    // The colours of a picture alone, as the screen gives them back.
    static QByteArray Key(const QImage& Picture)
    {
        QImage Opaque = Picture.convertToFormat(QImage::Format_RGB32);
        for (int Y = 0; Y < Opaque.height(); ++Y) {
            auto* Row = reinterpret_cast<QRgb*>(Opaque.scanLine(Y));
            for (int X = 0; X < Opaque.width(); ++X)
                Row[X] |= 0xFF000000u;
        }
        return QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(Opaque.constBits()), Opaque.sizeInBytes()),
            QCryptographicHash::Sha1);
    }

    QImage Screen() const
    {
        QWidget* Window = QtWidget(FForm);
        const QPoint At = QtWidget(*FForm.QuorImage)->mapTo(Window, QPoint(0, 0));
        const QImage& Picture = Bitmap();
        return Window->screen()
            ->grabWindow(Window->winId(), At.x(), At.y(), Picture.width(), Picture.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static void Check(const QImage& Shown, const QImage& Expected, TTally& Tally)
    {
        ++Tally.Checked;
        if (Shown.size() != Expected.size()) {
            ++Tally.Mismatched;
            return;
        }
        for (int Y = 0; Y < Expected.height(); ++Y) {
            const auto* ShownRow = reinterpret_cast<const QRgb*>(Shown.constScanLine(Y));
            const auto* ExpectedRow = reinterpret_cast<const QRgb*>(Expected.constScanLine(Y));
            for (int X = 0; X < Expected.width(); ++X) {
                if (((ShownRow[X] ^ ExpectedRow[X]) & RGB_MASK) != 0) {
                    ++Tally.Mismatched;
                    return;
                }
            }
        }
    }

    TFormMain& FForm;
    QImage FLastRepainted;
    QSet<QByteArray> FMoments;
    QSet<QByteArray> FWhole;
    bool FEveryRepaint = true;
    QElapsedTimer FSinceRepaint;
    bool FLookedOld = false;
    QTimer FBetweenRepaints;
    TTally FAnyMoment;
    TTally FWholeFrame;
    TTally FSettled;
    TTally FAfterStep;
};

void PrintSummary(const char* Prefix, const TTotals& Totals)
{
    std::printf("%s worst_step_ratio=%.4f cpu_share=%.4f\n", Prefix, Totals.WorstRatio, Totals.CpuShare());
    std::fflush(stdout);
}

// Which step of which lesson runs, for the lines that report it.
struct TStepRun {
    QString Platform;
    const char* Curve;
    int Step;
};

// Clicks the step's button and prints its timing line.
TTotals TimedStep(TFormMain& Form, const TStepRun& Run, TButton& Button, TRepaintMeter& Meter)
{
    Meter.Reset();
    QElapsedTimer Wall;
    const double CpuStart = ProcessCpuSeconds();
    Wall.start();
    ClickStep(Form, Button);
    const double WallSeconds = static_cast<double>(Wall.nsecsElapsed()) * 1e-9;
    const double CpuSeconds = ProcessCpuSeconds() - CpuStart;

    const double FloorSeconds = kStepFloorSeconds[Run.Step - 1];
    TTotals Totals;
    Totals.AddStep(WallSeconds, CpuSeconds, FloorSeconds);
    // Step 1 has no frames, hence no floor to compare with.
    const QString Ratio =
        FloorSeconds > 0 ? QString::number(WallSeconds / FloorSeconds, 'f', 4) : QStringLiteral("-");
    std::printf("%s platform=%s curve=%s step=%d wall_s=%.4f floor_s=%.2f ratio=%s repaints=%d presents=%d "
                "presents_per_s=%.1f painted_share=%.4f cpu_s=%.4f cpu_share=%.4f\n",
                kStepPrefix, qPrintable(Run.Platform), Run.Curve, Run.Step, WallSeconds, FloorSeconds,
                qPrintable(Ratio), Meter.Count(), Meter.Paints(),
                WallSeconds > 0 ? Meter.Paints() / WallSeconds : 0.0, Meter.PaintedShare(), CpuSeconds,
                Totals.CpuShare());
    std::fflush(stdout);
    return Totals;
}

// Clicks the step's button with the screen watched, prints how many looks
// found the screen as it should be, and returns how many did not.
int VerifiedStep(TFormMain& Form, const TStepRun& Run, TButton& Button, TScreenCheck& ScreenCheck)
{
    ScreenCheck.StepStarts(Run.Step != 3);
    ClickStep(Form, Button);
    ScreenCheck.StepEnded();
    const std::pair<const char*, TScreenCheck::TTally> Tallies[] = {
        {"a_moment", ScreenCheck.AnyMoment()},
        {"a_whole_frame", ScreenCheck.WholeFrame()},
        {"settled", ScreenCheck.Settled()},
        {"after_step", ScreenCheck.AfterStep()}};
    std::printf("%s platform=%s curve=%s step=%d", kVerifyPrefix, qPrintable(Run.Platform), Run.Curve,
                Run.Step);
    int Mismatches = 0;
    for (const auto& [Name, Tally] : Tallies) {
        std::printf(" %s=%d/%d", Name, Tally.Checked - Tally.Mismatched, Tally.Checked);
        Mismatches += Tally.Mismatched;
    }
    std::printf("\n");
    std::fflush(stdout);
    return Mismatches;
}

// The window's labels box is on for every run.
bool LabelsOn = false;

// Runs the lesson with sine and with cosine in this process, on the platform
// the application was made with.
int RunPlatform(int Argc, char** Argv, const QString& Platform, bool Verify)
{
    qputenv("QT_QPA_PLATFORM", Platform.toUtf8());
    // The step holds the window's size while it runs; offscreen says each
    // time that it has no size hints to pass on, which is no news here.
    static QtMessageHandler DefaultHandler = nullptr;
    DefaultHandler =
        qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
            if (!Text.contains(QLatin1String("does not support propagateSizeHints")))
                DefaultHandler(Type, Context, Text);
        });
    QApplication Application(Argc, Argv);
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    TSystemClock Clock;
    TLessonWindow Lesson(Clock, {.Labels = LabelsOn});
    TFormMain& Form = Lesson.Form;
    std::optional<TScreenCheck> ScreenCheck;
    TQtFrameTimer Frames(Clock);
    Frames.OnDue = [&] {
        const std::optional<double> Next = Form.AdvanceAndNext();
        if (ScreenCheck)
            ScreenCheck->FrameWhole();
        return Next;
    };
    Form.OnStepStarted = [&] {
        if (ScreenCheck)
            ScreenCheck->FrameWhole();
        Frames.Start(Form.AdvanceAt());
    };
    Form.Show();
    if (!QTest::qWaitForWindowExposed(QtWidget(Form))) {
        std::fprintf(stderr, "lesson_realtime: the window on %s was never shown\n", qPrintable(Platform));
        return 1;
    }
    std::optional<TRepaintMeter> Meter;
    if (Verify)
        ScreenCheck.emplace(Form);
    else
        Meter.emplace(*QtWidget(Form), *Form.QuorImage);
    int Mismatches = 0;
    TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
    const char* const Curves[] = {"sin", "cos"};

    TTotals Totals;
    for (int Curve = 0; Curve < 2; ++Curve) {
        QtRadioItem(*Form.RadioGroupSinCos, Curve)->click();
        QTest::qWait(kPauseBetweenStepsMs);
        for (int Step = 1; Step <= 4; ++Step) {
            TButton* Button = Buttons[Step - 1];
            if (!Button->Enabled()) {
                std::fprintf(stderr, "lesson_realtime: the step %d button is not enabled\n", Step);
                return 1;
            }
            const TStepRun Run{Platform, Curves[Curve], Step};
            if (ScreenCheck)
                Mismatches += VerifiedStep(Form, Run, *Button, *ScreenCheck);
            else
                Totals.Add(TimedStep(Form, Run, *Button, *Meter));
            QTest::qWait(kPauseBetweenStepsMs);
        }
    }
    if (Verify) {
        std::printf("%s mismatches=%d\n", kVerifyPrefix, Mismatches);
        return Mismatches == 0 ? 0 : 1;
    }
    PrintSummary(qPrintable(QStringLiteral("platform: name=%1").arg(Platform)), Totals);
    PrintSummary(kLessonPrefix, Totals);
    return 0;
}

// How long the pace runs pause each step, and when into the step.
constexpr int kPausedMs = 2000;
constexpr int kPauseAfterMs[] = {0, 1000, 300, 1000};
// The step times' allowed excess over floor plus pause, or over the slowed floor.
constexpr double kPaceTolerance = 0.03;

// Clicks the step's button, pauses the step a while into it with the pause
// button and resumes it kPausedMs later (PauseAfterMs < 0: no pause), and
// prints the step's time against Floor plus the pause as measured.
bool PacedStep(TFormMain& Form, TButton& Button, int Step, double FloorSeconds, int PauseAfterMs,
               const char* Speed)
{
    QElapsedTimer Wall;
    QElapsedTimer Paused;
    double PausedSeconds = 0;
    if (PauseAfterMs >= 0) {
        QTimer::singleShot(PauseAfterMs, [&] {
            QtButton(*Form.ButtonPause)->click();
            Paused.start();
        });
        QTimer::singleShot(PauseAfterMs + kPausedMs, [&] {
            QtButton(*Form.ButtonPause)->click();
            PausedSeconds = static_cast<double>(Paused.nsecsElapsed()) * 1e-9;
        });
    }
    Wall.start();
    ClickStep(Form, Button);
    const double WallSeconds = static_cast<double>(Wall.nsecsElapsed()) * 1e-9;
    const double Expected = FloorSeconds + PausedSeconds;
    const double Excess = WallSeconds / Expected - 1;
    std::printf("pace: step=%d speed=%s paused_s=%.4f wall_s=%.4f expected_s=%.4f excess=%.4f\n", Step, Speed,
                PausedSeconds, WallSeconds, Expected, Excess);
    std::fflush(stdout);
    QTest::qWait(kPauseBetweenStepsMs);
    return Excess >= 0 && Excess <= kPaceTolerance && !Form.Paused();
}

// The lesson with pauses, then slowed: prints "pace: within=1" when every
// step took its floor plus its pause, or its slowed floor, within 3 %.
int RunPace(int Argc, char** Argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(Argc, Argv);
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    TSystemClock Clock;
    TLessonWindow Lesson(Clock);
    TFormMain& Form = Lesson.Form;
    TQtFrameTimer Frames(Clock);
    Frames.Drive(Form);
    Form.Show();
    if (!QTest::qWaitForWindowExposed(QtWidget(Form)))
        return 1;
    TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
    bool Within = true;
    struct TPace {
        int Item;
        int Slowdown;
        bool Paused;
        const char* Name;
    };
    const TPace Paces[] = {{0, 1, false, "1"}, {0, 1, true, "1"}, {1, 2, false, "1/2"}, {2, 4, false, "1/4"}};
    for (const TPace& Pace : Paces) {
        QtRadioItem(*Form.RadioGroupSpeed, Pace.Item)->click();
        for (int Step = 1; Step <= 4; ++Step) {
            const double Floor = kStepFloorSeconds[Step - 1] * Pace.Slowdown;
            if (Step == 1) {
                QtButton(*Buttons[0])->click();
                continue;
            }
            Within = PacedStep(Form, *Buttons[Step - 1], Step, Floor,
                               Pace.Paused ? kPauseAfterMs[Step - 1] : -1, Pace.Name) &&
                     Within;
        }
    }
    std::printf("pace: within=%d\n", Within ? 1 : 0);
    return Within ? 0 : 1;
}

// The value of Key=... in a step line, if there.
std::optional<double> Field(const QString& Line, const QString& Key)
{
    for (const QString& Word : Line.split(u' ', Qt::SkipEmptyParts)) {
        if (Word.startsWith(Key + u'=')) {
            bool Ok = false;
            const double Value = Word.mid(Key.size() + 1).toDouble(&Ok);
            if (Ok)
                return Value;
        }
    }
    return std::nullopt;
}

// Runs every platform in a process of its own (a process has one platform),
// passes their lines on and adds up their steps.
int RunAll(int Argc, char** Argv, bool Verify)
{
    QCoreApplication Application(Argc, Argv);
    QStringList Platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        Platforms << QStringLiteral("xcb");
    else
        std::printf("# DISPLAY is not set: xcb is left out\n");

    TTotals Totals;
    int Mismatches = 0;
    for (const QString& Platform : Platforms) {
        QProcess Child;
        Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList Arguments{QStringLiteral("--platform"), Platform};
        if (Verify)
            Arguments << QStringLiteral("--verify");
        if (LabelsOn)
            Arguments << QStringLiteral("--labels");
        Child.start(QCoreApplication::applicationFilePath(), Arguments);
        if (!Child.waitForStarted()) {
            std::fprintf(stderr, "lesson_realtime: cannot start the %s run\n", qPrintable(Platform));
            return 1;
        }
        bool Summed = false;
        const auto PassOn = [&](const QString& Line) {
            // The children's last lines are summed up here, not passed on.
            if (Line.startsWith(QLatin1String(kLessonPrefix))) {
                Summed = true;
                return;
            }
            if (const auto Count = Field(Line, QStringLiteral("mismatches"))) {
                Mismatches += static_cast<int>(*Count);
                Summed = true;
                return;
            }
            std::printf("%s\n", qPrintable(Line));
            std::fflush(stdout);
            if (!Line.startsWith(QLatin1String(kStepPrefix)))
                return;
            const auto Wall = Field(Line, QStringLiteral("wall_s"));
            const auto Cpu = Field(Line, QStringLiteral("cpu_s"));
            const auto Floor = Field(Line, QStringLiteral("floor_s"));
            if (Wall && Cpu && Floor)
                Totals.AddStep(*Wall, *Cpu, *Floor);
        };
        for (;;) {
            while (Child.canReadLine())
                PassOn(QString::fromUtf8(Child.readLine()).trimmed());
            if (Child.state() == QProcess::NotRunning)
                break;
            Child.waitForReadyRead(-1);
        }
        const QString Rest = QString::fromUtf8(Child.readAll()).trimmed();
        if (!Rest.isEmpty())
            PassOn(Rest);
        if (Child.exitStatus() != QProcess::NormalExit || !Summed) {
            std::fprintf(stderr, "lesson_realtime: the %s run failed\n", qPrintable(Platform));
            return 1;
        }
    }
    if (Verify) {
        std::printf("%s mismatches=%d\n", kVerifyPrefix, Mismatches);
        return Mismatches == 0 ? 0 : 1;
    }
    PrintSummary(kLessonPrefix, Totals);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool Verify = false;
    const char* Platform = nullptr;
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--verify") == 0) {
            Verify = true;
        } else if (std::strcmp(argv[I], "--platform") == 0 && I + 1 < argc) {
            Platform = argv[++I];
        } else if (std::strcmp(argv[I], "--labels") == 0) {
            LabelsOn = true;
        } else if (std::strcmp(argv[I], "--pace") == 0) {
            return RunPace(argc, argv);
        } else {
            std::printf("usage: lesson_realtime [--platform offscreen|xcb] [--verify] [--labels] | --pace\n");
            return std::strcmp(argv[I], "--help") == 0 ? 0 : 2;
        }
    }
    if (Platform)
        return RunPlatform(argc, argv, QString::fromLocal8Bit(Platform), Verify);
    return RunAll(argc, argv, Verify);
}
