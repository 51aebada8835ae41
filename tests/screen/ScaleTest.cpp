#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "LessonWindow.h"
#include "Present.h"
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

// Whatever the display scale, the window's screen pixels of the picture are
// those PresentPicture gives of the picture with its labels over it, every
// one: the same function gives the page's (tests/web/fit_test.py, Even), so
// the window and the page show the same pixels at 4/3 and 5/3 as at 1.
TEST(ScreenAtScale, ShowsThePresentOfThePictureAndItsLabels)
{
    TVirtualClock Clock;
    TLessonWindow Lesson(Clock);
    TFormMain& Form = Lesson.Form;
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QCoreApplication::processEvents();
    Form.CheckBoxLabels->Click();
    for (TButton* Button : {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3, Form.ButtonPhase4}) {
        QtButton(*Button)->click();
        QCoreApplication::processEvents();
        // The picture as its widget paints it, at the display's scale.
        const QImage Shown = QtWidget(*Form.QuorImage)->grab().toImage();
        const TBitmap* Picture = Form.QuorImage->Picture();
        ASSERT_TRUE(Picture);
        const TBitmap* Overlay = Form.QuorImage->Overlay();
        ASSERT_TRUE(Overlay);
        const QWidget* View = QtWidget(*Form.QuorImage);
        // The form at its design size: the display's scale alone, as the
        // run asks for it (the toolkit keeps it to 16 bits of fraction,
        // the browser in single precision: both show the same).
        const char* Asked = std::getenv("QT_SCALE_FACTOR");
        const double Factor = Asked ? std::strtod(Asked, nullptr) : View->devicePixelRatioF();
        ASSERT_NEAR(Factor, View->devicePixelRatioF(), 1e-4);
        const int Width = static_cast<int>(std::lround(Picture->Width() * Factor));
        const int Height = static_cast<int>(std::lround(Picture->Height() * Factor));
        QImage Expected(Width, Height, QImage::Format_RGB32);
        const TShownOverlay Labels{.Pixels = *Overlay};
        PresentPicture(*Picture, std::span(&Labels, 1), Factor, TRect{0, 0, Width, Height},
                       reinterpret_cast<TPixel*>(Expected.bits()),
                       static_cast<std::ptrdiff_t>(Expected.bytesPerLine() / sizeof(TPixel)));
        EXPECT_EQ(DifferingPixels(Shown.convertToFormat(QImage::Format_RGB32), Expected), 0)
            << "step " << Button->Tag() << " at " << Factor << " screen pixels a picture pixel";
    }
}
