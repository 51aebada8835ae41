#include <vector>

#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "Image.h"
#include "QtBackend.h"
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
    ASSERT_EQ(Painted.size(), 1u);
    const QRegion Expected = QRegion(10, 10, 20, 11) + QRegion(140, 61, 11, 20);
    EXPECT_EQ(Painted[0], Expected);
    EXPECT_EQ(QtWidget(Image)->grab().toImage().copy(0, 0, 200, 100).convertToFormat(QImage::Format_RGB32),
              QtPicture(Image));
}

TEST_F(PaintTest, DrawingAfterARepaintWaitsForTheNextOneWhileAFrameWaits)
{
    Line(10, 10, 30, 20);
    Image.Repaint();
    Line(50, 50, 60, 50);
    TSystemClock Clock;
    Clock.WaitUntil(Clock.Now() + 0.02 / kSecondsPerDay);
    EXPECT_EQ(Painted.size(), 1u) << "only the repaint reached the screen during the wait";
    for (int Pass = 0; Pass < 10 && Painted.size() < 2; ++Pass)
        QCoreApplication::processEvents();
    ASSERT_EQ(Painted.size(), 2u) << "what was held is shown once the wait is over";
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
        {{3, 5}, 0xFF00FF00, 0xFF00FF00},  // opaque over the red line
        {{4, 5}, 0x00000000, 0xFFFF0000},  // transparent: the line shows
        {{9, 5}, 0x0000FF00, 0xFFFF0000},  // alpha 0 whatever the colour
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

    // Changed areas of the overlay reach the screen with the next repaint.
    Overlay.SetPixel(120, 40, 0xFF0000FF);
    Image.OverlayChanged({{120, 40, 121, 41}});
    Painted.clear();
    Image.Repaint();
    ASSERT_EQ(Painted.size(), 1u);
    EXPECT_EQ(Painted[0], QRegion(120, 40, 1, 1));
    Shown = QtWidget(Image)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Shown.pixel(120, 40), 0xFF0000FFu);

    Image.SetOverlay(nullptr);
    Image.Repaint();
    EXPECT_EQ(QtWidget(Image)->grab().toImage().convertToFormat(QImage::Format_RGB32), Before);
}

} // namespace
