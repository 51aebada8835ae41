// Input held during a step, as the window system gives it to the window:
// when the step has returned, a held click reaches the control it was given
// to, whatever size or state the window took in the meantime.

#include <QCheckBox>
#include <QWindow>

#include "WindowFixture.h"

namespace {

// What happens to the window while step 2 runs, after the click is held.
struct TWindowChange {
    const char* Name;
    std::function<void(QWidget&)> Apply;
};

const TWindowChange kChanges[] = {
    // Wide and low: ステップ３'s old place lies over 終了 now.
    {"ResizedTo1508x274", [](QWidget& Window) { Window.resize(1508, 274); }},
    // Twice the design size: ステップ３'s old place lies over the picture.
    {"ResizedToTwiceItsSize", [](QWidget& Window) { Window.resize(Window.size() * 2); }},
    {"Maximised", [](QWidget& Window) { Window.setWindowState(Window.windowState() | Qt::WindowMaximized); }},
    {"FullScreen",
     [](QWidget& Window) { Window.setWindowState(Window.windowState() | Qt::WindowFullScreen); }},
};

void PrintTo(const TWindowChange& Change, std::ostream* Out) { *Out << Change.Name; }

class HeldClickTest : public LessonTest, public ::testing::WithParamInterface<TWindowChange> {
protected:
    QWindow* Handle() const { return Window()->windowHandle(); }
    // The centre of the control's widget, in the window's coordinates now.
    QPoint Centre(const TControl& Control) const
    {
        const QWidget* Widget = QtWidget(Control);
        return Widget->mapTo(Window(), Widget->rect().center());
    }
    // Lets the window handle the held input once the step has returned.
    void HandOn()
    {
        for (int Pass = 0; Pass < 10; ++Pass)
            QCoreApplication::processEvents();
    }
};

// Click ステップ１, ステップ２, then ステップ３ during step 2, and change the
// window before step 2 ends: step 3 runs, and nothing else is clicked (the
// window stays open).
TEST_P(HeldClickTest, PressesTheButtonItWasGivenToWhateverTheWindowBecomes)
{
    ASSERT_NE(Handle(), nullptr);
    Press(1);
    const QSize Before = Window()->size();
    QSize During;
    bool StepThreeRanDuringStep = true;
    Clock.DuringWait = [&] {
        QTest::mouseClick(Handle(), Qt::LeftButton, {}, Centre(*Form.ButtonPhase3));
        GetParam().Apply(*Window());
        QCoreApplication::processEvents();
        During = Window()->size();
        StepThreeRanDuringStep = !Form.ButtonPhase2->Enabled();
    };
    Press(2);
    ASSERT_NE(During, Before) << "the window kept its size during the step";
    EXPECT_FALSE(StepThreeRanDuringStep);
    EXPECT_EQ(EnabledStep(), 3) << "the held click waits for the step's end";
    HandOn();
    EXPECT_TRUE(Window()->isVisible()) << "the held click closed the window";
    EXPECT_EQ(EnabledStep(), 4) << "the held click did not run step 3";
}

INSTANTIATE_TEST_SUITE_P(WindowChanges, HeldClickTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<TWindowChange>& Info) { return Info.param.Name; });

// A press held on ステップ３ whose button is let go over the labels box, which
// acts during a step: the release is held with the press, so the button is
// not left down, the box does not change and no step runs (a press let go
// off its button is no click).
TEST_F(LessonTest, TheRestOfAHeldPressIsHeldWithIt)
{
    QWindow* Handle = Window()->windowHandle();
    ASSERT_NE(Handle, nullptr);
    const auto Centre = [&](const TControl& Control) {
        const QWidget* Widget = QtWidget(Control);
        return Widget->mapTo(Window(), Widget->rect().center());
    };
    Press(1);
    const bool WasOn = Form.CheckBoxLabels->Checked();
    bool BoxChangedDuringStep = true;
    Clock.DuringWait = [&] {
        QTest::mousePress(Handle, Qt::LeftButton, {}, Centre(*Form.ButtonPhase3));
        QTest::mouseMove(Handle, Centre(*Form.CheckBoxLabels));
        QTest::mouseRelease(Handle, Qt::LeftButton, {}, Centre(*Form.CheckBoxLabels));
        BoxChangedDuringStep = Form.CheckBoxLabels->Checked() != WasOn;
    };
    Press(2);
    EXPECT_FALSE(BoxChangedDuringStep);
    for (int Pass = 0; Pass < 10; ++Pass)
        QCoreApplication::processEvents();
    EXPECT_FALSE(QtButton(*Form.ButtonPhase3)->isDown()) << "the button was left pressed";
    EXPECT_EQ(Form.CheckBoxLabels->Checked(), WasOn);
    EXPECT_EQ(EnabledStep(), 3);
}

} // namespace
