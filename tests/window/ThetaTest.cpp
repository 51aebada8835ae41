// θ by hand in the window: the control's place, its keys, the drag of P,
// what it says to assistive technology, and that a step holds it and clears
// what it shows.

#include <cmath>
#include <set>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "HighlightOverlay.h"
#include "Texts.h"
#include "ThetaReadout.h"
#include "Views.h"
#include "WindowFixture.h"

namespace {

class ThetaTest : public LessonTest {
protected:
    THighlightOverlay& Highlight = LessonWindow.Highlight;

    QSlider* Slider() const { return QtSlider(*Form.TrackBarTheta); }
    void Key(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Slider()->setFocus();
        QTest::keyClick(Slider(), static_cast<Qt::Key>(QtKey), Modifiers);
        QCoreApplication::processEvents();
    }
    // Where the circle seen face on has the angle Degrees, on the picture.
    QPoint OnCircle(int Degrees) const
    {
        const double T = Degrees * kTwoPi / 360;
        const TPoint P = Form.Lesson().ProjectionOf(0).Project({std::cos(T), std::sin(T), 0});
        return QPoint(P.X, P.Y);
    }
    std::optional<int> ShownDegrees() const
    {
        const std::optional<double> Theta = Form.Lesson().HandTheta();
        if (!Theta)
            return std::nullopt;
        return static_cast<int>(std::lround(*Theta * 360 / kTwoPi));
    }
};

// The keys' policy, from a few places: the lesson's points are 4° apart,
// the special angles every 30° and 45°, of every turn; θ goes on past 0°
// and 360°, up to two turns each way.
TEST(ThetaKeys, MoveToTheNextPointDegreeOrSpecialAngle)
{
    struct Case {
        TTrackKey Key;
        bool Shift;
        int From;
        int To;
    };
    const Case Cases[] = {
        {TTrackKey::Right, false, 0, 4},
        {TTrackKey::Right, false, 10, 12},
        {TTrackKey::Left, false, 10, 8},
        {TTrackKey::Left, false, 8, 4},
        {TTrackKey::Left, false, 0, -4},
        {TTrackKey::Right, false, 358, 360},
        {TTrackKey::Right, true, 10, 11},
        {TTrackKey::Left, true, 10, 9},
        {TTrackKey::PageUp, false, 0, 30},
        {TTrackKey::PageUp, false, 30, 45},
        {TTrackKey::PageUp, false, 46, 60},
        {TTrackKey::PageUp, false, 350, 360},
        {TTrackKey::PageDown, false, 45, 30},
        {TTrackKey::PageDown, false, 0, -30},
        {TTrackKey::PageDown, false, 136, 135},
        {TTrackKey::Home, false, 200, 0},
        {TTrackKey::End, false, 200, 360},
        // Past one turn and below zero.
        {TTrackKey::Right, false, 360, 364},
        {TTrackKey::Right, false, 716, 720},
        {TTrackKey::Right, false, 720, 720},
        {TTrackKey::Right, false, -3, 0},
        {TTrackKey::Right, false, -4, 0},
        {TTrackKey::Left, false, -3, -4},
        {TTrackKey::Left, false, -4, -8},
        {TTrackKey::Left, false, -718, -720},
        {TTrackKey::Left, false, -720, -720},
        {TTrackKey::Left, true, -10, -11},
        {TTrackKey::Right, true, -10, -9},
        {TTrackKey::Left, false, 362, 360},
        {TTrackKey::PageUp, false, 360, 390},
        {TTrackKey::PageUp, false, 390, 405},
        {TTrackKey::PageUp, false, 710, 720},
        {TTrackKey::PageUp, false, 720, 720},
        {TTrackKey::PageUp, false, -50, -45},
        {TTrackKey::PageDown, false, -30, -45},
        {TTrackKey::PageDown, false, -700, -720},
        {TTrackKey::PageDown, false, -720, -720},
        {TTrackKey::PageDown, false, 361, 360},
        {TTrackKey::Home, false, -500, 0},
        {TTrackKey::End, false, 600, 360},
        {TTrackKey::End, false, -600, 360},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TFormMain::ThetaAfterKey(C.Key, C.Shift, C.From), C.To)
            << "key " << static_cast<int>(C.Key) << (C.Shift ? " with Shift" : "") << " from " << C.From;
}

TEST_F(ThetaTest, StandsBelowThePaceControlsAndComesAfterThemInTheTabOrder)
{
    const TRect Bar = Form.TrackBarTheta->BoundsRect();
    EXPECT_GT(Bar.Top, Form.ButtonReplay->BoundsRect().Bottom);
    EXPECT_LT(Bar.Bottom, Form.PanelClose->BoundsRect().Top);
    const std::vector<TControl*> Sequence = TabSequence(Form);
    ASSERT_GE(Sequence.size(), 4u);
    EXPECT_EQ(std::vector<TControl*>(Sequence.end() - 4, Sequence.end()),
              (std::vector<TControl*>{Form.ButtonReplay, Form.TrackBarTheta, Form.RadioGroupAngleUnit,
                                      Form.CheckBoxSpecialAngles}));
}

// Before step 1 has drawn the circle (and after a choice of curve, until
// step 1 runs again) there is nothing to question: the control is off, its
// keys and a drag on the picture set nothing.
TEST_F(ThetaTest, ActsOnlyOnceStepOneHasRun)
{
    const auto Tried = [&] {
        Key(Qt::Key_End);
        QWidget* Picture = QtWidget(*Form.QuorImage);
        const TPoint P = Form.Lesson().ProjectionOf(0).Project({0, 1, 0});
        QTest::mousePress(Picture, Qt::LeftButton, Qt::NoModifier, QPoint(P.X, P.Y));
        QTest::mouseRelease(Picture, Qt::LeftButton, Qt::NoModifier, QPoint(P.X, P.Y));
        QCoreApplication::processEvents();
    };
    EXPECT_FALSE(Slider()->isEnabled());
    Tried();
    EXPECT_FALSE(Form.Lesson().HandTheta()) << "before step 1";
    EXPECT_EQ(Slider()->value(), 0);
    Press(1);
    EXPECT_TRUE(Slider()->isEnabled());
    Press(2);
    Choose(1);
    EXPECT_FALSE(Slider()->isEnabled()) << "the cosine's lesson starts afresh";
    Tried();
    EXPECT_FALSE(Form.Lesson().HandTheta()) << "after the choice of curve";
    Press(1);
    EXPECT_TRUE(Slider()->isEnabled());
    Tried();
    EXPECT_TRUE(Form.Lesson().HandTheta()) << "once step 1 has run";
}

TEST_F(ThetaTest, NothingIsShownUntilTheControlIsTouched)
{
    Press(1);
    Press(2);
    EXPECT_FALSE(Form.Lesson().HandTheta());
    EXPECT_EQ(Form.QuorImage->Overlay(), nullptr);
}

TEST_F(ThetaTest, KeysMoveThetaAndTheHighlightFollows)
{
    Press(1);
    Key(Qt::Key_Right);
    EXPECT_EQ(Slider()->value(), 4);
    EXPECT_EQ(ShownDegrees(), 4);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ShownDegrees(), 5);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(ShownDegrees(), 30);
    Key(Qt::Key_End);
    EXPECT_EQ(ShownDegrees(), 360);
    EXPECT_NE(Form.QuorImage->Overlay(), nullptr);
    EXPECT_EQ(Form.TrackBarTheta->ValueText(), "360°");
}

// A click on the track, beside the thumb, goes to the next special angle
// that way, as Page Up and Page Down do; Up and Down move by 1°.
TEST_F(ThetaTest, AClickOnTheTrackMovesAsPageUpAndPageDown)
{
    Press(1);
    Slider()->setValue(100);
    QCoreApplication::processEvents();
    const int Middle = Slider()->height() / 2;
    QTest::mouseClick(Slider(), Qt::LeftButton, Qt::NoModifier, QPoint(Slider()->width() - 2, Middle));
    EXPECT_EQ(ShownDegrees(), 120);
    QTest::mouseClick(Slider(), Qt::LeftButton, Qt::NoModifier, QPoint(Slider()->width() - 2, Middle));
    EXPECT_EQ(ShownDegrees(), 135);
    QTest::mouseClick(Slider(), Qt::LeftButton, Qt::NoModifier, QPoint(1, Middle));
    EXPECT_EQ(ShownDegrees(), 120);
    EXPECT_EQ(Slider()->value(), 120);
    Key(Qt::Key_Up);
    EXPECT_EQ(ShownDegrees(), 121);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(ShownDegrees(), 119);
}

TEST_F(ThetaTest, AssistiveTechnologyReadsTheReadoutAsTheValue)
{
    Press(1);
    Slider()->setValue(120);
    QCoreApplication::processEvents();
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Slider());
    ASSERT_NE(Accessible, nullptr);
    EXPECT_EQ(Accessible->role(), QAccessible::Slider);
    EXPECT_EQ(Accessible->text(QAccessible::Value).toStdString(), ThetaSpoken(kTwoPi / 3, false, false));
    ASSERT_NE(Accessible->valueInterface(), nullptr);
    Accessible->valueInterface()->setCurrentValue(90);
    EXPECT_EQ(ShownDegrees(), 90);
}

// A pointer pressed on P's place and dragged along the circle face on sets
// θ where it lets go.
TEST_F(ThetaTest, DraggingPAlongTheCircleSetsTheta)
{
    Press(1);
    Slider()->setValue(60);
    QCoreApplication::processEvents();
    QWidget* Picture = QtWidget(*Form.QuorImage);
    const auto At = [this](int Degrees) { return OnCircle(Degrees); };
    QTest::mousePress(Picture, Qt::LeftButton, Qt::NoModifier, At(60));
    QTest::mouseMove(Picture, At(100));
    QTest::mouseMove(Picture, At(150));
    QTest::mouseRelease(Picture, Qt::LeftButton, Qt::NoModifier, At(150));
    ASSERT_TRUE(ShownDegrees());
    EXPECT_NEAR(*ShownDegrees(), 150, 1);
    EXPECT_EQ(Slider()->value(), *ShownDegrees());
}

// While a step runs the control is held like the step buttons; the step
// takes the highlight away, as "もう一度" and the curve's choice do.
TEST_F(ThetaTest, AStepHoldsTheControlAndClearsTheHighlight)
{
    Press(1);
    Key(Qt::Key_PageUp);
    ASSERT_EQ(ShownDegrees(), 30);
    std::optional<int> DuringStep = -1;
    Clock.DuringWait = [&] {
        QTest::keyClick(Slider(), Qt::Key_PageUp);
        DuringStep = ShownDegrees();
    };
    Press(2);
    EXPECT_EQ(DuringStep, std::nullopt) << "held, and the step shows no highlight";
    EXPECT_EQ(Form.QuorImage->Overlay(), nullptr);

    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    ASSERT_TRUE(ShownDegrees());
    QtButton(*Form.ButtonReplay)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ShownDegrees()) << "もう一度";
    Key(Qt::Key_Right);
    ASSERT_TRUE(ShownDegrees());
    Choose(1);
    EXPECT_FALSE(ShownDegrees()) << "the curve's choice";
}

TEST_F(ThetaTest, EscHidesTheHighlight)
{
    Press(1);
    Key(Qt::Key_Right);
    ASSERT_TRUE(ShownDegrees());
    QTest::keyClick(Window(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ShownDegrees());
    EXPECT_EQ(Form.QuorImage->Overlay(), nullptr);
}

} // namespace

namespace {

// With the labels on, the step's own P, H and angle give way to the
// highlight while θ is set by hand, and come back when it goes.
TEST_F(ThetaTest, TheLabelsPointAndFootGiveWayToTheHighlight)
{
    Form.ShowLabels(true);
    Press(1);
    Press(2);
    const TBitmap WithStepMarks = Labels.Layer()->Layer();
    Key(Qt::Key_PageUp);
    ASSERT_TRUE(ShownDegrees());
    EXPECT_FALSE(Labels.Layer()->Layer() == WithStepMarks) << "P, H and θ = 360° taken away";
    QTest::keyClick(Window(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Labels.Layer()->Layer() == WithStepMarks) << "and back";
}

} // namespace

namespace {

// The window shows the same highlight pixels as the exporter composes: one
// drawn by the shared raster code for the same θ and stage.
TEST_F(ThetaTest, TheWindowShowsTheHighlightAsTheExporterDrawsIt)
{
    for (int Step = 1; Step <= 4; ++Step)
        Press(Step);
    Slider()->setValue(120);
    QCoreApplication::processEvents();
    ASSERT_NE(Highlight.Highlight(), nullptr);
    TThetaHighlight Fresh(Form.QuorImage->Picture()->Size(), Form.Lesson().Projections(), 1, false);
    Fresh.Show(4, TCurveChoice::Of(false), kTwoPi / 3);
    EXPECT_TRUE(Fresh.Layer() == Highlight.Highlight()->Layer());
    EXPECT_EQ(Form.QuorImage->Overlay(), &Highlight.Highlight()->Layer())
        << "the labels are off: shown alone";
}

} // namespace

namespace {

// What the screen must show: the picture, the labels' layer over it while
// the box is checked, the highlight over both while one is shown.
QImage Expected(const QImage& Picture, std::initializer_list<const TBitmap*> Layers)
{
    QImage Result = Picture.convertToFormat(QImage::Format_RGB32);
    for (const TBitmap* Layer : Layers)
        if (Layer)
            for (int Y = 0; Y < Result.height(); ++Y)
                for (int X = 0; X < Result.width(); ++X)
                    if (const TPixel P = Layer->Pixel(X, Y); P >> 24)
                        Result.setPixel(X, Y, P | 0xFF000000u);
    return Result;
}

// The labels box, "大きく", Esc and θ in every order of four: whatever the
// order, the screen is the picture with what is checked and shown over it,
// and an unchecked box takes the labels away at once. Walked as one de
// Bruijn sequence, so each order of four follows from the state the ones
// before left.
TEST_F(ThetaTest, LabelsLargeEscAndThetaInAnyOrderShowWhatIsChecked)
{
    enum TAction { LabelsBox, LargeBox, Esc, Theta };
    const char* const Names[] = {"labels", "large", "Esc", "θ"};
    // De Bruijn sequence of order 4 over the four actions (Martin's rule:
    // the largest symbol whose window is new).
    std::vector<int> Sequence(4, 0);
    std::set<std::vector<int>> Seen{{0, 0, 0, 0}};
    for (bool Grown = true; Grown;) {
        Grown = false;
        for (int Next = 3; Next >= 0 && !Grown; --Next) {
            std::vector<int> Window(Sequence.end() - 3, Sequence.end());
            Window.push_back(Next);
            if (Seen.insert(Window).second) {
                Sequence.push_back(Next);
                Grown = true;
            }
        }
    }
    ASSERT_EQ(Seen.size(), 256u);

    Press(1);
    QWidget* Screen = QtWidget(*Form.QuorImage);
    // The reported sequence first: labels on, θ moved, labels off, θ again.
    const int Reported[] = {LabelsBox, Theta, LabelsBox, Theta};
    std::vector<int> All(std::begin(Reported), std::end(Reported));
    All.insert(All.end(), Sequence.begin(), Sequence.end());
    std::string Done;
    for (const int Action : All) {
        Done += std::string(Done.empty() ? "" : ", ") + Names[Action];
        switch (Action) {
        case LabelsBox:
            QtCheckBox(*Form.CheckBoxLabels)->click();
            break;
        case LargeBox:
            QtCheckBox(*Form.CheckBoxLargeLabels)->click();
            break;
        case Esc:
            QTest::keyClick(Window(), Qt::Key_Escape);
            break;
        case Theta:
            Key(Slider()->value() >= 300 ? Qt::Key_Home : Qt::Key_PageUp);
            break;
        }
        QCoreApplication::processEvents();
        const bool Checked = QtCheckBox(*Form.CheckBoxLabels)->isChecked();
        ASSERT_EQ(Labels.Layer() != nullptr, Checked) << "after " << Done;
        const TBitmap* HighlightShown =
            Form.Lesson().HandTheta() && Highlight.Highlight() ? &Highlight.Highlight()->Layer() : nullptr;
        const QImage Shown = Screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(Shown, Expected(Picture(), {Checked ? &Labels.Layer()->Layer() : nullptr, HighlightShown}))
            << "after " << Done;
    }
}

} // namespace

namespace {

// Where the pointer takes θ: the angle of the place nearest θ, so that the
// turns are counted, but pressed within the first turn the place itself, as
// it always was; on a special angle of any turn with "特別な角".
TEST(ThetaDrag, CountsTheTurnsAndSnapsToTheSpecialAngles)
{
    const struct {
        int From;
        double PickedDegrees;
        bool Snap;
        bool Dragging;
        int To;
    } Cases[] = {
        {359, 0, false, true, 360},   {360, 1, false, true, 361},     {1, 359, false, true, -1},
        {0, 300, false, true, -60},   {700, 10, false, true, 720},    {-700, 340, false, true, -720},
        {-359, 0, false, true, -360}, {715, 355, false, true, 715},   {0, 300, false, false, 300},
        {60, 150, false, false, 150}, {400, 30, false, false, 390},   {-30, 300, false, false, -60},
        {360, 30, false, false, 30},  {-400, 10, false, false, -350}, {0, 37, true, true, 30},
        {0, 40, true, true, 45},      {380, 40, true, true, 405},     {-40, 310, true, true, -45},
        {10, 8, true, false, 0},      {715, 359, true, true, 720},    {-715, 1, true, true, -720},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(TFormMain::DraggedDegrees(C.From, C.PickedDegrees * kTwoPi / 360, C.Snap, C.Dragging), C.To)
            << "from " << C.From << "° to the place at " << C.PickedDegrees << "°"
            << (C.Snap ? ", snapping" : "") << (C.Dragging ? ", dragged" : ", pressed");
}

// P dragged twice round the circle face on, a few degrees at a time: θ goes
// up by as much at every move, never from 359° back to 0°, and stops at
// 720°; dragged back four turns it stops at −720°.
TEST_F(ThetaTest, DraggingPTwiceRoundCountsTheTurns)
{
    Press(1);
    QWidget* Picture = QtWidget(*Form.QuorImage);
    const auto At = [this](int Degrees) { return OnCircle(Degrees); };
    QTest::mousePress(Picture, Qt::LeftButton, Qt::NoModifier, At(0));
    ASSERT_EQ(ShownDegrees(), 0);
    int Was = 0;
    for (int Degrees = 6; Degrees <= 750; Degrees += 6) {
        QTest::mouseMove(Picture, At(Degrees));
        ASSERT_TRUE(ShownDegrees());
        EXPECT_GE(*ShownDegrees(), Was) << "dragged to " << Degrees << "°";
        EXPECT_LE(*ShownDegrees(), Was + 8) << "dragged to " << Degrees << "°";
        Was = *ShownDegrees();
    }
    EXPECT_EQ(ShownDegrees(), 720);
    EXPECT_EQ(Slider()->value(), 720);
    for (int Degrees = 744; Degrees >= -1500; Degrees -= 6)
        QTest::mouseMove(Picture, At(Degrees));
    QTest::mouseRelease(Picture, Qt::LeftButton, Qt::NoModifier, At(-1500));
    EXPECT_EQ(ShownDegrees(), -720);
    EXPECT_EQ(Form.TrackBarTheta->ValueText(), "−720°");
}

// With "特別な角" checked a drag stops only at the multiples of 30° and
// 45°, of whichever turn it has reached.
TEST_F(ThetaTest, SpecialAnglesMakeADragStopAtThem)
{
    Press(1);
    QtCheckBox(*Form.CheckBoxSpecialAngles)->click();
    QWidget* Picture = QtWidget(*Form.QuorImage);
    const auto At = [this](int Degrees) { return OnCircle(Degrees); };
    QTest::mousePress(Picture, Qt::LeftButton, Qt::NoModifier, At(0));
    std::set<int> Stops;
    for (int Degrees = 3; Degrees <= 420; Degrees += 3) {
        QTest::mouseMove(Picture, At(Degrees));
        ASSERT_TRUE(ShownDegrees());
        Stops.insert(*ShownDegrees());
    }
    QTest::mouseRelease(Picture, Qt::LeftButton, Qt::NoModifier, At(420));
    for (const int D : Stops)
        EXPECT_TRUE(D % 30 == 0 || D % 45 == 0) << D << "°";
    EXPECT_TRUE(Stops.contains(405)) << "the second turn's 45°";
    EXPECT_EQ(ShownDegrees(), 420);
}

// "ラジアン" speaks radians at once: the value beside the slider, what
// assistive technology reads, the highlight's readout and the labels; and
// "度" brings degrees back.
TEST_F(ThetaTest, TheUnitChoiceSpeaksRadiansAtOnce)
{
    Form.ShowLabels(true);
    for (int Step = 1; Step <= 4; ++Step)
        Press(Step);
    Slider()->setValue(390);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form.TrackBarTheta->ValueText(), "390°");
    ASSERT_FALSE(Labels.Layer()->AngleInRadians());
    QtRadioItem(*Form.RadioGroupAngleUnit, 1)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form.AngleInRadians());
    EXPECT_EQ(Form.TrackBarTheta->ValueText(), "13π/6");
    EXPECT_TRUE(Form.TrackBarTheta->AccessibleValue().starts_with("θ = 13π/6 = 2π + π/6　sin θ = 1/2"))
        << Form.TrackBarTheta->AccessibleValue();
    ASSERT_NE(Labels.Layer(), nullptr);
    EXPECT_TRUE(Labels.Layer()->AngleInRadians());
    ASSERT_NE(Highlight.Highlight(), nullptr);
    TThetaHighlight InRadians(Form.QuorImage->Picture()->Size(), Form.Lesson().Projections(), 1, true);
    InRadians.Show(4, TCurveChoice::Of(false), 390 * kTwoPi / 360);
    EXPECT_TRUE(InRadians.Layer() == Highlight.Highlight()->Layer());
    QtRadioItem(*Form.RadioGroupAngleUnit, 0)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form.TrackBarTheta->ValueText(), "390°");
    EXPECT_FALSE(Labels.Layer()->AngleInRadians());
}

// The unit acts at once while a step runs, as the labels box does.
TEST_F(ThetaTest, TheUnitChoiceActsDuringAStep)
{
    Form.ShowLabels(true);
    Press(1);
    std::optional<bool> DuringStep;
    Clock.DuringWait = [&] {
        QtRadioItem(*Form.RadioGroupAngleUnit, 1)->click();
        DuringStep = Labels.Layer() && Labels.Layer()->AngleInRadians();
    };
    Press(2);
    EXPECT_EQ(DuringStep, true);
    EXPECT_EQ(Form.HeldInput(), 0u);
}

// The window opened with --angle rad.
TEST(ThetaUnitOpening, OpensInRadiansWhenAsked)
{
    TRecordingClock Clock;
    TLessonWindow Window(Clock, {.Labels = true, .AngleInRadians = true});
    EXPECT_TRUE(Window.Form.AngleInRadians());
    EXPECT_EQ(Window.Form.RadioGroupAngleUnit->ItemIndex(), 1);
    EXPECT_TRUE(Window.Labels.AngleInRadians());
    TLessonWindow ByDefault(Clock);
    EXPECT_FALSE(ByDefault.Form.AngleInRadians());
    EXPECT_FALSE(ByDefault.Labels.AngleInRadians());
}

} // namespace

namespace {

// The value beside the slider is whole in its room, at every degree of the
// two turns each way, in either unit: however long the angle's exact text
// in radians, what stands beside the slider fits the label's width.
TEST_F(ThetaTest, TheValueBesideTheSliderFitsItsRoomAtEveryDegree)
{
    Press(1);
    QLabel* Value = Slider()->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(Value, nullptr);
    for (const int Unit : {0, 1}) {
        QtRadioItem(*Form.RadioGroupAngleUnit, Unit)->click();
        QCoreApplication::processEvents();
        for (int Degrees = -720; Degrees <= 720; ++Degrees) {
            Slider()->setValue(Degrees);
            const QString Text = Value->text();
            const int Needs = Value->fontMetrics().horizontalAdvance(Text) + 2 * Value->margin();
            ASSERT_LE(Needs, Value->contentsRect().width())
                << (Unit ? "radians " : "degrees ") << Degrees << "°: " << Text.toStdString();
        }
    }
    // In radians the special angles keep their exact text beside the slider;
    // between them the radians to two places; the readout stays exact.
    for (const auto& [Degrees, Shown] :
         {std::pair{-719, "−12.55"}, std::pair{1, "0.02"}, std::pair{-705, "−12.30"}, std::pair{390, "13π/6"},
          std::pair{-675, "−15π/4"}, std::pair{0, "0"}}) {
        Slider()->setValue(Degrees);
        EXPECT_EQ(Form.TrackBarTheta->ValueText(), Shown) << Degrees << "°";
    }
    Slider()->setValue(-719);
    EXPECT_TRUE(Form.TrackBarTheta->AccessibleValue().starts_with("θ = −719π/180"))
        << Form.TrackBarTheta->AccessibleValue();
}

} // namespace
