// Costs of the drawing path: a space segment through every level into a
// picture of the lesson's size, the chart-to-pixel conversion alone, and a
// line with one end at the far edge of the coordinate range.

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "QtBackend.h"
#include "QuorImage.h"

namespace {

constexpr int kDesignWidth = 828;
constexpr int kDesignHeight = 657;

// A control of the lesson's size that has painted once (origin at its centre)
// and holds a white picture, drawing like the lesson's lower view.
struct TDesignControl {
    TQuorImage Image;
    TDesignControl()
    {
        Image.SetBounds(0, 0, kDesignWidth, kDesignHeight);
        QtWidget(Image)->show();
        Image.Repaint();
        Image.Clear(clWhite);
        Image.SetPenMode(pmNotXor);
        Image.SetPenColor(clRed);
        Image.SetOffset(10, -8);
        Image.SetAxisImages(5, 0, 0, 5, -1.5, -2);
    }
};

void BM_SpaceLine50px(benchmark::State& State)
{
    TDesignControl Control;
    // 0.5 space units at 100 pixels a unit: 50 pixels.
    for (auto _ : State)
        Control.Image.SpaceLine(0.1, 0.2, 0, 0.4, 0.6, 0);
    benchmark::DoNotOptimize(Control.Image.Canvas().Bitmap().Bits());
}
BENCHMARK(BM_SpaceLine50px);

void BM_ChartToPixel(benchmark::State& State)
{
    TDesignControl Control;
    double X = 0.125;
    for (auto _ : State) {
        int PX, PY;
        Control.Image.ChartToPixel(X, -X, PX, PY);
        benchmark::DoNotOptimize(PX);
        benchmark::DoNotOptimize(PY);
        X += 1e-9;
    }
}
BENCHMARK(BM_ChartToPixel);

void BM_LineToFarEnd(benchmark::State& State)
{
    TDesignControl Control;
    TCanvas& Canvas = Control.Image.Canvas();
    for (auto _ : State) {
        Canvas.MoveTo(100, 300);
        Canvas.LineTo(2147483647, 2147483647 / 3);
    }
    benchmark::DoNotOptimize(Canvas.Bitmap().Bits());
}
BENCHMARK(BM_LineToFarEnd);

} // namespace

int main(int argc, char** argv)
{
    // Headless unless told otherwise: QT_QPA_PLATFORM=xcb measures the repaints
    // on a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
