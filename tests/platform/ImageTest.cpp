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

} // namespace
