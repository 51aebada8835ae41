#include <cmath>
#include <vector>

#include <QElapsedTimer>

#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "Image.h"
#include "QtBackend.h"
#include "Resample.h"
#include "SystemClock.h"

namespace {

TEST(Image, PictureTakesTheSizeAtFirstUseAndKeepsIt)
{
    TImage Image;
    Image.SetBounds(0, 0, 30, 20);
    EXPECT_FALSE(Image.HasPicture());
    Image.Canvas();
    Image.SetBounds(0, 0, 50, 10);
    EXPECT_EQ(Image.Canvas().Bitmap().Size(), (TSize{30, 20}));
}

TEST(Image, RepaintShowsTheBitmapAtOnce)
{
    TImage Image;
    Image.SetBounds(0, 0, 20, 20);
    QtWidget(Image)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Image)));
    int Repaints = 0;
    Image.OnRepaint = [&] { ++Repaints; };
    Image.Canvas().Pen() = {clRed, pmCopy};
    Image.Canvas().MoveTo(2, 5);
    Image.Canvas().LineTo(15, 5);
    Image.Repaint();
    EXPECT_EQ(Repaints, 1);
    // What the window shows, grabbed from the widget itself.
    const QImage Shown = QtWidget(Image)->grab().toImage();
    EXPECT_EQ(Shown.pixel(2, 5), 0xFFFF0000u);
    EXPECT_EQ(Shown.pixel(14, 5), 0xFFFF0000u);
    EXPECT_EQ(Shown.pixel(15, 5), 0xFFFFFFFFu);
}

// Remembers the region of every paint a widget receives.
class TPaintRecorder : public QObject {
public:
    std::vector<QRegion> Painted;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted.push_back(static_cast<QPaintEvent*>(Event)->region());
        return QObject::eventFilter(Watched, Event);
    }
};

class PaintTest : public ::testing::Test {
protected:
    TImage Image;
    TPaintRecorder Recorder;
    std::vector<QRegion>& Painted = Recorder.Painted;

    void SetUp() override
    {
        Image.SetBounds(0, 0, 200, 100);
        QtWidget(Image)->installEventFilter(&Recorder);
        QtWidget(Image)->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Image)));
        Image.Canvas();
        QCoreApplication::processEvents();
        Painted.clear();
        Image.Canvas().Pen() = {clBlue, pmNotXor};
    }

    void Line(int X0, int Y0, int X1, int Y1)
    {
        Image.Canvas().MoveTo(X0, Y0);
        Image.Canvas().LineTo(X1, Y1);
    }
};

TEST_F(PaintTest, RepaintPaintsOnlyWhatDrawingChanged)
{
    Line(10, 10, 30, 20);
    Line(150, 80, 140, 60);
    Image.Repaint();
    EXPECT_TRUE(Painted.empty()) << "presented between two frames, not inside one";
    QCoreApplication::processEvents();
    ASSERT_EQ(Painted.size(), 1u);
    const QRegion Expected = QRegion(10, 10, 20, 11) + QRegion(140, 61, 11, 20);
    EXPECT_EQ(Painted[0], Expected);
    EXPECT_EQ(QtWidget(Image)->grab().toImage().copy(0, 0, 200, 100).convertToFormat(QImage::Format_RGB32),
              QtPicture(Image));
}

// While the image shows frames only (a step runs), drawing after a repaint
// stays off the screen however often the event loop turns, until the next
// repaint; it is shown once frames-only ends.
TEST_F(PaintTest, DrawingAfterARepaintWaitsForTheNextOneWhileFramesOnly)
{
    Image.SetFramesOnly(true);
    Line(10, 10, 30, 20);
    Image.Repaint();
    Line(50, 50, 60, 50);
    for (int Pass = 0; Pass < 10; ++Pass)
        QCoreApplication::processEvents();
    QTest::qWait(40);
    EXPECT_EQ(Painted.size(), 1u) << "only the repaint reached the screen between the frames";
    Image.SetFramesOnly(false);
    for (int Pass = 0; Pass < 10 && Painted.size() < 2; ++Pass)
        QCoreApplication::processEvents();
    ASSERT_EQ(Painted.size(), 2u) << "what was held is shown once the frames are over";
    EXPECT_TRUE(Painted[1].contains(QRect(50, 50, 10, 1)));
}

// The overlay's opaque pixels cover the picture's on the screen, its
// transparent ones leave them; the picture's own bitmap is never written.
TEST_F(PaintTest, OverlayShowsOverThePictureAndNeverInIt)
{
    Image.Canvas().Pen() = {clRed, pmCopy};
    Line(0, 5, 200, 5);
    Image.Repaint();
    const QImage Before = QtPicture(Image).copy();
    TBitmap Overlay(200, 100);
    Overlay.Fill(0);
    // (where, overlay pixel, what the screen shows there)
    struct TCase {
        QPoint At;
        TPixel Over;
        QRgb Shown;
    };
    const TCase Cases[] = {
        {{3, 5}, 0xFF00FF00, 0xFF00FF00},   // opaque over the red line
        {{4, 5}, 0x00000000, 0xFFFF0000},   // transparent: the line shows
        {{9, 5}, 0x0000FF00, 0xFFFF0000},   // alpha 0 whatever the colour
        {{50, 50}, 0xFF000000, 0xFF000000}, // opaque black over white
    };
    for (const TCase& C : Cases)
        Overlay.SetPixel(C.At.x(), C.At.y(), C.Over);
    Image.SetOverlay(&Overlay);
    Image.Repaint();
    QImage Shown = QtWidget(Image)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const TCase& C : Cases)
        EXPECT_EQ(Shown.pixel(C.At), C.Shown) << C.At.x() << "," << C.At.y();
    EXPECT_EQ(QtPicture(Image), Before);

    // Changed areas of the overlay reach the screen with the next repaint,
    // presented once the display frame of the last present is over.
    QCoreApplication::processEvents();
    Overlay.SetPixel(120, 40, 0xFF0000FF);
    Image.OverlayChanged({{120, 40, 121, 41}});
    Painted.clear();
    Image.Repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Painted.empty(); }, 1000));
    ASSERT_EQ(Painted.size(), 1u);
    EXPECT_EQ(Painted[0], QRegion(120, 40, 1, 1));
    Shown = QtWidget(Image)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Shown.pixel(120, 40), 0xFF0000FFu);

    Image.SetOverlay(nullptr);
    Image.Repaint();
    EXPECT_EQ(QtWidget(Image)->grab().toImage().convertToFormat(QImage::Format_RGB32), Before);
}

// The window presents at most once per display frame: repaints that come
// faster are shown together, as the last of them, when the frame is over.
TEST_F(PaintTest, RepaintsFasterThanTheDisplayArePresentedOncePerFrame)
{
    constexpr int kRepaints = 40;
    constexpr double kFrameMs = 1000.0 / 60;
    QElapsedTimer Burst;
    Burst.start();
    for (int I = 0; I < kRepaints; ++I) {
        Line(10 + I, 10, 10 + I, 90);
        Image.Repaint();
    }
    const double BurstMs = static_cast<double>(Burst.nsecsElapsed()) * 1e-6;
    // A busy machine may stretch the burst over a few frames, never forty.
    EXPECT_LE(static_cast<double>(Painted.size()), 2 + BurstMs / kFrameMs) << "burst of " << BurstMs << " ms";
    const std::size_t DuringBurst = Painted.size();
    EXPECT_EQ(DuringBurst, 0u) << "nothing is presented in the middle of drawing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Painted.size() > DuringBurst; }, 1000))
        << "the event loop presents the last repaint";
    QTest::qWait(50);
    EXPECT_EQ(Painted.size(), 1u) << "the burst is one picture";
    EXPECT_EQ(QtWidget(Image)->grab().toImage().copy(0, 0, 200, 100).convertToFormat(QImage::Format_RGB32),
              QtPicture(Image));
}

// Whatever the window system repaints shows the picture of the last Repaint:
// drawing since then waits for the next one even when the window system
// paints the whole control meanwhile (an expose during a frame's wait).
TEST_F(PaintTest, APaintBetweenRepaintsShowsTheLastRepaintNotLaterDrawing)
{
    Line(10, 10, 30, 10);
    Image.Repaint();
    const QImage Repainted = QtPicture(Image).copy();
    Line(50, 50, 60, 50);
    QtWidget(Image)->repaint();
    EXPECT_EQ(QtWidget(Image)->grab().toImage().copy(0, 0, 200, 100).convertToFormat(QImage::Format_RGB32),
              Repainted);
}

// Magnified by a factor that is not whole, every picture pixel puts the same
// ink on the screen, so every line has one thickness; at a whole factor the
// picture is sharp squares. A picture of alternating one-pixel black and
// white columns: a screen column magnified more than once touches at most
// one black picture column, so its ink is that column's alone.
TEST(Resample, EveryLineGetsTheSameInkAtAnyFactor)
{
    constexpr int kColumns = 40;
    TBitmap Picture(kColumns, 3);
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < kColumns; X += 2)
            Picture.SetPixel(X, Y, 0x000000);
    for (const double Factor : {1.17, 1.25, 1.5, 1.6, 1.875, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "factor " << Factor);
        const int Width = static_cast<int>(std::floor(kColumns * Factor));
        std::vector<TPixel> Screen(static_cast<std::size_t>(Width));
        ResamplePicture(Picture, Factor, TRect{0, 1, Width, 2}, Screen.data(), Width);
        std::vector<double> Ink(kColumns, 0.0);
        for (int X = 0; X < Width; ++X) {
            const double Dark = (255 - static_cast<int>(Screen[static_cast<std::size_t>(X)] & 0xFF)) / 255.0;
            // The black picture column this screen column touches, if any.
            const int Left = static_cast<int>(X / Factor);
            const int Black = Left % 2 == 0 ? Left : Left + 1;
            if (Dark > 0) {
                ASSERT_LT(Black, kColumns);
                Ink[static_cast<std::size_t>(Black)] += Dark;
            }
        }
        // Every line inside the screen, the last one possibly cut off, aside.
        for (int Black = 0; (Black + 1) * Factor <= Width; Black += 2)
            EXPECT_NEAR(Ink[static_cast<std::size_t>(Black)], Factor, 0.02) << "line " << Black;
        if (Factor == std::floor(Factor)) {
            for (int X = 0; X < Width; ++X)
                EXPECT_EQ(Screen[static_cast<std::size_t>(X)] & 0xFFFFFF,
                          Picture.Pixel(static_cast<int>(X / Factor), 1) & 0xFFFFFF)
                    << "sharp squares at " << X;
        }
    }
}

} // namespace
