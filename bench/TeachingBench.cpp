// What the teaching layer adds to the lesson: steps 2 and 3 run under a
// virtual clock with a listener that shows each moment on a layer ("on"), or
// that only hears the moments ("off"), with the window shown, as the user
// sees it. The "moment" counter is the time per moment the step reports, so
// on minus off is the layer's cost per moment; on over off is its share.

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include "FormMain.h"
#include "QtBackend.h"
#include "TeachingLayer.h"

namespace {

// Moments each step reports, the picture it leaves included.
constexpr int kStepMoments[] = {1, 91, 4187, 179};

class TLayerListener : public TLessonListener {
public:
    TTeachingLayer* Layer = nullptr;
    const TBitmap* Picture = nullptr;
    void MomentShown(const TLessonMoment& Moment) override
    {
        if (Layer)
            benchmark::DoNotOptimize(Layer->Show(Moment, *Picture));
    }
};

void BM_StepWithLayer(benchmark::State& State, int Step, bool LayerOn)
{
    TVirtualClock Clock;
    TFormMain Form{Clock};
    Form.Show();
    if (!QTest::qWaitForWindowExposed(QtWidget(Form)))
        qFatal("the lesson window was never shown");
    TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4};
    TTeachingLayer::TTexts Texts;
    for (int I = 0; I < 4; ++I) {
        Texts.Captions.at(static_cast<std::size_t>(I)) = Buttons[I]->Caption();
        Texts.Hints.at(static_cast<std::size_t>(I)) = Buttons[I]->Hint();
    }
    const TBitmap& Picture = Form.QuorImage->Canvas().Bitmap();
    TTeachingLayer Layer(Picture.Size(), {Form.ProjectionOf(0), Form.ProjectionOf(1)}, 1, false, false,
                         Texts);
    TLayerListener Listener;
    Listener.Layer = LayerOn ? &Layer : nullptr;
    Listener.Picture = &Picture;
    Form.SetListener(&Listener);
    for (int Earlier = 1; Earlier < Step; ++Earlier)
        Form.ButtonPhase1Click(Buttons[Earlier - 1]);
    QCoreApplication::processEvents();
    for (auto _ : State) {
        Form.ButtonPhase1Click(Buttons[Step - 1]);
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
    Form.SetListener(nullptr);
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
