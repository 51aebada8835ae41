// θ by hand in the window, as the class feels it: from a key on the θ control
// to the picture repainted with the highlight moved, and the processor time
// of dragging P against that of a step. Run under a display as large as a
// projector's (make bench-theta: Xvfb at 1920 x 1080, the window full screen).
//
// Prints "theta: median=… worst=… ms" over the key presses, and "cpu:
// drag=…% step3=…%" (processor time over wall time); then, with the other
// curve and the level line shown, "level: median=… worst=… ms" over presses
// on the level's bar and "both: median=… worst=… ms" over presses on θ's;
// then "within=1" when the worst θ press is on the screen within a 60 Hz
// frame, dragging costs no more than step 3 does, and the medians of the
// level's and θ's presses beside the lesson are within a frame too.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include "FormMain.h"
#include "LessonWindow.h"
#include "QtBackend.h"
#include "SystemClock.h"

namespace {

constexpr int kPresses = 120;
constexpr double kFrameMs = 1000.0 / 60.0;
// Moves of 2.5° each: P goes round once and on to 600°.
constexpr int kDragMoves = 240;
constexpr double kDragStepDegrees = 2.5;

// The real clock, or one whose waits end at once: the steps before the one
// measured run in no time.
class TSwitchClock : public TClock {
public:
    bool Real = false;
    double Now() override { return Real ? FReal.Now() : FVirtual.Now(); }
    void WaitUntil(double Deadline) override
    {
        if (Real)
            FReal.WaitUntil(Deadline);
        else
            FVirtual.WaitUntil(Deadline);
    }

private:
    TSystemClock FReal;
    TVirtualClock FVirtual{FReal.Now()};
};

double CpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    TSwitchClock Clock;
    TLessonWindow Lesson(Clock);
    TFormMain& Form = Lesson.Form;
    QWidget* Window = QtWidget(Form);
    Form.Show();
    if (!QTest::qWaitForWindowExposed(Window)) {
        std::fprintf(stderr, "theta_latency: the window was never shown\n");
        return 1;
    }
    // The whole screen, as full screen gives it (with or without a window
    // manager to ask).
    Window->setGeometry(Window->screen()->geometry());
    QTest::qWait(200);
    // Step 1 as the window runs it (the θ control acts once it has run).
    Form.ButtonPhase1Click(Form.ButtonPhase1);
    Form.Lesson().RunStep(2);
    QCoreApplication::processEvents();

    // Step 3 on the real clock: its share of the processor.
    Clock.Real = true;
    double Cpu = CpuSeconds();
    double Wall = WallSeconds();
    Form.Lesson().RunStep(3);
    QCoreApplication::processEvents();
    const double StepShare = (CpuSeconds() - Cpu) / (WallSeconds() - Wall);
    Clock.Real = false;
    // Step 4 as the window runs it: the controls beside the lesson act
    // once it has.
    Form.ButtonPhase1Click(Form.ButtonPhase4);
    QCoreApplication::processEvents();

    // Key presses: each ends once the picture with the moved highlight has
    // been painted and handed to the window system. θ goes through every
    // turn, −720° to 720°, the curve continued beside the lesson's period
    // shown: Page Up to the next special angle, → to the next point.
    QSlider* Slider = QtSlider(*Form.TrackBarTheta);
    Slider->setFocus();
    Slider->setValue(-TFormMain::kThetaLimitDegrees);
    QCoreApplication::processEvents();
    std::vector<double> Ms;
    for (int I = 0; I < kPresses; ++I) {
        const double Start = WallSeconds();
        QTest::keyClick(Slider, I % 2 == 0 ? Qt::Key_PageUp : Qt::Key_Right);
        QCoreApplication::processEvents();
        Ms.push_back((WallSeconds() - Start) * 1000.0);
        if (Slider->value() >= TFormMain::kThetaLimitDegrees) {
            Slider->setValue(-TFormMain::kThetaLimitDegrees);
            QCoreApplication::processEvents();
        }
    }

    // A drag of P round the circle face on at 60 moves a second.
    const TProjection FaceOn = Form.Lesson().ProjectionOf(0);
    const double Scale =
        std::min(Window->width() / static_cast<double>(TFormMain::kDesignClientSize.Width),
                 Window->height() / static_cast<double>(TFormMain::kDesignClientSize.Height));
    QWidget* Picture = QtWidget(*Form.QuorImage);
    const auto At = [&](double Degrees) {
        const double T = Degrees * kTwoPi / 360;
        const TPoint P = FaceOn.Project({std::cos(T), std::sin(T), 0});
        return QPoint(static_cast<int>(P.X * Scale), static_cast<int>(P.Y * Scale));
    };
    // Sent as the window system delivers them, the button held through the
    // moves.
    const auto Send = [&](QEvent::Type Type, QPoint Where, Qt::MouseButton Button, Qt::MouseButtons Held) {
        QMouseEvent Event(Type, QPointF(Where), Picture->mapToGlobal(QPointF(Where)), Button, Held,
                          Qt::NoModifier);
        QApplication::sendEvent(Picture, &Event);
    };
    Form.TrackBarTheta->SetPosition(0);
    Send(QEvent::MouseButtonPress, At(0), Qt::LeftButton, Qt::LeftButton);
    Cpu = CpuSeconds();
    Wall = WallSeconds();
    for (int I = 1; I <= kDragMoves; ++I) {
        Send(QEvent::MouseMove, At(I * kDragStepDegrees), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Then asleep until the next move is due, as the window is between
        // two moves from the pointer: the wait itself costs no processor.
        const double Due = Wall + I * kFrameMs / 1000.0;
        if (const double Left = Due - WallSeconds(); Left > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(Left));
    }
    const double DragShare = (CpuSeconds() - Cpu) / (WallSeconds() - Wall);
    Send(QEvent::MouseButtonRelease, At(kDragMoves * kDragStepDegrees), Qt::LeftButton, Qt::NoButton);
    if (std::abs(Slider->value() - kDragMoves * kDragStepDegrees) > 1) {
        std::fprintf(stderr, "theta_latency: the drag left θ at %d°, not %g°\n", Slider->value(),
                     kDragMoves * kDragStepDegrees);
        return 1;
    }

    // Beside the lesson: the other curve and the level line, k moved by its
    // bar's keys, then θ with both curves and the line shown.
    const auto PressAll = [&](QSlider* Bar, const auto& KeyAt) {
        Bar->setFocus();
        std::vector<double> Took;
        for (int I = 0; I < kPresses; ++I) {
            const double Start = WallSeconds();
            QTest::keyClick(Bar, KeyAt(I));
            QCoreApplication::processEvents();
            Took.push_back((WallSeconds() - Start) * 1000.0);
            // Round again from the start: every press moves the bar.
            if (Bar->value() >= Bar->maximum())
                QTest::keyClick(Bar, Qt::Key_Home);
        }
        return Took;
    };
    QtCheckBox(*Form.CheckBoxBoth)->click();
    QtCheckBox(*Form.CheckBoxLevel)->click();
    QCoreApplication::processEvents();
    if (!Form.Lesson().Compare().Both || !Form.Lesson().Compare().Level) {
        std::fprintf(stderr, "theta_latency: the other curve and the level line were not shown\n");
        return 1;
    }
    // Up through the exact values and back down, a hundredth at a time
    // between.
    const std::vector<double> LevelMs = PressAll(QtSlider(*Form.TrackBarLevel), [](int I) {
        const int Round = I % 20;
        return Round < 5    ? Qt::Key_PageUp
               : Round < 10 ? Qt::Key_Right
               : Round < 15 ? Qt::Key_PageDown
                            : Qt::Key_Left;
    });
    const std::vector<double> BothMs =
        PressAll(Slider, [](int I) { return I % 10 == 9 ? Qt::Key_PageUp : Qt::Key_Right; });

    const double Worst = *std::max_element(Ms.begin(), Ms.end());
    std::printf("theta: median=%.2f worst=%.2f ms over %d presses (window %dx%d)\n", Median(Ms), Worst,
                kPresses, Window->width(), Window->height());
    std::printf("cpu: drag=%.1f%% step3=%.1f%%\n", DragShare * 100, StepShare * 100);
    std::printf("level: median=%.2f worst=%.2f ms over %d presses\n", Median(LevelMs),
                *std::max_element(LevelMs.begin(), LevelMs.end()), kPresses);
    std::printf("both: median=%.2f worst=%.2f ms over %d presses\n", Median(BothMs),
                *std::max_element(BothMs.begin(), BothMs.end()), kPresses);
    std::printf("within=%d\n", Worst <= kFrameMs && DragShare <= StepShare && Median(LevelMs) <= kFrameMs &&
                                       Median(BothMs) <= kFrameMs
                                   ? 1
                                   : 0);
    return 0;
}
