// Beside the lesson in the window: "もう一方も" and the level line, their
// place in the panel, when they act, their keys, the drag of the line, what
// they say to assistive technology, and that the choice of curve clears
// them.

#include <cmath>

#include <QAccessible>
#include <QCheckBox>
#include <QSlider>
#include <QWindow>

#include "HighlightOverlay.h"
#include "Solve.h"
#include "ThetaReadout.h"
#include "Views.h"
#include "WindowFixture.h"

namespace {

class CompareTest : public LessonTest {
protected:
    QSlider* Slider() const { return QtSlider(*Form.TrackBarLevel); }
    void Key(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Slider()->setFocus();
        QTest::keyClick(Slider(), static_cast<Qt::Key>(QtKey), Modifiers);
        QCoreApplication::processEvents();
    }
    void Check(TCheckBox& Box)
    {
        QtCheckBox(Box)->click();
        QCoreApplication::processEvents();
    }
    void RunTo(int Stage)
    {
        for (int Step = 1; Step <= Stage; ++Step)
            Press(Step);
    }
};

// The level bar's keys, from a few places: Page Up / Down through the exact
// values, the arrows by hundredths (thousandths with Shift), Home / End to
// the ends.
TEST(LevelKeys, MoveThroughTheExactValues)
{
    const struct {
        TTrackKey Key;
        bool Shift;
        int From;
        int To;
    } Cases[] = {
        {TTrackKey::PageUp, false, -1000, -866},    {TTrackKey::PageUp, false, -866, -707},
        {TTrackKey::PageUp, false, -707, -500},     {TTrackKey::PageUp, false, -500, 0},
        {TTrackKey::PageUp, false, 0, 500},         {TTrackKey::PageUp, false, 500, 707},
        {TTrackKey::PageUp, false, 707, 866},       {TTrackKey::PageUp, false, 866, 1000},
        {TTrackKey::PageUp, false, 1000, 1000},     {TTrackKey::PageUp, false, 300, 500},
        {TTrackKey::PageDown, false, 1000, 866},    {TTrackKey::PageDown, false, 500, 0},
        {TTrackKey::PageDown, false, 0, -500},      {TTrackKey::PageDown, false, -866, -1000},
        {TTrackKey::PageDown, false, -1000, -1000}, {TTrackKey::PageDown, false, 600, 500},
        {TTrackKey::Right, false, 500, 510},        {TTrackKey::Left, false, 500, 490},
        {TTrackKey::Right, true, 500, 501},         {TTrackKey::Left, false, -995, -1000},
        {TTrackKey::Right, false, 995, 1000},       {TTrackKey::Home, false, 200, -1000},
        {TTrackKey::End, false, 200, 1000},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(TFormMain::LevelAfterKey(C.Key, C.Shift, C.From), C.To)
            << static_cast<int>(C.Key) << " from " << C.From;
}

// The thousandth nearest an exact value is that value, to the last bit.
TEST(LevelKeys, TheNearestThousandthIsTheExactValue)
{
    for (const double Exact : ExactLevels())
        EXPECT_EQ(TFormMain::LevelAtPosition(static_cast<int>(std::lround(Exact * 1000))), Exact);
    EXPECT_EQ(TFormMain::LevelAtPosition(300), 0.3);
    EXPECT_EQ(TFormMain::LevelAtPosition(708), 0.708);
}

// The controls stand in the band between the choice of curve and the first
// step button, across the panel, one under the other.
TEST_F(CompareTest, StandBetweenTheChoiceAndTheStepButtons)
{
    const QWidget* Panel = QtWidget(*Form.PanelMain);
    const int ChoiceBottom = QtWidget(*Form.RadioGroupSinCos)->geometry().bottom();
    const int StepTop = QtButton(*Form.ButtonPhase1)->geometry().top();
    int Above = ChoiceBottom;
    for (QWidget* W : {static_cast<QWidget*>(QtCheckBox(*Form.CheckBoxBoth)),
                       static_cast<QWidget*>(QtCheckBox(*Form.CheckBoxLevel)), Slider()->parentWidget()}) {
        const QRect R = W->geometry();
        EXPECT_EQ(W->parentWidget(), Panel);
        EXPECT_GT(R.top(), Above);
        EXPECT_LT(R.bottom(), StepTop);
        EXPECT_GE(R.left(), 0);
        EXPECT_LE(R.right(), Panel->width());
        Above = R.bottom();
    }
}

// "もう一方も" acts once step 4 has run, the level from step 1 on; before,
// they are disabled and show nothing.
TEST_F(CompareTest, ActFromTheStageTheyNeed)
{
    EXPECT_FALSE(Form.CheckBoxBoth->Enabled());
    EXPECT_FALSE(Form.CheckBoxLevel->Enabled());
    EXPECT_FALSE(Form.TrackBarLevel->Enabled());
    RunTo(1);
    EXPECT_FALSE(Form.CheckBoxBoth->Enabled());
    EXPECT_TRUE(Form.CheckBoxLevel->Enabled());
    EXPECT_FALSE(Form.TrackBarLevel->Enabled());
    Check(*Form.CheckBoxLevel);
    EXPECT_TRUE(Form.TrackBarLevel->Enabled());
    EXPECT_EQ(Form.Lesson().Compare().Level, 0.5);
    EXPECT_FALSE(Form.Lesson().Compare().Both);
    for (int Step = 2; Step <= 4; ++Step)
        Press(Step);
    // A step takes it away while it runs; it comes back at the stage reached.
    EXPECT_EQ(Form.Lesson().Compare().Level, 0.5);
    ASSERT_TRUE(Form.CheckBoxBoth->Enabled());
    Check(*Form.CheckBoxBoth);
    EXPECT_TRUE(Form.Lesson().Compare().Both);
    // Step 1 again: the other curve waits for the side to be peeled again.
    Press(1);
    EXPECT_FALSE(Form.CheckBoxBoth->Checked());
    EXPECT_FALSE(Form.CheckBoxBoth->Enabled());
    EXPECT_FALSE(Form.Lesson().Compare().Both);
    EXPECT_EQ(Form.Lesson().Compare().Level, 0.5);
}

// The choice of curve starts the lesson afresh as it always has: what was
// shown beside it goes, and the level's box names the new curve.
TEST_F(CompareTest, TheChoiceOfCurveClearsThem)
{
    RunTo(4);
    Check(*Form.CheckBoxBoth);
    Check(*Form.CheckBoxLevel);
    ASSERT_TRUE(Form.Lesson().Compare().Both);
    Choose(1);
    EXPECT_EQ(Form.Lesson().Compare(), TCompareChoice{});
    EXPECT_EQ(Form.Lesson().Stage(), 0);
    EXPECT_FALSE(Form.CheckBoxBoth->Checked());
    EXPECT_FALSE(Form.CheckBoxLevel->Checked());
    EXPECT_FALSE(Form.CheckBoxBoth->Enabled());
    EXPECT_FALSE(Form.TrackBarLevel->Enabled());
    EXPECT_EQ(QtCheckBox(*Form.CheckBoxLevel)->text(), QString::fromUtf8("cos θ = k"));
    EXPECT_EQ(Form.StepDescription(0), Form.StepDescription(0, true));
    EXPECT_EQ(EnabledStep(), 1);
}

// By keyboard: Page Up on the bar goes through the exact values, the lesson
// shows each at once, and the bar says the level beside it and the
// solutions to assistive technology.
TEST_F(CompareTest, TheBarSaysTheSolutions)
{
    RunTo(1);
    Check(*Form.CheckBoxLevel);
    EXPECT_EQ(Form.TrackBarLevel->ValueText(), "1/2");
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = 1/2　θ = 30°, 150°");
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Form.Lesson().Compare().Level, std::numbers::sqrt2 / 2);
    EXPECT_EQ(Form.TrackBarLevel->ValueText(), "√2/2");
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = √2/2　θ = 45°, 135°");
    // Where a number is read, it is k itself, not the bar's thousandths.
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Slider());
    ASSERT_NE(Accessible, nullptr);
    ASSERT_NE(Accessible->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(Accessible->valueInterface()->currentValue().toDouble(), 0.707);
    EXPECT_DOUBLE_EQ(Accessible->valueInterface()->minimumValue().toDouble(), -1);
    EXPECT_DOUBLE_EQ(Accessible->valueInterface()->maximumValue().toDouble(), 1);
    Accessible->valueInterface()->setCurrentValue(0.5);
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = 1/2　θ = 30°, 150°");
    Key(Qt::Key_End);
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = 1　θ = 90°");
    Key(Qt::Key_Left);
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = 0.990　θ ≈ 81.890°, 98.110°");
    // The highlight shows the level: its readout is on the picture.
    ASSERT_NE(LessonWindow.Highlight.Highlight(), nullptr);
    EXPECT_FALSE(LessonWindow.Highlight.Highlight()->LevelReadoutArea().IsEmpty());
}

// With both curves and θ by hand, θ's readout gives both values.
TEST_F(CompareTest, ThetaReadsBothValuesWithBothCurves)
{
    RunTo(4);
    Check(*Form.CheckBoxBoth);
    QSlider* Theta = QtSlider(*Form.TrackBarTheta);
    Theta->setFocus();
    QTest::keyClick(Theta, Qt::Key_PageUp);
    EXPECT_EQ(Form.TrackBarTheta->AccessibleValue(), ThetaSpoken(kTwoPi / 12, false, false, true));
    EXPECT_TRUE(Form.TrackBarTheta->AccessibleValue().starts_with(
        "θ = 30°　sin θ = 1/2　正、cos θ = √3/2 ≈ 0.866　正。"))
        << Form.TrackBarTheta->AccessibleValue();
}

// The level line dragged on the picture, along the chord seen face on,
// follows the pointer, and the bar with it.
TEST_F(CompareTest, DraggingTheLineSetsTheLevel)
{
    RunTo(1);
    Check(*Form.CheckBoxLevel);
    QWidget* Picture = QtWidget(*Form.QuorImage);
    const TProjection FaceOn = Form.Lesson().ProjectionOf(0);
    const auto At = [&](double Level) {
        const TPoint P = FaceOn.Project({0, Level, 0});
        return QPoint(P.X, P.Y);
    };
    QTest::mousePress(Picture, Qt::LeftButton, Qt::NoModifier, At(0.5));
    QTest::mouseMove(Picture, At(0));
    QTest::mouseMove(Picture, At(-0.3));
    QTest::mouseRelease(Picture, Qt::LeftButton, Qt::NoModifier, At(-0.3));
    ASSERT_TRUE(Form.Lesson().Compare().Level);
    EXPECT_NEAR(*Form.Lesson().Compare().Level, -0.3, 0.011);
    EXPECT_EQ(Slider()->value(), std::lround(*Form.Lesson().Compare().Level * 1000));
    // θ stays untouched: the drag took the line, not P.
    EXPECT_FALSE(Form.Lesson().HandTheta());
}

// The picture's description says what is shown beside the lesson: the
// other curve, and the level line with its solutions.
TEST_F(CompareTest, ThePictureSaysWhatIsShownBesideTheLesson)
{
    RunTo(4);
    const std::string Drawn = Form.QuorImage->Description();
    Check(*Form.CheckBoxBoth);
    EXPECT_EQ(Form.QuorImage->Description(),
              Drawn + "。もう一方の曲線 y = cos θ を点線で重ね、山から山へ π/2 の矢印");
    Check(*Form.CheckBoxLevel);
    EXPECT_EQ(Form.QuorImage->Description(),
              Drawn + "。もう一方の曲線 y = cos θ を点線で重ね、山から山へ π/2 の矢印。" +
                  "sin θ = 1/2　θ = 30°, 150°");
    Check(*Form.CheckBoxBoth);
    Check(*Form.CheckBoxLevel);
    EXPECT_EQ(Form.QuorImage->Description(), Drawn);
}

// While a step runs the boxes and the bar are held like the step buttons,
// and acted on in order when it ends; the step itself shows nothing beside
// the lesson.
TEST_F(CompareTest, AStepHoldsThemUntilItEnds)
{
    QWindow* Handle = Window()->windowHandle();
    ASSERT_NE(Handle, nullptr);
    const QWidget* Box = QtCheckBox(*Form.CheckBoxLevel);
    // On the box itself, where a click checks it.
    const QPoint Centre = Box->mapTo(Window(), QPoint(Box->height() / 2, Box->height() / 2));
    RunTo(1);
    std::optional<TCompareChoice> DuringStep;
    Clock.DuringWait = [&] {
        QTest::mouseClick(Handle, Qt::LeftButton, {}, Centre);
        DuringStep = Form.Lesson().Compare();
    };
    Press(2);
    ASSERT_TRUE(DuringStep);
    EXPECT_EQ(*DuringStep, TCompareChoice{}) << "held while the step runs";
    for (int Pass = 0; Pass < 10; ++Pass)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Form.CheckBoxLevel->Checked());
    EXPECT_EQ(Form.Lesson().Compare().Level, 0.5) << "acted on when it ended";
}

// In radians, as the unit's choice asks, the bar and the picture's
// readout say the solutions in radians, at once.
TEST_F(CompareTest, TheSolutionsFollowTheUnit)
{
    RunTo(1);
    Check(*Form.CheckBoxLevel);
    Form.SetAngleInRadians(true);
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = 1/2　θ = π/6, 5π/6");
    ASSERT_NE(LessonWindow.Highlight.Highlight(), nullptr);
    const TRect InRadians = LessonWindow.Highlight.Highlight()->LevelReadoutArea();
    Form.SetAngleInRadians(false);
    EXPECT_EQ(Form.TrackBarLevel->AccessibleValue(), "sin θ = 1/2　θ = 30°, 150°");
    EXPECT_NE(LessonWindow.Highlight.Highlight()->LevelReadoutArea(), InRadians) << "the readout rewritten";
}

} // namespace
