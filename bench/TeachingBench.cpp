// What the labels add to the lesson: steps 2 to 4 run under a virtual clock
// in the window, shown, as the user sees it, with its labels box on ("on")
// or off ("off"). The "moment" counter is the time per moment the step
// reports, so on minus off is the labels' cost per moment; on over off is
// their share.

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include "FormMain.h"
#include "LessonWindow.h"
#include "QtBackend.h"

namespace {

// Moments each step reports, the picture it leaves included.
constexpr int kStepMoments[] = {1, 91, 4187, 179};

void BM_StepWithLayer(benchmark::State& State, int Step, bool LayerOn)
{
    TVirtualClock Clock;
    TLessonWindow Lesson(Clock, {.Labels = LayerOn});
    TFormMain& Form = Lesson.Form;
    Form.Show();
    if (!QTest::qWaitForWindowExposed(QtWidget(Form)))
        qFatal("the lesson window was never shown");
    for (int Earlier = 1; Earlier < Step; ++Earlier)
        Form.Lesson().RunStep(Earlier);
    QCoreApplication::processEvents();
    for (auto _ : State) {
        Form.Lesson().RunStep(Step);
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
    State.counters["moment"] = benchmark::Counter(
        kStepMoments[Step - 1], benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_StepWithLayer, step2_off, 2, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepWithLayer, step2_on, 2, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepWithLayer, step3_off, 3, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepWithLayer, step3_on, 3, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepWithLayer, step4_off, 4, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StepWithLayer, step4_on, 4, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
