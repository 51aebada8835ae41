// Runs the real lesson on the real clock, as a user sees it, and reports for
// every step how long it took against its floor, what its repaints cost and
// how much of the processor the program used meanwhile.
//
//   lesson_realtime                    every platform: offscreen, and xcb when
//                                      DISPLAY is set; each in its own process
//   lesson_realtime --platform NAME    that platform only, in this process
//
// Each platform runs steps 1 to 4 with the sine, then again with the cosine.
// One line per step, one summary line per platform, and last:
//   lesson: worst_step_ratio=R cpu_share=C
// R is the largest wall time over floor of steps 2 to 4; C is the process's
// CPU time over wall time, summed over every step run.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QStringList>
#include <QTest>

#include "FormMain.h"

namespace {

// Frames and frame lengths of the animated steps; their product is the least
// time a step can take.
constexpr double kFrameSeconds = 0.1;
constexpr double kTurnFrameSeconds = 0.01;
constexpr int kStep2Frames = 90;
constexpr int kStep3Frames = 91;
constexpr int kStep4Frames = 89;
constexpr double kStepFloorSeconds[] = {0.0, kStep2Frames* kFrameSeconds, kStep3Frames* kTurnFrameSeconds,
                                        kStep4Frames* kFrameSeconds};
// A user's pause between two clicks: the window paints what the step left
// and idles. It is not counted in any step.
constexpr int kPauseBetweenStepsMs = 100;

constexpr char kLessonPrefix[] = "lesson:";
constexpr char kStepPrefix[] = "step:";

double ProcessCpuSeconds() {
    timespec Time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1e-9;
}

// Wall time, CPU time and the worst ratio over a set of steps.
struct TTotals {
    double WallSeconds = 0;
    double CpuSeconds = 0;
    double WorstRatio = 0;

    void AddStep(double Wall, double Cpu, double FloorSeconds) {
        WallSeconds += Wall;
        CpuSeconds += Cpu;
        if (FloorSeconds > 0)
            WorstRatio = std::max(WorstRatio, Wall / FloorSeconds);
    }
    void Add(const TTotals& Other) {
        WallSeconds += Other.WallSeconds;
        CpuSeconds += Other.CpuSeconds;
        WorstRatio = std::max(WorstRatio, Other.WorstRatio);
    }
    double CpuShare() const { return WallSeconds > 0 ? CpuSeconds / WallSeconds : 0.0; }
};

// Times every Repaint of the drawing control: from the update request that
// the repaint sends to its window, through the paint, to the flush onto the
// screen, after which the control calls OnRepaint.
class TRepaintMeter : public QObject {
public:
    TRepaintMeter(QWidget& Window, TImage& Image) : FWindow(Window), FImage(Image) {
        FClock.start();
        qApp->installEventFilter(this);
        Image.OnRepaint = [this] {
            ++FCount;
            if (!FStarted)
                return;
            const double Micros = static_cast<double>(FClock.nsecsElapsed() - FStartNs) * 1e-3;
            FStarted = false;
            FSumMicros += Micros;
            FMaxMicros = std::max(FMaxMicros, Micros);
            ++FTimed;
        };
    }
    ~TRepaintMeter() override { qApp->removeEventFilter(this); }

    void Reset() {
        FStarted = false;
        FCount = 0;
        FPaints = 0;
        FTimed = 0;
        FSumMicros = 0;
        FMaxMicros = 0;
    }
    int Count() const { return FCount; }
    // Paints of the control that no Repaint asked for: the window system's,
    // or the deferred paint of drawing that came after the last Repaint.
    int OtherPaints() const { return FPaints - FCount; }
    double MeanMicros() const { return FTimed > 0 ? FSumMicros / FTimed : 0.0; }
    double MaxMicros() const { return FMaxMicros; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // A paint the window system asks for during a wait also starts here;
        // the repaint's own request comes later and starts the clock again.
        if (Watched == &FWindow && Event->type() == QEvent::UpdateRequest) {
            FStartNs = FClock.nsecsElapsed();
            FStarted = true;
        } else if (Watched == &FImage && Event->type() == QEvent::Paint) {
            ++FPaints;
        }
        return false;
    }

private:
    QWidget& FWindow;
    QWidget& FImage;
    QElapsedTimer FClock;
    qint64 FStartNs = 0;
    bool FStarted = false;
    int FCount = 0;
    int FPaints = 0;
    int FTimed = 0;
    double FSumMicros = 0;
    double FMaxMicros = 0;
};

void PrintSummary(const char* Prefix, const TTotals& Totals) {
    std::printf("%s worst_step_ratio=%.4f cpu_share=%.4f\n", Prefix, Totals.WorstRatio, Totals.CpuShare());
    std::fflush(stdout);
}

// Runs the lesson with sine and with cosine in this process, on the platform
// the application was made with.
int RunPlatform(int Argc, char** Argv, const QString& Platform) {
    qputenv("QT_QPA_PLATFORM", Platform.toUtf8());
    QApplication Application(Argc, Argv);
    TSystemClock Clock;
    TFormMain Form(Clock);
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form)) {
        std::fprintf(stderr, "lesson_realtime: the window on %s was never shown\n", qPrintable(Platform));
        return 1;
    }
    TRepaintMeter Meter(Form, *Form.QuorImage);
    TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
    const char* const Curves[] = {"sin", "cos"};

    TTotals Totals;
    for (int Curve = 0; Curve < 2; ++Curve) {
        Form.RadioGroupSinCos->Item(Curve)->click();
        QTest::qWait(kPauseBetweenStepsMs);
        for (int Step = 1; Step <= 4; ++Step) {
            TButton* Button = Buttons[Step - 1];
            if (!Button->isEnabled()) {
                std::fprintf(stderr, "lesson_realtime: the step %d button is not enabled\n", Step);
                return 1;
            }
            Meter.Reset();
            QElapsedTimer Wall;
            const double CpuStart = ProcessCpuSeconds();
            Wall.start();
            Button->click();
            const double WallSeconds = static_cast<double>(Wall.nsecsElapsed()) * 1e-9;
            const double CpuSeconds = ProcessCpuSeconds() - CpuStart;

            const double FloorSeconds = kStepFloorSeconds[Step - 1];
            Totals.AddStep(WallSeconds, CpuSeconds, FloorSeconds);
            const double Ratio = FloorSeconds > 0 ? WallSeconds / FloorSeconds : 0.0;
            std::printf(
                "%s platform=%s curve=%s step=%d wall_s=%.4f floor_s=%.2f ratio=%.4f repaints=%d "
                "other_paints=%d repaint_mean_us=%.1f repaint_max_us=%.1f cpu_s=%.4f cpu_share=%.4f\n",
                kStepPrefix, qPrintable(Platform), Curves[Curve], Step, WallSeconds, FloorSeconds, Ratio,
                Meter.Count(), Meter.OtherPaints(), Meter.MeanMicros(), Meter.MaxMicros(), CpuSeconds,
                WallSeconds > 0 ? CpuSeconds / WallSeconds : 0.0);
            std::fflush(stdout);
            QTest::qWait(kPauseBetweenStepsMs);
        }
    }
    PrintSummary(qPrintable(QStringLiteral("platform: name=%1").arg(Platform)), Totals);
    PrintSummary(kLessonPrefix, Totals);
    return 0;
}

// The value of Key=... in a step line, if there.
std::optional<double> Field(const QString& Line, const QString& Key) {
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
int RunAll(int Argc, char** Argv) {
    QCoreApplication Application(Argc, Argv);
    QStringList Platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        Platforms << QStringLiteral("xcb");
    else
        std::printf("# DISPLAY is not set: xcb is left out\n");

    TTotals Totals;
    for (const QString& Platform : Platforms) {
        QProcess Child;
        Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--platform"), Platform});
        if (!Child.waitForStarted()) {
            std::fprintf(stderr, "lesson_realtime: cannot start the %s run\n", qPrintable(Platform));
            return 1;
        }
        const auto PassOn = [&](const QString& Line) {
            if (Line.startsWith(QLatin1String(kLessonPrefix)))
                return;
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
        if (Child.exitStatus() != QProcess::NormalExit || Child.exitCode() != 0) {
            std::fprintf(stderr, "lesson_realtime: the %s run failed\n", qPrintable(Platform));
            return 1;
        }
    }
    PrintSummary(kLessonPrefix, Totals);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--platform") == 0 && I + 1 < argc)
            return RunPlatform(argc, argv, QString::fromLocal8Bit(argv[I + 1]));
        if (std::strcmp(argv[I], "--help") == 0 || std::strcmp(argv[I], "-h") == 0) {
            std::printf("usage: lesson_realtime [--platform offscreen|xcb]\n");
            return 0;
        }
    }
    return RunAll(argc, argv);
}
