#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "QtBackend.h"

namespace {

// What the screen shows of the window, in screen pixels.
QImage ScreenOf(TFormMain& Form)
{
    QCoreApplication::processEvents();
    return QtWidget(Form)->screen()->grabWindow(QtWidget(Form)->winId()).toImage();
}

int DifferingPixels(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return A.width() * A.height();
    int Count = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            Count += A.pixel(X, Y) != B.pixel(X, Y);
    return Count;
}

} // namespace

// Whatever the display scale (the run sets QT_SCALE_FACTOR), every repaint
// leaves the screen equal to a full repaint of the same picture: the area a
// step's drawing changes is shown whole, with no stale pixels around it.
TEST(ScreenAtScale, EqualsAFullRepaintAfterEveryStep)
{
    for (int Choice : {0, 1}) {
        TVirtualClock Clock;
        TFormMain Form(Clock);
        Form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
        QCoreApplication::processEvents();
        QtRadioItem(*Form.RadioGroupSinCos, Choice)->click();
        for (TButton* Button : {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4}) {
            QtButton(*Button)->click();
            const QImage Shown = ScreenOf(Form);
            QtWidget(*Form.QuorImage)->repaint();
            const QImage Full = ScreenOf(Form);
            EXPECT_EQ(DifferingPixels(Shown, Full), 0) << "choice " << Choice << ", step " << Button->Tag()
                                                       << " at scale " << QtWidget(Form)->devicePixelRatio();
        }
    }
}
