// The lesson window at any size: the whole form shown at the largest scale
// that fits, centred; the picture magnified in sharp squares at a whole
// factor, by area at any other (or reduced by area), and drawn about the
// same origin whatever the window went through.

#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QScreen>

#include "../window/WindowFixture.h"
#include "LessonPictures.h"
#include "ScreenScale.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr TPoint kPictureCentre{414, 328};

// Where the window puts the form's controls at one client size.
struct TPlacementCase {
    QSize Client;
    QRect Picture;
    QRect Panel;
    QRect StepButton1;
    QRect LabelsBox;
    int FontPixels;
};

const TPlacementCase kPlacements[] = {
    // One to one: the design itself.
    {{1013, 657}, {0, 0, 828, 657}, {828, 0, 185, 657}, {60, 150, 75, 25}, {60, 358, 60, 17}, 12},
    // Wider than the form's aspect: margins left and right.
    {{1100, 700}, {10, 0, 882, 700}, {892, 0, 197, 700}, {64, 160, 80, 26}, {64, 381, 64, 19}, 13},
    {{2026, 1314}, {0, 0, 1656, 1314}, {1656, 0, 370, 1314}, {120, 300, 150, 50}, {120, 716, 120, 34}, 24},
    // A full-HD projector: the form 1.64 times its design size.
    {{1920, 1080}, {127, 0, 1361, 1080}, {1488, 0, 304, 1080}, {99, 247, 123, 41}, {99, 588, 98, 28}, 20},
    // Taller than the form's aspect: margins above and below.
    {{800, 657}, {0, 69, 654, 519}, {654, 69, 146, 519}, {47, 118, 60, 20}, {47, 283, 48, 13}, 9},
    {{506, 400}, {0, 36, 414, 328}, {414, 36, 92, 328}, {30, 75, 37, 12}, {30, 179, 30, 8}, 6},
};

class FitTest : public LessonTest {
protected:
    // The form's scale in the window: the largest that fits.
    double FormScale() const
    {
        return std::min(Window()->width() / 1013.0, Window()->height() / 657.0);
    }

    void ResizeWindow(QSize Client)
    {
        Window()->resize(Client);
        QCoreApplication::processEvents();
    }

    // The pictures an unresized window leaves after steps 1 to 4.
    static std::vector<QImage> ReferencePictures()
    {
        TRecordingClock Clock;
        return LessonPictures(Clock);
    }

    QImage Screen()
    {
        QCoreApplication::processEvents();
        return Window()->screen()->grabWindow(Window()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Screen pixels of the picture's place that do not show Expected scaled.
    int NotMagnified(const QImage& Shot, const QImage& Expected)
    {
        return NotShownScaled(Shot, QtWidget(*Form.QuorImage)->geometry(), Expected, FormScale());
    }

    static int Count(const QImage& Picture, QRgb Colour)
    {
        int Found = 0;
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X)
                Found += Picture.pixel(X, Y) == Colour;
        return Found;
    }
};

TEST_F(FitTest, ShowsTheWholeFormAtTheLargestScaleThatFitsCentred)
{
    for (const TPlacementCase& Case : kPlacements) {
        SCOPED_TRACE(testing::Message() << "client " << Case.Client.width() << " x " << Case.Client.height());
        ResizeWindow(Case.Client);
        EXPECT_EQ(Window()->size(), Case.Client);
        EXPECT_EQ(QtWidget(*Form.QuorImage)->geometry(), Case.Picture);
        EXPECT_EQ(QtWidget(*Form.PanelMain)->geometry(), Case.Panel);
        EXPECT_EQ(QtWidget(*Form.ButtonPhase1)->geometry(), Case.StepButton1);
        EXPECT_EQ(QtWidget(*Form.CheckBoxLabels)->geometry(), Case.LabelsBox);
        EXPECT_EQ(QtButton(*Form.ButtonPhase1)->font().pixelSize(), Case.FontPixels);
        EXPECT_EQ(QtGroup(*Form.RadioGroupSinCos)->font().pixelSize(), Case.FontPixels);
        // The form itself keeps its design: the lesson's layout never changes.
        EXPECT_EQ(Form.ClientSize(), (TSize{1013, 657}));
        EXPECT_EQ(Form.QuorImage->BoundsRect(), TRect::FromSize(0, 0, 828, 657));
        EXPECT_EQ(Form.ButtonPhase1->BoundsRect(), TRect::FromSize(60, 150, 75, 25));
    }
}

// A click lands on the control under it at any scale.
TEST_F(FitTest, AClickOnAScaledButtonReachesIt)
{
    ResizeWindow({1920, 1080});
    QPushButton* Step1 = QtButton(*Form.ButtonPhase1);
    QTest::mouseClick(Step1, Qt::LeftButton, {}, Step1->rect().center());
    EXPECT_EQ(EnabledStep(), 2);
    EXPECT_TRUE(Form.QuorImage->HasPicture());
    EXPECT_EQ(Picture().size(), QSize(828, 657));
}

// Resized between two steps, the window goes on with the same picture about
// the same origin: step 3 raises the perpendiculars that step 2 dropped.
TEST_F(FitTest, ResizingBetweenStepsKeepsThePictureWholeAndMagnified)
{
    const std::vector<QImage> Expected = ReferencePictures();
    const QSize Sizes[] = {{1100, 700}, {1920, 1080}, {2026, 1314}, {1013, 657}};
    for (int Step = 1; Step <= 4; ++Step) {
        SCOPED_TRACE(testing::Message() << "step " << Step);
        Press(Step);
        ResizeWindow(Sizes[Step - 1]);
        EXPECT_EQ(Form.QuorImage->Origin(), kPictureCentre);
        EXPECT_EQ(Picture(), Expected[static_cast<std::size_t>(Step - 1)]);
        EXPECT_EQ(NotMagnified(Screen(), Picture()), 0);
    }
    // After steps 1 and 2, a resize and step 3: the upright segments stand
    // on the circle, as many red pixels as without the resize.
    EXPECT_EQ(Count(Expected[2], kRed), 7619);
}

// The window may be resized, maximised or put full screen while a step runs:
// the step goes on drawing about the origin its segments were drawn about.
TEST_F(FitTest, ResizingDuringAStepKeepsThePictureWhole)
{
    const std::vector<QImage> Expected = ReferencePictures();
    const QSize During[] = {{1013, 657}, {1920, 1080}, {1100, 700}, {700, 500}};
    for (int Step = 1; Step <= 4; ++Step) {
        SCOPED_TRACE(testing::Message() << "step " << Step);
        const QSize Size = During[Step - 1];
        Clock.DuringWait = [&] { ResizeWindow(Size); };
        Press(Step);
        EXPECT_EQ(Window()->size(), Size) << "the window resizes during the step";
        EXPECT_EQ(Form.QuorImage->Origin(), kPictureCentre);
        EXPECT_EQ(Picture(), Expected[static_cast<std::size_t>(Step - 1)]);
        if (Step < 4) {
            EXPECT_EQ(NotMagnified(Screen(), Picture()), 0);
        }
    }
    EXPECT_EQ(Count(Expected[2], kRed), 7619);
}

// Smaller than its design, the window reduces the picture by area: every
// picture pixel of a line still shows on the screen pixel that covers it.
TEST_F(FitTest, ReducedThePictureLosesNoLine)
{
    for (int Step = 1; Step <= 4; ++Step)
        Press(Step);
    for (const QSize Client : {QSize(506, 400), QSize(608, 400), QSize(760, 560), QSize(912, 600)}) {
        SCOPED_TRACE(testing::Message() << "client " << Client.width() << " x " << Client.height());
        ResizeWindow(Client);
        const QImage Shot = Screen();
        const QRect Place = QtWidget(*Form.QuorImage)->geometry();
        const double Scale = FormScale();
        ASSERT_LT(Scale, 1.0);
        int Lost = 0;
        for (int Y = 0; Y < Picture().height(); ++Y)
            for (int X = 0; X < Picture().width(); ++X)
                if (Picture().pixel(X, Y) != kWhite) {
                    // The screen pixel under the picture pixel's centre.
                    const QPoint On(
                        Place.left() + std::min(static_cast<int>((X + 0.5) * Scale), Place.width() - 1),
                        Place.top() + std::min(static_cast<int>((Y + 0.5) * Scale), Place.height() - 1));
                    Lost += Shot.pixel(On) == kWhite;
                }
        EXPECT_EQ(Lost, 0) << "picture pixels of a line shown as white";
    }
}

// With the labels on, the layer is magnified with the picture, exactly over it.
TEST_F(FitTest, TheLabelsAreMagnifiedWithThePicture)
{
    Form.ShowLabels(true);
    Press(1);
    Press(2);
    ResizeWindow({2026, 1314});
    const QImage Shot = Screen();
    const TBitmap* Layer = Form.QuorImage->Overlay();
    ASSERT_NE(Layer, nullptr);
    int Marks = 0;
    int Misplaced = 0;
    for (int Y = 0; Y < Layer->Height(); ++Y)
        for (int X = 0; X < Layer->Width(); ++X) {
            const TPixel P = Layer->Pixel(X, Y);
            if ((P >> 24) == 0)
                continue;
            ++Marks;
            for (const QPoint Corner : {QPoint(0, 0), QPoint(1, 1)})
                Misplaced += (Shot.pixel(QPoint(X, Y) * 2 + Corner) & 0xFFFFFF) != (P & 0xFFFFFF);
        }
    EXPECT_GT(Marks, 0);
    EXPECT_EQ(Misplaced, 0);
}

} // namespace
