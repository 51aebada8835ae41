// The labels box: the teaching layer shown over the lesson's picture, never
// in it, turned on and off at any time, also while a step runs.

#include <QCheckBox>
#include <QWindow>

#include "WindowFixture.h"
#include "TeachingLayer.h"

namespace {

// What the window shows of the drawing control.
QImage Screen(const TFormMain& Form)
{
    return QtWidget(*Form.QuorImage)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture with the overlay's opaque pixels over it.
QImage Composed(const QImage& Picture, const TBitmap* Overlay)
{
    QImage Result = Picture.copy();
    if (!Overlay)
        return Result;
    for (int Y = 0; Y < Result.height(); ++Y)
        for (int X = 0; X < Result.width(); ++X)
            if (const TPixel P = Overlay->Pixel(X, Y); P >> 24)
                Result.setPixel(X, Y, P | 0xFF000000u);
    return Result;
}

// Remembers the last moment the lesson reported.
class TLastMoment : public TLessonListener {
public:
    TLessonMoment Moment;
    void MomentShown(const TLessonMoment& Shown) override { Moment = Shown; }
};

// Two windows run the same lesson side by side, one with the labels on: the
// lesson's picture is the same pixels in both after every step, and the one
// with the labels shows its layer over it.
class LabelsTest : public LessonTest, public ::testing::WithParamInterface<int> {};

TEST_P(LabelsTest, TheLayerLiesOverThePictureAndNeverInIt)
{
    TRecordingClock OnClock;
    TFormMain On(OnClock);
    TLabelsOverlay OnLabels(*On.QuorImage);
    On.SetLabelsOverlay(&OnLabels);
    On.ShowLabels(true);
    On.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(On)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QtCheckBox(*On.CheckBoxLabels)->isChecked());
    QtRadioItem(*On.RadioGroupSinCos, GetParam())->click();
    Choose(GetParam());
    for (int Round = 0; Round < 2; ++Round) {
        for (int Step = 1; Step <= 4; ++Step) {
            SCOPED_TRACE(testing::Message() << "round " << Round << ", after step " << Step);
            Press(Step);
            TButton* const OnButtons[] = {On.ButtonPhase1, On.ButtonPhase2, On.ButtonPhase3, On.ButtonPhase4};
            QtButton(*OnButtons[Step - 1])->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(Form.QuorImage->Overlay(), nullptr) << "off: nothing over the picture";
            EXPECT_EQ(Screen(Form), Picture()) << "off: the screen is the picture";
            const QImage& OnPicture = QtPicture(*On.QuorImage);
            ASSERT_EQ(OnPicture, Picture()) << "the layer never draws into the lesson's picture";
            const TBitmap* Layer = On.QuorImage->Overlay();
            ASSERT_NE(Layer, nullptr);
            EXPECT_EQ(Layer->Size(), On.QuorImage->Picture()->Size());
            EXPECT_EQ(Screen(On), Composed(OnPicture, Layer)) << "on: the layer's marks over the picture";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Choice, LabelsTest, ::testing::Values(0, 1),
                         [](const auto& Info) { return Info.param == 0 ? "Sine" : "Cosine"; });

// Turned on between steps, the layer shows the marks of where the lesson
// stands; turned off, the screen is the picture again.
TEST_F(LessonTest, LabelsTurnedOnLateShowTheCurrentMomentAndGoWhenTurnedOff)
{
    TLastMoment Last;
    Form.Lesson().SetListener(&Last);
    Choose(1);
    Press(1);
    Press(2);
    ASSERT_TRUE(Last.Moment.Finished);
    Form.CheckBoxLabels->Click();
    QCoreApplication::processEvents();
    ASSERT_NE(Form.QuorImage->Overlay(), nullptr);

    TTeachingLayer::TTexts Texts;
    for (int Step = 1; Step <= 4; ++Step) {
        Texts.Captions[Step - 1] = StepButton(Step)->Caption();
        Texts.Hints[Step - 1] = StepButton(Step)->Hint();
    }
    TTeachingLayer Expected(Form.QuorImage->Picture()->Size(), {Form.Lesson().ProjectionOf(0), Form.Lesson().ProjectionOf(1)}, 1,
                            true, false, Texts);
    Expected.Show(Last.Moment, *Form.QuorImage->Picture());
    EXPECT_EQ(WrapBitmap(*Form.QuorImage->Overlay()), WrapBitmap(Expected.Layer()));
    EXPECT_EQ(Screen(Form), Composed(Picture(), &Expected.Layer()));

    Form.CheckBoxLabels->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form.QuorImage->Overlay(), nullptr);
    EXPECT_EQ(Screen(Form), Picture());
}

// "大きく" can be checked only while the labels are shown; it draws them at
// twice their size at once, and the lesson's
// picture stays as it is.
TEST_F(LessonTest, LargeLabelsActAtOnceOverTheSamePicture)
{
    TLastMoment Last;
    Form.Lesson().SetListener(&Last);
    QCheckBox* Large = QtCheckBox(*Form.CheckBoxLargeLabels);
    EXPECT_FALSE(Large->isEnabled()) << "nothing to enlarge while the labels are off";
    Press(1);
    Press(2);
    Form.CheckBoxLabels->Click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Large->isEnabled());

    TTeachingLayer::TTexts Texts;
    for (int Step = 1; Step <= 4; ++Step) {
        Texts.Captions[Step - 1] = StepButton(Step)->Caption();
        Texts.Hints[Step - 1] = StepButton(Step)->Hint();
    }
    const auto LayerAt = [&](bool Big) {
        TTeachingLayer Expected(Form.QuorImage->Picture()->Size(),
                                {Form.Lesson().ProjectionOf(0), Form.Lesson().ProjectionOf(1)}, 1, false, false,
                                Texts, Big);
        Expected.Show(Last.Moment, *Form.QuorImage->Picture());
        return WrapBitmap(Expected.Layer()).copy();
    };
    const QImage PictureBefore = Picture();
    QTest::mouseClick(Large, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Labels.Large());
    EXPECT_EQ(WrapBitmap(*Form.QuorImage->Overlay()), LayerAt(true));
    EXPECT_EQ(Picture(), PictureBefore);
    QTest::mouseClick(Large, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Labels.Large());
    EXPECT_EQ(WrapBitmap(*Form.QuorImage->Overlay()), LayerAt(false));

    // Asked for from the command line, it shows the labels too.
    Form.ShowLabels(false);
    Form.ShowLargeLabels(true);
    EXPECT_TRUE(QtCheckBox(*Form.CheckBoxLabels)->isChecked());
    EXPECT_TRUE(Labels.Large());
}

// While a step runs, the box acts at once, by mouse or key, while a click on
// a step button waits until the step has returned.
TEST_F(LessonTest, TheBoxActsAtOnceDuringAStepWhileOtherInputIsHeld)
{
    QCheckBox* Box = QtCheckBox(*Form.CheckBoxLabels);
    struct TCase {
        const char* How;
        std::function<void()> Toggle;
    };
    const TCase Cases[] = {
        {"a click", [&] { QTest::mouseClick(Box, Qt::LeftButton); }},
        {"the space key", [&] { QTest::keyClick(Box, Qt::Key_Space); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.How);
        while (EnabledStep() != 2)
            Press(EnabledStep());
        const bool WasOn = Form.CheckBoxLabels->Checked();
        bool ToggledDuringStep = false;
        bool OverlayDuringStep = false;
        bool StepThreeRanDuringStep = true;
        Clock.DuringWait = [&] {
            ASSERT_TRUE(Form.StepRunning());
            QTest::mouseClick(QtButton(*Form.ButtonPhase3), Qt::LeftButton);
            C.Toggle();
            ToggledDuringStep = Form.CheckBoxLabels->Checked() != WasOn;
            OverlayDuringStep = (Form.QuorImage->Overlay() != nullptr) != WasOn;
            StepThreeRanDuringStep = EnabledStep() != 3 && !Form.ButtonPhase2->Enabled();
        };
        Press(2);
        EXPECT_TRUE(ToggledDuringStep) << "the box changed at once";
        EXPECT_TRUE(OverlayDuringStep) << "and so did the layer";
        EXPECT_FALSE(StepThreeRanDuringStep);
        EXPECT_EQ(EnabledStep(), 3) << "the held click waits for the step's end";
        for (int Pass = 0; Pass < 10 && EnabledStep() == 3; ++Pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(EnabledStep(), 4) << "then step 3 runs for it";
        EXPECT_EQ(Box->isChecked(), !WasOn);
    }
}

// Clicks as the window system gives them, to the window at a point: a click
// on step 3 during step 2 is held; what comes after it (a click on the box,
// which acts at once, a move over the box, a held click on the picture) does
// not change where the held click lands. When step 2 has returned, the held
// click presses step 3.
TEST_F(LessonTest, AHeldClickFromTheWindowSystemLandsWhereItWasGiven)
{
    QWindow* Handle = Window()->windowHandle();
    ASSERT_NE(Handle, nullptr);
    const auto Centre = [&](const TControl& Control) {
        const QWidget* Widget = QtWidget(Control);
        return Widget->mapTo(Window(), Widget->rect().center());
    };
    struct TCase {
        const char* After;
        std::function<void()> Give;
        bool BoxToggles;
    };
    const TCase Cases[] = {
        {"a click on the box",
         [&] { QTest::mouseClick(Handle, Qt::LeftButton, {}, Centre(*Form.CheckBoxLabels)); }, true},
        {"a move over the box", [&] { QTest::mouseMove(Handle, Centre(*Form.CheckBoxLabels)); }, false},
        {"a click on the picture",
         [&] { QTest::mouseClick(Handle, Qt::LeftButton, {}, Centre(*Form.QuorImage)); }, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.After);
        while (EnabledStep() != 2)
            Press(EnabledStep());
        const bool WasOn = Form.CheckBoxLabels->Checked();
        bool StepThreeRanDuringStep = true;
        bool BoxToggledDuringStep = false;
        Clock.DuringWait = [&] {
            QTest::mouseClick(Handle, Qt::LeftButton, {}, Centre(*Form.ButtonPhase3));
            C.Give();
            StepThreeRanDuringStep = !Form.ButtonPhase2->Enabled();
            BoxToggledDuringStep = Form.CheckBoxLabels->Checked() != WasOn;
        };
        Press(2);
        EXPECT_FALSE(StepThreeRanDuringStep);
        EXPECT_EQ(BoxToggledDuringStep, C.BoxToggles);
        EXPECT_EQ(EnabledStep(), 3) << "the held click waits for the step's end";
        for (int Pass = 0; Pass < 10 && EnabledStep() == 3; ++Pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(EnabledStep(), 4) << "then step 3 runs for it";
        QTest::mouseMove(Handle, QPoint(0, 0));
    }
}

} // namespace
