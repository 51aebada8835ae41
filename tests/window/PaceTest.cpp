// The class's pace: pause and resume, the speed and "もう一度", in the window
// on a virtual clock whose waits let the user act at given moments.

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "Image.h"
#include "LabelsOverlay.h"
#include "PacedClock.h"
#include "QtBackend.h"

namespace {

// A virtual clock whose waits run what is due meanwhile, at its moment, as
// the window's frame wait answers the user's clicks.
class TScriptedClock : public TClock {
public:
    double Now() override { return FNow; }
    void WaitUntil(double Deadline) override
    {
        while (FNow <= Deadline) {
            const auto Next = FEvents.begin();
            if (Next != FEvents.end() && Next->first <= Deadline) {
                FNow = std::max(FNow, Next->first);
                const std::function<void()> Event = Next->second;
                FEvents.erase(Next);
                Event();
                continue;
            }
            FNow = std::nextafter(Deadline, Deadline + 1.0);
        }
    }
    // Event happens Seconds from now, during the wait that covers it.
    void After(double Seconds, std::function<void()> Event)
    {
        FEvents.emplace(FNow + Seconds / kSecondsPerDay, std::move(Event));
    }
    double Seconds() const { return FNow * kSecondsPerDay; }
    bool Idle() const { return FEvents.empty(); }

private:
    double FNow = 0;
    std::multimap<double, std::function<void()>> FEvents;
};

// Hears the steps' moments and runs what a test wants at one of them.
class TMomentHook : public TLessonListener {
public:
    std::function<void(const TLessonMoment&)> OnMoment;
    std::function<void()> OnStarted;
    std::vector<int> Started;
    int Shown = 0;

    void StepStarted(int Step) override
    {
        Started.push_back(Step);
        if (OnStarted)
            OnStarted();
    }
    void MomentShown(const TLessonMoment& Moment) override
    {
        ++Shown;
        if (OnMoment)
            OnMoment(Moment);
    }
};

// One lesson window on its own scripted clock.
struct TLesson {
    TScriptedClock Clock;
    TFormMain Form{Clock};
    TMomentHook Hook;
    int Repaints = 0;

    TLesson()
    {
        Form.Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
        QCoreApplication::processEvents();
        Form.Lesson().SetListener(&Hook);
        Form.QuorImage->OnRepaint = [this] { ++Repaints; };
    }
    ~TLesson() { Form.Lesson().SetListener(nullptr); }

    TButton* StepButton(int Step) const
    {
        TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3,
                                    Form.ButtonPhase4};
        return Buttons[Step - 1];
    }
    std::vector<bool> EnabledSteps() const
    {
        std::vector<bool> Enabled;
        for (int Step = 1; Step <= 4; ++Step)
            Enabled.push_back(StepButton(Step)->Enabled());
        return Enabled;
    }
    // Presses the step's button as the user does and returns the seconds
    // the step took.
    double Run(int Step)
    {
        const double Start = Clock.Seconds();
        QtButton(*StepButton(Step))->click();
        return Clock.Seconds() - Start;
    }
    double Replay()
    {
        const double Start = Clock.Seconds();
        QtButton(*Form.ButtonReplay)->click();
        return Clock.Seconds() - Start;
    }
    TBitmap Picture() const { return *Form.QuorImage->Picture(); }
    // Lets the window handle what is waiting (held input, the last paint).
    void Settle()
    {
        for (int Pass = 0; Pass < 10; ++Pass)
            QCoreApplication::processEvents();
    }
};

// The times and pictures of steps 1 to 4 run one after the other with no
// pause at 1 x, indexed by step (index 0 is empty).
struct TPlainRun {
    std::vector<double> Seconds{0};
    std::vector<TBitmap> Pictures{TBitmap()};

    TPlainRun()
    {
        TLesson Plain;
        for (int Step = 1; Step <= 4; ++Step) {
            Seconds.push_back(Plain.Run(Step));
            Pictures.push_back(Plain.Picture());
        }
    }
};

// The step times of the lesson with no pause, at 1 x: each frame's floor.
struct TStepPause {
    int Step;
    // The moment of the step at whose frame the pause is pressed, how far
    // into that frame, and how long it lasts. The resume comes just before
    // the paced clock's next look at it, so it is seen at once and the
    // step time is exact.
    int Frame;
    double IntoFrameSeconds;
    double PauseSeconds;
};

const TStepPause kPauses[] = {
    {2, 30, 0.03, 2.0},
    {3, 40 * (kTurnSteps + 1) + 1, 0.002, 2.004},
    {4, 30, 0.03, 3.0},
};

TEST(Pace, ControlsStandBelowTheLabelsBoxAfterItInTheTabOrder)
{
    TLesson L;
    const TFormMain& F = L.Form;
    const TRect Box = F.CheckBoxLabels->BoundsRect();
    const TRect Close = F.PanelClose->BoundsRect();
    const TControl* Pace[] = {F.ButtonPause, F.RadioGroupSpeed, F.ButtonReplay};
    int Top = Box.Bottom;
    for (const TControl* C : Pace) {
        EXPECT_EQ(C->Parent(), F.PanelMain);
        EXPECT_GT(C->Top(), Top) << C->Caption();
        EXPECT_LE(C->BoundsRect().Bottom, Close.Top) << C->Caption();
        EXPECT_GE(C->Left(), 0);
        EXPECT_LE(C->BoundsRect().Right, TFormMain::kPanelWidth);
        EXPECT_TRUE(C->ActsDuringStep()) << C->Caption();
        Top = C->BoundsRect().Bottom;
    }
    const std::vector<TControl*> Tabs = TabSequence(F);
    ASSERT_GE(Tabs.size(), 6u);
    // "音" and "?" on either side of the pause button; then the θ control
    // and its unit and snap, last.
    ASSERT_GE(Tabs.size(), 8u);
    EXPECT_EQ(std::vector<TControl*>(Tabs.end() - 8, Tabs.end()),
              (std::vector<TControl*>{F.CheckBoxSound, F.ButtonPause, F.ButtonKeys, F.RadioGroupSpeed,
                                      F.ButtonReplay, F.TrackBarTheta, F.RadioGroupAngleUnit,
                                      F.CheckBoxSpecialAngles}));
    EXPECT_EQ(F.ButtonPause->Caption(), "一時停止");
    EXPECT_EQ(F.ButtonPause->ShortcutKey(), 'P');
    EXPECT_EQ(F.ButtonReplay->Caption(), "もう一度");
    EXPECT_EQ(F.ButtonReplay->ShortcutKey(), 'R');
    EXPECT_FALSE(F.ButtonReplay->Enabled()) << "no step has run yet";
    EXPECT_EQ(F.RadioGroupSpeed->Items(), (std::vector<std::string>{"1 x", "1/2 x", "1/4 x"}));
    EXPECT_EQ(F.RadioGroupSpeed->ItemIndex(), 0);
    EXPECT_EQ(F.Slowdown(), 1);
    EXPECT_FALSE(F.Paused());
}

// A pause during steps 2, 3 and 4: nothing is drawn or painted while it
// lasts, the step then goes on with the rest of its frames, its time is its
// floor plus the pause, and its picture is that of a run with no pause.
TEST(Pace, APauseFreezesTheStepWhichThenGoesOnAsIfUnpaused)
{
    const TPlainRun Plain;
    const std::vector<double>& PlainSeconds = Plain.Seconds;
    const std::vector<TBitmap>& PlainPictures = Plain.Pictures;

    TLesson L;
    L.Run(1);
    for (const TStepPause& P : kPauses) {
        SCOPED_TRACE(P.Step);
        bool Paused = false;
        bool CaptionSaysResume = false;
        int RepaintsAtPause = -1;
        int RepaintsDuringPause = -1;
        TBitmap AtPause;
        bool UnchangedDuringPause = false;
        L.Hook.OnMoment = [&](const TLessonMoment& Moment) {
            if (Moment.Step != P.Step || Moment.Frame != P.Frame)
                return;
            L.Clock.After(P.IntoFrameSeconds, [&] {
                QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
                Paused = L.Form.Paused();
                CaptionSaysResume = L.Form.ButtonPause->Caption() == "再開";
                RepaintsAtPause = L.Repaints;
                L.Clock.After(P.PauseSeconds / 2, [&] { AtPause = L.Picture(); });
                L.Clock.After(P.PauseSeconds, [&] {
                    UnchangedDuringPause = L.Picture() == AtPause;
                    RepaintsDuringPause = L.Repaints - RepaintsAtPause;
                    QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
                });
            });
        };
        const double Seconds = L.Run(P.Step);
        EXPECT_TRUE(Paused) << "the pause acted during the step";
        EXPECT_TRUE(CaptionSaysResume);
        EXPECT_EQ(RepaintsDuringPause, 0) << "the screen keeps the frame it showed";
        EXPECT_TRUE(UnchangedDuringPause) << "and nothing is drawn meanwhile";
        EXPECT_FALSE(L.Form.Paused());
        EXPECT_EQ(L.Form.ButtonPause->Caption(), "一時停止");
        EXPECT_TRUE(L.Clock.Idle());
        EXPECT_NEAR(Seconds, PlainSeconds[P.Step] + P.PauseSeconds, 1e-6);
        EXPECT_LE(std::abs(Seconds - (PlainSeconds[P.Step] + P.PauseSeconds)),
                  0.03 * (PlainSeconds[P.Step] + P.PauseSeconds));
        EXPECT_TRUE(L.Picture() == PlainPictures[P.Step]) << "the same picture as with no pause";
        L.Hook.OnMoment = nullptr;
    }
}

// What the drawing control shows on the screen (its paint), over the picture.
QImage OnScreen(const TFormMain& Form)
{
    const TBitmap& Picture = *Form.QuorImage->Picture();
    return QtWidget(*Form.QuorImage)->grab().toImage().copy(0, 0, Picture.Width(), Picture.Height());
}

// Pixels of Shown that are not Kept's where Over is transparent, nor Over's
// where it is opaque: the screen is the kept frame with Over on top of it.
int NotKeptUnder(const QImage& Shown, const QImage& Kept, const TBitmap* Over)
{
    int Wrong = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
        for (int X = 0; X < Shown.width(); ++X) {
            const TPixel O = Over ? Over->Pixel(X, Y) : 0;
            const QRgb Want = (O >> 24) ? (O | 0xFF000000u) : Kept.pixel(X, Y);
            Wrong += (Shown.pixel(X, Y) | 0xFF000000u) != (Want | 0xFF000000u);
        }
    return Wrong;
}

// While a step is paused, ラベル and 大きく act at once, as while it runs:
// the screen shows the labels come, grow and go over the frame it keeps
// (never the step's drawing for its next frame), nothing is drawn into the
// picture, and the step then goes on to the picture of a run with no pause.
TEST(Pace, LabelsActAtOnceDuringAPause)
{
    const TPlainRun Plain;
    TLesson L;
    TLabelsOverlay Labels(*L.Form.QuorImage);
    L.Form.SetLabelsOverlay(&Labels);
    L.Form.OnLargeLabels = [&Labels](bool Large) { Labels.SetLarge(Large); };
    L.Run(1);
    struct TSeen {
        int Unshown = -1;
        bool Changed = false;
    };
    TSeen On, Large, Off;
    bool PictureKept = false;
    // As the window's loop hands the clicks on between two frames: the
    // picture shows frames only while the step runs, so that paints that
    // drawing asks for are held meanwhile.
    const auto Clicked = [&](QWidget* Box) {
        QTest::mouseClick(Box, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    L.Hook.OnMoment = [&](const TLessonMoment& Moment) {
        if (Moment.Step != 2 || Moment.Frame != 30)
            return;
        L.Clock.After(0.003, [&] {
            QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
            L.Clock.After(0.5, [&] {
                const TBitmap Drawn = L.Picture();
                const QImage Kept = OnScreen(L.Form);
                Clicked(QtCheckBox(*L.Form.CheckBoxLabels));
                QImage Now = OnScreen(L.Form);
                On = {NotKeptUnder(Now, Kept, L.Form.QuorImage->Overlay()), Now != Kept};
                Clicked(QtCheckBox(*L.Form.CheckBoxLargeLabels));
                const QImage Small = Now;
                Now = OnScreen(L.Form);
                Large = {NotKeptUnder(Now, Kept, L.Form.QuorImage->Overlay()), Now != Small};
                Clicked(QtCheckBox(*L.Form.CheckBoxLabels));
                Now = OnScreen(L.Form);
                Off = {NotKeptUnder(Now, Kept, nullptr), Now != Kept};
                PictureKept = L.Picture() == Drawn;
                QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
            });
        });
    };
    L.Run(2);
    EXPECT_TRUE(On.Changed) << "ラベル on during the pause shows the labels at once";
    EXPECT_EQ(On.Unshown, 0) << "the labels over the kept frame";
    EXPECT_TRUE(Large.Changed) << "大きく during the pause enlarges them at once";
    EXPECT_EQ(Large.Unshown, 0);
    EXPECT_FALSE(Off.Changed) << "ラベル off during the pause gives back the kept frame";
    EXPECT_EQ(Off.Unshown, 0);
    EXPECT_TRUE(PictureKept) << "nothing is drawn while paused";
    EXPECT_FALSE(L.Form.Paused());
    EXPECT_TRUE(L.Picture() == Plain.Pictures[2]);
}

// Between two frames of a running step the labels' box acts at once too:
// the labels come over the frame on the screen, not with the next one.
TEST(Pace, LabelsActAtOnceBetweenTwoFramesOfAStep)
{
    const TPlainRun Plain;
    TLesson L;
    TLabelsOverlay Labels(*L.Form.QuorImage);
    L.Form.SetLabelsOverlay(&Labels);
    L.Run(1);
    int Unshown = -1;
    bool Changed = false, Back = false;
    L.Hook.OnMoment = [&](const TLessonMoment& Moment) {
        if (Moment.Step != 2 || Moment.Frame != 30)
            return;
        L.Clock.After(0.003, [&] {
            const QImage Kept = OnScreen(L.Form);
            QTest::mouseClick(QtCheckBox(*L.Form.CheckBoxLabels), Qt::LeftButton);
            QCoreApplication::processEvents();
            const QImage Now = OnScreen(L.Form);
            Changed = Now != Kept;
            Unshown = NotKeptUnder(Now, Kept, L.Form.QuorImage->Overlay());
            QTest::mouseClick(QtCheckBox(*L.Form.CheckBoxLabels), Qt::LeftButton);
            QCoreApplication::processEvents();
            Back = OnScreen(L.Form) == Kept;
        });
    };
    L.Run(2);
    EXPECT_TRUE(Changed) << "ラベル on between two frames shows the labels at once";
    EXPECT_EQ(Unshown, 0) << "over the frame on the screen";
    EXPECT_TRUE(Back) << "ラベル off gives that frame back";
    EXPECT_TRUE(L.Picture() == Plain.Pictures[2]);
}

// Speed 1/2 x and 1/4 x make every step two and four times as long, with
// the same pictures; back at 1 x the steps take their own times again.
TEST(Pace, SlowerSpeedsMultiplyTheStepTimes)
{
    const TPlainRun Plain;
    const std::vector<double>& PlainSeconds = Plain.Seconds;
    const std::vector<TBitmap>& PlainPictures = Plain.Pictures;
    ASSERT_NEAR(PlainSeconds[2], 9.0, 1e-6);
    ASSERT_NEAR(PlainSeconds[3], 0.91, 1e-6);
    ASSERT_NEAR(PlainSeconds[4], 8.9, 1e-6);

    const struct {
        int Item;
        int Factor;
    } Speeds[] = {{1, 2}, {2, 4}, {0, 1}};
    for (const auto& S : Speeds) {
        SCOPED_TRACE(S.Factor);
        TLesson L;
        QtRadioItem(*L.Form.RadioGroupSpeed, S.Item)->click();
        EXPECT_EQ(L.Form.Slowdown(), S.Factor);
        for (int Step = 1; Step <= 4; ++Step) {
            EXPECT_NEAR(L.Run(Step), S.Factor * PlainSeconds[Step], 1e-6) << "step " << Step;
            EXPECT_TRUE(L.Picture() == PlainPictures[Step]) << "step " << Step;
        }
    }
}

// A change of speed during a step: the frames before it at the old pace,
// the rest at the new.
TEST(Pace, TheSpeedChangesAtOnceDuringAStep)
{
    TLesson L;
    L.Run(1);
    L.Clock.After(4.55, [&] { QtRadioItem(*L.Form.RadioGroupSpeed, 1)->click(); });
    // The lesson time before the change at 1 x, the rest at 1/2 x.
    EXPECT_NEAR(L.Run(2), 4.55 + 2 * (9.0 - 4.55), 1e-6);
    EXPECT_EQ(L.Form.RadioGroupSpeed->ItemIndex(), 1);
}

// "もう一度" after each step: the picture before the step comes back, the
// step runs again and leaves the very picture its first run left; the step
// buttons stay as they were.
TEST(Pace, ReplayOfEachStepGivesTheSamePicture)
{
    for (const bool Cosine : {false, true}) {
        SCOPED_TRACE(Cosine ? "cos" : "sin");
        TLesson L;
        if (Cosine)
            QtRadioItem(*L.Form.RadioGroupSinCos, 1)->click();
        for (int Step = 1; Step <= 4; ++Step) {
            SCOPED_TRACE(Step);
            const TBitmap Before = Step > 1 ? L.Picture() : TBitmap();
            int Shown = L.Hook.Shown;
            const double FirstSeconds = L.Run(Step);
            const int FirstShown = L.Hook.Shown - Shown;
            const TBitmap After = L.Picture();
            const std::vector<bool> Enabled = L.EnabledSteps();
            L.Settle();
            ASSERT_TRUE(L.Form.ButtonReplay->Enabled());
            EXPECT_EQ(L.Form.ReplayStep(), Step);
            // Before the replay draws anything, the picture is back to what
            // the step found.
            bool StartsFromBefore = false;
            L.Hook.OnStarted = [&] { StartsFromBefore = Step == 1 || L.Picture() == Before; };
            L.Hook.Started.clear();
            Shown = L.Hook.Shown;
            EXPECT_NEAR(L.Replay(), FirstSeconds, 1e-6);
            L.Hook.OnStarted = nullptr;
            EXPECT_EQ(L.Hook.Started, std::vector<int>{Step});
            EXPECT_EQ(L.Hook.Shown - Shown, FirstShown) << "every picture of the step once more";
            EXPECT_TRUE(StartsFromBefore);
            EXPECT_TRUE(L.Picture() == After) << "pixel for pixel";
            EXPECT_EQ(L.EnabledSteps(), Enabled) << "the step buttons as they were";
            EXPECT_EQ(L.Form.Cos(), Cosine ? 1 : 0);
        }
        // And a replay twice over, after the whole lesson.
        const TBitmap End = L.Picture();
        L.Replay();
        L.Replay();
        EXPECT_TRUE(L.Picture() == End);
    }
}

// "もう一度" during a step: the step runs out at once and unseen, then runs
// again from its start; the picture and the buttons end as after one run.
TEST(Pace, ReplayDuringAStepRunsItAgainFromItsStart)
{
    TLesson Plain;
    Plain.Run(1);
    const int PlainRepaintsBefore = Plain.Repaints;
    const double PlainSeconds = Plain.Run(2);
    const int PlainRepaints = Plain.Repaints - PlainRepaintsBefore;

    TLesson L;
    L.Run(1);
    const int RepaintsBefore = L.Repaints;
    L.Hook.Started.clear();
    L.Hook.OnMoment = [&](const TLessonMoment& Moment) {
        if (Moment.Step == 2 && Moment.Frame == 30 && L.Hook.Started.size() == 1)
            L.Clock.After(0.05, [&] { QTest::mouseClick(QtButton(*L.Form.ButtonReplay), Qt::LeftButton); });
    };
    const double Seconds = L.Run(2);
    EXPECT_EQ(L.Hook.Started, (std::vector<int>{2, 2}));
    // The frame shown at the press keeps its time; the rest ran out at once.
    EXPECT_NEAR(Seconds, 3.0 + PlainSeconds, 1e-6) << "the first run ended with the frame it showed";
    EXPECT_TRUE(L.Picture() == Plain.Picture());
    EXPECT_EQ(L.EnabledSteps(), Plain.EnabledSteps());
    EXPECT_EQ(L.Repaints - RepaintsBefore, 30 + PlainRepaints) << "the hurried rest painted nothing";
}

// Closing during a pause ends the paused step at once, unseen, and the
// window closes; with no pause a close waits for the step, as always.
TEST(Pace, ClosingDuringAPauseEndsTheLessonAtOnce)
{
    const struct {
        const char* How;
        std::function<void(TLesson&)> Close;
    } Cases[] = {
        {"the window's close", [](TLesson& L) { QtWidget(L.Form)->close(); }},
        {"終了", [](TLesson& L) { QTest::mouseClick(QtButton(*L.Form.ButtonClose), Qt::LeftButton); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.How);
        TLesson L;
        L.Run(1);
        L.Clock.After(1.05, [&] {
            QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
            L.Clock.After(1.0, [&] { C.Close(L); });
        });
        const int Repaints = L.Repaints;
        const double Seconds = L.Run(2);
        EXPECT_GE(Seconds, 2.05);
        EXPECT_LE(Seconds, 2.05 + TPacedClock::kLookSeconds + 1e-6) << "no more waiting after the close";
        EXPECT_EQ(L.Repaints - Repaints, 11) << "no frame painted after the pause";
        L.Settle();
        EXPECT_FALSE(QtWidget(L.Form)->isVisible());
    }
}

// During a pause the step buttons' and the choice's input is still held
// until the step has returned; the pace controls act at once.
TEST(Pace, OtherInputIsStillHeldDuringAPause)
{
    TLesson L;
    L.Run(1);
    bool StepThreeRanDuringStep = true;
    bool ChoiceChangedDuringStep = true;
    L.Clock.After(1.05, [&] {
        QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
        L.Clock.After(0.5, [&] {
            QTest::mouseClick(QtButton(*L.Form.ButtonPhase3), Qt::LeftButton);
            QTest::mouseClick(QtRadioItem(*L.Form.RadioGroupSinCos, 1), Qt::LeftButton);
            StepThreeRanDuringStep = L.Form.ButtonPhase4->Enabled();
            ChoiceChangedDuringStep = L.Form.Cos() != 0;
            QTest::mouseClick(QtRadioItem(*L.Form.RadioGroupSpeed, 2), Qt::LeftButton);
            QTest::mouseClick(QtButton(*L.Form.ButtonPause), Qt::LeftButton);
        });
    });
    L.Run(2);
    EXPECT_FALSE(StepThreeRanDuringStep);
    EXPECT_FALSE(ChoiceChangedDuringStep);
    EXPECT_EQ(L.Form.Slowdown(), 4) << "the speed acted at once";
    EXPECT_FALSE(L.Form.Paused());
    L.Settle();
    // The held click ran step 3, then the held choice started afresh.
    EXPECT_EQ(L.Form.Cos(), 1);
    EXPECT_EQ(L.EnabledSteps(), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(L.Form.ButtonReplay->Enabled()) << "another curve: nothing to run again";
    EXPECT_EQ(L.Hook.Started.back(), 3);
}

// The keys P and R press the pause and replay buttons, during a step too.
TEST(Pace, KeysPAndRPauseAndReplay)
{
    TLesson L;
    QWidget* Window = QtWidget(L.Form);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    L.Run(1);
    bool PausedByKey = false;
    L.Clock.After(1.03, [&] {
        QTest::keyClick(Window, Qt::Key_P);
        PausedByKey = L.Form.Paused();
        L.Clock.After(1.0, [&] { QTest::keyClick(Window, Qt::Key_P); });
    });
    EXPECT_NEAR(L.Run(2), 9.0 + 1.0, 1e-6);
    EXPECT_TRUE(PausedByKey);
    EXPECT_FALSE(L.Form.Paused());
    L.Settle();
    const TBitmap After = L.Picture();
    L.Hook.Started.clear();
    QTest::keyClick(Window, Qt::Key_R);
    EXPECT_EQ(L.Hook.Started, std::vector<int>{2});
    EXPECT_TRUE(L.Picture() == After);
}

// At 1 x, never paused, the steps wait on the given clock itself: the very
// deadlines of the lesson as it always was.
TEST(Pace, AtTheDefaultsTheStepsWaitOnTheGivenClock)
{
    struct TCountingClock : TVirtualClock {
        std::vector<double> Deadlines;
        void WaitUntil(double Deadline) override
        {
            Deadlines.push_back(Deadline);
            TVirtualClock::WaitUntil(Deadline);
        }
    } Clock;
    TFormMain Form(Clock);
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form)));
    const std::size_t Frames[] = {0, 90, 91, 89};
    for (int Step = 1; Step <= 4; ++Step) {
        Clock.Deadlines.clear();
        TButton* const Buttons[] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3,
                                    Form.ButtonPhase4};
        Buttons[Step - 1]->Click();
        EXPECT_EQ(Clock.Deadlines.size(), Frames[Step - 1]) << "one wait a frame, step " << Step;
    }
}

} // namespace
