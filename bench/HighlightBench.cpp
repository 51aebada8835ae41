// What one change of an angle set by hand costs the highlight: its Show at
// stage 4, the fullest picture, as θ moves by a degree (a key, a drag) or
// jumps across the circle, on the design picture, zoom 1 as in the window.

#include <benchmark/benchmark.h>

#include "ThetaHighlight.h"
#include "Views.h"

namespace {

void BM_HighlightThetaChange(benchmark::State& State, int StepDegrees)
{
    TThetaHighlight Highlight(kPictureDesignSize, LessonProjections(kPictureDesignSize), 1, false);
    int Degrees = 0;
    Highlight.Show(4, TCurveChoice::Of(false), 0.0);
    std::size_t Areas = 0;
    for (auto _ : State) {
        Degrees = (Degrees + StepDegrees) % 361;
        const std::vector<TRect> Changed = Highlight.Show(4, TCurveChoice::Of(false), Degrees * kTwoPi / 360);
        Areas += Changed.size();
        benchmark::DoNotOptimize(Changed.data());
    }
    State.counters["areas"] =
        benchmark::Counter(static_cast<double>(Areas), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_HighlightThetaChange, one_degree, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HighlightThetaChange, half_turn, 180)->Unit(benchmark::kMicrosecond);

} // namespace
