#include <QGuiApplication>
#include <QImage>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "FormMain.h"

namespace {

// What the screen shows of the window, in screen pixels.
QImage ScreenOf(TFormMain& Form)
{
    QCoreApplication::processEvents();
    return Form.screen()->grabWindow(Form.winId()).toImage();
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
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QCoreApplication::processEvents();
        Form.RadioGroupSinCos->Item(Choice)->click();
        for (TButton* Button : {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4}) {
            Button->click();
            const QImage Shown = ScreenOf(Form);
            Form.QuorImage->repaint();
            const QImage Full = ScreenOf(Form);
            EXPECT_EQ(DifferingPixels(Shown, Full), 0) << "choice " << Choice << ", step " << Button->Tag()
                                                       << " at scale " << Form.devicePixelRatio();
        }
    }
}
