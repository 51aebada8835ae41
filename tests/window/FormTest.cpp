#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "WindowFixture.h"

namespace {

TEST_F(LessonTest, WindowIsLaidOutAsDesigned)
{
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("　トルミカ"));
    // At this size the scale is 1, so the widget geometry below can be compared directly with the
    // design rectangles.
    EXPECT_EQ(Window()->size(), QSize(1013, 657));
    struct Placed {
        TControl* Control;
        TControl* Parent;
        QRect Geometry;
    };
    // Each rectangle is relative to its parent, not to the window. The picture and the panel share
    // the width: 828 + 185 = 1013. The step buttons stand 52 apart (150, 202, 254, 306), which
    // puts the labels box at 358.
    const Placed Layout[] = {
        {Form.QuorImage, &Form, {0, 0, 828, 657}},
        {Form.PanelMain, &Form, {828, 0, 185, 657}},
        {Form.RadioGroupSinCos, Form.PanelMain, {1, 1, 183, 62}},
        {Form.PanelClose, Form.PanelMain, {1, 615, 183, 41}},
        {Form.ButtonClose, Form.PanelClose, {51, 9, 75, 25}},
        {Form.ButtonPhase1, Form.PanelMain, {60, 150, 75, 25}},
        {Form.ButtonPhase2, Form.PanelMain, {60, 202, 75, 25}},
        {Form.ButtonPhase3, Form.PanelMain, {60, 254, 75, 25}},
        {Form.ButtonPhase4, Form.PanelMain, {60, 306, 75, 25}},
        // Below the step buttons at their pitch, clear of the Close panel.
        {Form.CheckBoxLabels, Form.PanelMain, {60, 358, 60, 17}},
        // "大きく" beside it, inside the panel.
        {Form.CheckBoxLargeLabels, Form.PanelMain, {122, 358, 60, 17}},
    };
    for (const Placed& P : Layout) {
        // Parentage and position are checked twice, in the form's own controls and in the Qt
        // widgets, because either tree could be wrong while the other is right.
        const QWidget* Widget = QtWidget(*P.Control);
        EXPECT_EQ(P.Control->Parent(), P.Parent) << Widget->metaObject()->className();
        EXPECT_EQ(Widget->parentWidget(), QtWidget(*P.Parent)) << Widget->metaObject()->className();
        EXPECT_EQ(Widget->geometry(), P.Geometry) << Widget->metaObject()->className();
        const TRect& Bounds = P.Control->BoundsRect();
        EXPECT_EQ(QRect(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height()), P.Geometry);
    }
}

// A larger window shows the whole form larger (1200 x 800: 1.1846 times,
// 11 pixels of margin above and below); the form keeps its design layout.
TEST_F(LessonTest, ResizingScalesTheWholeFormAndKeepsItsLayout)
{
    // The smaller ratio decides the scale: 1200 / 1013 = 1.1846 against 800 / 657 = 1.2177. The
    // form is then 778 high, leaving (800 - 778) / 2 = 11 above it.
    Window()->resize(1200, 800);
    EXPECT_EQ(QtWidget(*Form.QuorImage)->geometry(), QRect(0, 11, 981, 778));
    EXPECT_EQ(QtWidget(*Form.PanelMain)->geometry(), QRect(981, 11, 219, 778));
    EXPECT_EQ(QtWidget(*Form.RadioGroupSinCos)->geometry(), QRect(1, 1, 217, 74));
    // The expected sizes come from rounding the scaled edges, not the scaled size. The top 615
    // becomes 729 and the bottom 656 becomes 777, so the height is 48, although 41 times the scale
    // would round to 49.
    EXPECT_EQ(QtWidget(*Form.PanelClose)->geometry(), QRect(1, 729, 217, 48));
    EXPECT_EQ(QtWidget(*Form.ButtonClose)->geometry(), QRect(60, 11, 89, 29));
    EXPECT_EQ(QtWidget(*Form.ButtonPhase4)->geometry(), QRect(71, 362, 89, 30));
    EXPECT_EQ(QtWidget(*Form.CheckBoxLabels)->geometry(), QRect(71, 424, 71, 20));
    // BoundsRect stays in design units whatever the window's size; only the Qt geometry is scaled.
    EXPECT_EQ(Form.QuorImage->BoundsRect(), TRect::FromSize(0, 0, 828, 657));
    EXPECT_EQ(Form.PanelClose->BoundsRect(), TRect::FromSize(1, 615, 183, 41));
    EXPECT_EQ(Form.ButtonPhase4->BoundsRect(), TRect::FromSize(60, 306, 75, 25));
}

TEST_F(LessonTest, CaptionsHintsTagsAndFont)
{
    struct Step {
        TButton* Button;
        int Tag;
        const char16_t* Caption;
        const char16_t* Hint;
    };
    const Step Steps[] = {
        {Form.ButtonPhase1, 1, u"ステップ１", u"単位円を描く"},
        {Form.ButtonPhase2, 2, u"ステップ２", u"円周上の点Ｐからｘ軸に垂線ＰＨを下ろす"},
        {Form.ButtonPhase3, 3, u"ステップ３", u"ＰＨ を Ｐ の上に立てる"},
        {Form.ButtonPhase4, 4, u"ステップ４", u"円柱の側面を剥がす"},
    };
    for (const Step& S : Steps) {
        EXPECT_EQ(S.Button->Tag(), S.Tag);
        EXPECT_EQ(QtButton(*S.Button)->text(), QString::fromUtf16(S.Caption));
        EXPECT_EQ(QtButton(*S.Button)->toolTip(), QString::fromUtf16(S.Hint));
    }
    EXPECT_EQ(QtButton(*Form.ButtonClose)->text(), QStringLiteral("終了"));
    EXPECT_TRUE(QtButton(*Form.ButtonClose)->toolTip().isEmpty());
    EXPECT_TRUE(QtGroup(*Form.RadioGroupSinCos)->toolTip().isEmpty());
    EXPECT_EQ(QtGroup(*Form.RadioGroupSinCos)->title(), QStringLiteral("　 sin か cos か"));
    EXPECT_EQ(QtRadioItem(*Form.RadioGroupSinCos, 0)->text(), QStringLiteral("ｓｉｎθ"));
    EXPECT_EQ(QtRadioItem(*Form.RadioGroupSinCos, 1)->text(), QStringLiteral("ｃｏｓθ"));
    EXPECT_TRUE(QtRadioItem(*Form.RadioGroupSinCos, 0)->isChecked());
    EXPECT_EQ(QtCheckBox(*Form.CheckBoxLabels)->text(), QStringLiteral("ラベル"));
    EXPECT_FALSE(QtCheckBox(*Form.CheckBoxLabels)->isChecked()) << "the labels are off by default";
    EXPECT_TRUE(QtCheckBox(*Form.CheckBoxLabels)->toolTip().isEmpty());
    EXPECT_EQ(QtCheckBox(*Form.CheckBoxLargeLabels)->text(), QStringLiteral("大きく"));
    EXPECT_FALSE(QtCheckBox(*Form.CheckBoxLargeLabels)->isChecked());
    EXPECT_FALSE(QtCheckBox(*Form.CheckBoxLargeLabels)->isEnabled()) << "only while the labels are shown";
    // The two items stand side by side.
    EXPECT_EQ(QtRadioItem(*Form.RadioGroupSinCos, 0)->y(), QtRadioItem(*Form.RadioGroupSinCos, 1)->y());
    EXPECT_LT(QtRadioItem(*Form.RadioGroupSinCos, 0)->x(), QtRadioItem(*Form.RadioGroupSinCos, 1)->x());

    // QFontInfo describes the font Qt really found, not the one requested, so a substituted family
    // fails here.
    const QFontInfo Font(QtButton(*Form.ButtonPhase1)->font());
    EXPECT_TRUE(Font.family().contains("Mincho")) << Font.family().toStdString();
    EXPECT_EQ(Font.pixelSize(), 12);
}

// The next control that Tab can reach, in the focus chain.
QWidget* NextTabStop(QWidget* From)
{
    // The focus chain is a ring, so the walk ends at From itself if no other widget takes Tab.
    // Only the focus policy is looked at: a disabled button still counts as a stop, which matters
    // because just one step button is enabled at a time.
    QWidget* W = From->nextInFocusChain();
    while (W != From && !(W->focusPolicy() & Qt::TabFocus))
        W = W->nextInFocusChain();
    return W;
}

TEST_F(LessonTest, TabGoesThroughTheStepButtonsTheChoiceTheLabelsThePaceThetaAndItsUnitButNotClose)
{
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonPhase1)), QtButton(*Form.ButtonPhase2));
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonPhase2)), QtButton(*Form.ButtonPhase3));
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonPhase3)), QtButton(*Form.ButtonPhase4));
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonPhase4)), QtRadioItem(*Form.RadioGroupSinCos, 0));
    // The controls beside the lesson, below the choice.
    EXPECT_EQ(NextTabStop(QtRadioItem(*Form.RadioGroupSinCos, 1)), QtCheckBox(*Form.CheckBoxBoth));
    EXPECT_EQ(NextTabStop(QtCheckBox(*Form.CheckBoxBoth)), QtCheckBox(*Form.CheckBoxLevel));
    EXPECT_EQ(NextTabStop(QtCheckBox(*Form.CheckBoxLevel)), QtSlider(*Form.TrackBarLevel));
    EXPECT_EQ(NextTabStop(QtSlider(*Form.TrackBarLevel)), QtCheckBox(*Form.CheckBoxLabels));
    // Then the pace controls below the box, and round again.
    EXPECT_EQ(NextTabStop(QtCheckBox(*Form.CheckBoxLabels)), QtCheckBox(*Form.CheckBoxLargeLabels));
    // "音" left of the pause button, "?" right of it.
    EXPECT_EQ(NextTabStop(QtCheckBox(*Form.CheckBoxLargeLabels)), QtCheckBox(*Form.CheckBoxSound));
    EXPECT_EQ(NextTabStop(QtCheckBox(*Form.CheckBoxSound)), QtButton(*Form.ButtonPause));
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonPause)), QtButton(*Form.ButtonKeys));
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonKeys)), QtRadioItem(*Form.RadioGroupSpeed, 0));
    EXPECT_EQ(NextTabStop(QtRadioItem(*Form.RadioGroupSpeed, 2)), QtButton(*Form.ButtonReplay));
    EXPECT_EQ(NextTabStop(QtButton(*Form.ButtonReplay)), QtSlider(*Form.TrackBarTheta));
    // Then the unit and "特別な角" below θ.
    EXPECT_EQ(NextTabStop(QtSlider(*Form.TrackBarTheta)), QtRadioItem(*Form.RadioGroupAngleUnit, 0));
    EXPECT_EQ(NextTabStop(QtRadioItem(*Form.RadioGroupAngleUnit, 1)),
              QtCheckBox(*Form.CheckBoxSpecialAngles));
    EXPECT_EQ(NextTabStop(QtCheckBox(*Form.CheckBoxSpecialAngles)), QtButton(*Form.ButtonPhase1));
}

// With the cosine, PH is dropped to the y axis, and the step 2 button says so.
TEST_F(LessonTest, TheStepTwoHintNamesTheAxisOfTheChoice)
{
    const struct {
        int Choice;
        const char16_t* Hint;
    } Cases[] = {
        {1, u"円周上の点Ｐからｙ軸に垂線ＰＨを下ろす"},
        {0, u"円周上の点Ｐからｘ軸に垂線ＰＨを下ろす"},
        {1, u"円周上の点Ｐからｙ軸に垂線ＰＨを下ろす"},
    };
    for (const auto& C : Cases) {
        Choose(C.Choice);
        EXPECT_EQ(QtButton(*Form.ButtonPhase2)->toolTip(), QString::fromUtf16(C.Hint))
            << "choice " << C.Choice;
        EXPECT_EQ(QtButton(*Form.ButtonPhase1)->toolTip(), QStringLiteral("単位円を描く"));
        EXPECT_EQ(QtButton(*Form.ButtonPhase4)->toolTip(), QStringLiteral("円柱の側面を剥がす"));
    }
}

TEST_F(LessonTest, StepButtonsEnableOneAnotherInTurn)
{
    EXPECT_EQ(Form.Sin(), 1);
    EXPECT_EQ(Form.Cos(), 0);
    EXPECT_EQ(EnabledStep(), 1);
    EXPECT_FALSE(Form.QuorImage->HasPicture());
    // The second round shows that step 4 leads back to a usable step 1: 4 % 4 + 1 = 1.
    for (int Round = 0; Round < 2; ++Round) {
        for (int Step = 1; Step <= 4; ++Step) {
            Press(Step);
            EXPECT_EQ(EnabledStep(), Step % 4 + 1) << "after step " << Step;
        }
    }
}

// From the keyboard alone: Space on a step button runs the step, and the
// focus goes on to the button of the next, round the whole lesson.
TEST_F(LessonTest, SpaceRunsTheLessonOnFromStepButtonToStepButton)
{
    QApplication::setActiveWindow(Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    QtButton(*Form.ButtonPhase1)->setFocus();
    ASSERT_TRUE(Form.ButtonPhase1->Focused());
    for (int Pressed = 1; Pressed <= 5; ++Pressed) {
        const int Step = (Pressed - 1) % 4 + 1;
        ASSERT_EQ(EnabledStep(), Step);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(EnabledStep(), Step % 4 + 1) << "Space after step " << Step;
        EXPECT_TRUE(StepButton(Step % 4 + 1)->Focused()) << "the focus after step " << Step;
    }
}

TEST_F(LessonTest, ANewChoiceInAnyStateLeadsBackToStepOne)
{
    for (int Reached = 1; Reached <= 4; ++Reached) {
        // Reach the state "ready for step Reached" with the sine, then choose the cosine.
        Choose(0);
        // From the second pass on, Choose(0) undoes the cosine of the pass before and so returns
        // to step 1. Pressing 1 up to Reached - 1 then gives the wanted state; for Reached = 3
        // these are steps 1 and 2.
        Press(1);
        for (int Step = 2; Step < Reached; ++Step)
            Press(Step);
        // Step 1 has already been pressed, so being ready for step 1 again takes the rest of the
        // round.
        if (Reached == 1)
            Press(2), Press(3), Press(4);
        ASSERT_EQ(EnabledStep(), Reached);
        ASSERT_EQ(Form.Sin(), 1);
        // A deep copy, so that drawing done later could not change the image compared against.
        const QImage Before = Picture().copy();
        Choose(1);
        EXPECT_EQ(EnabledStep(), 1) << "from state " << Reached;
        EXPECT_EQ(Form.Sin(), 0);
        EXPECT_EQ(Form.Cos(), 1);
        EXPECT_EQ(Picture(), Before) << "the choice draws nothing";
    }
}

TEST_F(LessonTest, ChoosingTheChosenItemChangesNothing)
{
    // Step 1 moves the lesson on to step 2, so a wrongly handled choice would show as a return to
    // step 1.
    Press(1);
    Choose(0);
    EXPECT_EQ(EnabledStep(), 2);
    EXPECT_EQ(Form.Sin(), 1);
}

TEST_F(LessonTest, CloseEndsTheWindowBetweenSteps)
{
    Press(1);
    QtButton(*Form.ButtonClose)->click();
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(LessonTest, CloseAskedDuringAStepTakesEffectWhenItReturns)
{
    Press(1);
    // Starts as false so that the test fails if the code in DuringWait never runs.
    bool VisibleDuringStep = false;
    Clock.DuringWait = [&] {
        Window()->close();
        VisibleDuringStep = Window()->isVisible();
    };
    Press(2);
    EXPECT_TRUE(VisibleDuringStep);
    EXPECT_FALSE(Window()->isVisible());
    // A step cut short by the close would have recorded fewer deadlines.
    EXPECT_EQ(Clock.Deadlines.size(), 90u) << "the step ran to its end";
}

TEST_F(LessonTest, NoStepStartsInsideAnother)
{
    Press(1);
    // The running step's own button still shows enabled; a press reaching it
    // during the step is not acted on.
    Clock.DuringWait = [&] { Press(2); };
    Press(2);
    EXPECT_EQ(EnabledStep(), 3);
    // The same count as for one undisturbed run of step 2; a nested run would have added its own
    // waits.
    EXPECT_EQ(Clock.Deadlines.size(), 90u);
}

// A pick of the curve during a step, by whatever road, is held: the step
// keeps its curve to the end (its segments would no longer cancel), and the
// pick is acted on once it has ended.
TEST_F(LessonTest, TheChoiceCannotChangeDuringAStep)
{
    Press(1);
    bool SineDuringStep = false;
    bool ShownDuringStep = false;
    Clock.DuringWait = [&] {
        Choose(1);
        SineDuringStep = Form.Sin() == 1;
        ShownDuringStep = QtRadioItem(*Form.RadioGroupSinCos, 0)->isChecked();
    };
    Press(2);
    EXPECT_TRUE(SineDuringStep);
    EXPECT_TRUE(ShownDuringStep) << "the pick is not shown before it acts";
    EXPECT_EQ(Form.Sin(), 1);
    EXPECT_EQ(EnabledStep(), 3);
    for (int Pass = 0; Pass < 10 && Form.Sin() == 1; ++Pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(Form.Cos(), 1) << "acted on after the step";
    EXPECT_TRUE(QtRadioItem(*Form.RadioGroupSinCos, 1)->isChecked());
    EXPECT_EQ(EnabledStep(), 1) << "another curve starts afresh";
}

// The window may change size during a step; the form it shows does not, so
// the step goes on about the picture's origin.
TEST_F(LessonTest, TheFormKeepsItsSizeWhileTheWindowIsResizedDuringAStep)
{
    Press(1);
    // A default QSize is invalid, so the comparison below also proves that the resize ran during
    // the step.
    QSize DuringStep;
    TSize FormDuringStep;
    Clock.DuringWait = [&] {
        Window()->resize(700, 500);
        DuringStep = Window()->size();
        FormDuringStep = Form.ClientSize();
    };
    Press(2);
    EXPECT_EQ(DuringStep, QSize(700, 500));
    EXPECT_EQ(FormDuringStep, (TSize{1013, 657}));
    // Half of the picture's design size, 828 / 2 = 414 and 657 / 2 = 328 in whole pixels,
    // unaffected by the smaller window.
    EXPECT_EQ(Form.QuorImage->Origin(), (TPoint{414, 328}));
    // The window can still be resized after the step has returned.
    Window()->resize(900, 600);
    EXPECT_EQ(Window()->size(), QSize(900, 600));
}

} // namespace
