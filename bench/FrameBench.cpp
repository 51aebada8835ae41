// Costs of one frame of each step, without the frame's wait, and of one
// repaint of the drawing control.
//
// A step's frames are private to the lesson, so a whole step runs under a
// virtual clock, whose waits return at once, and its time is divided by the
// step's frames. "draw" runs with the window hidden, where a repaint
// has nothing to show; "draw+repaint" with the window shown, as the user sees
// it. Step 1 has no frames: its figure is the whole step. Times are wall
// times: on a display a repaint also waits for the window system.

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include "LessonWindow.h"
#include "QtBackend.h"

namespace {

constexpr int kStepFrames[] = {1, 90, 91, 89};

// The lesson window on a clock that never waits, shown once, with the steps
// before the measured one run, as a user would have run them.
struct TBenchWindow {
    TVirtualClock Clock;
    TLessonWindow Lesson{Clock};
    TFormMain& Form = Lesson.Form;

    TBenchWindow(int Step, bool Shown)
    {
        Form.Show();
        if (!QTest::qWaitForWindowExposed(QtWidget(Form)))
            qFatal("the lesson window was never shown");
        for (int Earlier = 1; Earlier < Step; ++Earlier)
            Form.Lesson().RunStep(Earlier);
        if (!Shown)
            QtWidget(Form)->hide();
        QCoreApplication::processEvents();
    }
};

void BM_StepFrame(benchmark::State& State, int Step, bool Shown)
{
    TBenchWindow Window(Step, Shown);
    for (auto _ : State) {
        Window.Form.Lesson().RunStep(Step);
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
    State.counters["frame"] = benchmark::Counter(
        kStepFrames[Step - 1], benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_StepFrame, step1_draw, 1, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step1_draw_repaint, 1, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step2_draw, 2, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step2_draw_repaint, 2, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step3_draw, 3, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step3_draw_repaint, 3, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step4_draw, 4, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepFrame, step4_draw_repaint, 4, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One repaint of the lesson's drawing control after a change: a 50-pixel
// line, as the animated steps make, against the whole picture.
void BM_Repaint(benchmark::State& State, bool Whole)
{
    TBenchWindow Window(1, true);
    TQuorImage& Image = *Window.Form.QuorImage;
    Image.SetPenMode(pmNotXor);
    Image.SetPenColor(clRed);
    TCanvas& Canvas = Image.Canvas();
    for (auto _ : State) {
        if (Whole) {
            Image.Clear(clWhite);
        } else {
            Canvas.MoveTo(100, 300);
            Canvas.LineTo(150, 320);
        }
        Image.Repaint();
    }
}
BENCHMARK_CAPTURE(BM_Repaint, line50px, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Repaint, whole, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
