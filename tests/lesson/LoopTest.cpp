// The lesson window driven as its programs drive it: a click starts a step
// and returns; the program's loop asks for the frames that are due; the
// input given meanwhile is held by the form and acted on when the step ends.
// On the headless backend, on virtual time.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormMain.h"
#include "Lesson.h"
#include "QuorImage.h"

namespace {

constexpr double kDay = kSecondsPerDay;

// The window with a loop of its own, as a program's main gives it: told
// when a step starts; Run moves virtual time on to each time the form asks
// for and advances it there, as a timer would.
class LoopTest : public ::testing::Test {
protected:
    TVirtualClock Clock;
    TFormMain Form{Clock};
    int Started = 0;
    std::vector<std::string> Steps;

    struct TSteps : TLessonListener {
        std::vector<std::string>& Log;
        explicit TSteps(std::vector<std::string>& L) : Log(L) {}
        void StepStarted(int Step) override { Log.push_back("start " + std::to_string(Step)); }
        void MomentShown(const TLessonMoment& Moment) override
        {
            if (Moment.Finished)
                Log.push_back("end " + std::to_string(Moment.Step));
        }
    } Listener{Steps};

    LoopTest()
    {
        Form.QuorImage->SetBounds(0, 0, kPictureDesignSize.Width, kPictureDesignSize.Height);
        Form.OnStepStarted = [this] { ++Started; };
        Form.Lesson().SetListener(&Listener);
    }

    // Runs the loop until a step ends, or for Seconds at most; returns how
    // many times it advanced the form.
    int Run(double Seconds = 1e9)
    {
        const double End = Clock.Now() + Seconds / kDay;
        int Ticks = 0;
        const std::size_t Logged = Steps.size();
        while (Form.StepRunning() && Form.AdvanceAt() < End) {
            Clock.WaitUntil(Form.AdvanceAt());
            Form.Advance();
            ++Ticks;
            for (std::size_t I = Logged; I < Steps.size(); ++I)
                if (Steps[I].starts_with("end"))
                    return Ticks;
        }
        return Ticks;
    }
};

TEST_F(LoopTest, AClickStartsTheStepAndTheLoopDrawsItsFramesAsTheyFallDue)
{
    int Repaints = 0;
    Form.QuorImage->OnRepaint = [&] { ++Repaints; };
    Form.ButtonPhase1->Click();
    EXPECT_FALSE(Form.StepRunning()) << "step 1 has no frames to wait for";
    EXPECT_EQ(Started, 0);
    const double Start = Clock.Now();
    Form.ButtonPhase2->Click();
    EXPECT_TRUE(Form.StepRunning()) << "the click returned with the step running";
    EXPECT_EQ(Started, 1);
    EXPECT_EQ(Repaints, 1) << "its first frame is shown at once";
    EXPECT_EQ(Clock.Now(), Start) << "and nothing waited";
    // Asked before its time, the form draws nothing.
    Form.Advance();
    EXPECT_EQ(Repaints, 1);
    EXPECT_EQ(Run(), 90) << "one for each frame's end";
    EXPECT_EQ(Repaints, 90);
    EXPECT_FALSE(Form.StepRunning());
    EXPECT_TRUE(Form.ButtonPhase3->Enabled());
    EXPECT_NEAR((Clock.Now() - Start) * kDay, 9.0, 1e-6);
}

// A loop that comes late draws every frame due at once, in order, and the
// picture is the one the step draws on time.
TEST_F(LoopTest, ALateLoopDrawsTheFramesDueAtOnceAndEndsWithTheSamePicture)
{
    TVirtualClock OnTimeClock;
    Form.ButtonPhase1->Click();
    Form.ButtonPhase2->Click();
    int Repaints = 0;
    Form.QuorImage->OnRepaint = [&] { ++Repaints; };
    Clock.Advance(0.35);
    Form.Advance();
    EXPECT_EQ(Repaints, 3) << "three frames were due";
    Run();

    TQuorImage Image;
    Image.SetBounds(0, 0, kPictureDesignSize.Width, kPictureDesignSize.Height);
    TLesson OnTime(Image, OnTimeClock);
    OnTime.RunStep(1);
    OnTime.RunStep(2);
    EXPECT_TRUE(*Form.QuorImage->Picture() == *Image.Picture());
}

// What acts during a step acts at once; everything else is held, in order,
// each action with the control it was given to, and acted on when the step
// ends: a held click on a button disabled until then runs its step, and
// what was held after that click waits for that step's end.
TEST_F(LoopTest, InputDuringAStepIsHeldInOrderAndActedOnWhenItEnds)
{
    Form.ButtonPhase1->Click();
    Form.ButtonPhase2->Click();
    Run(2.0);
    ASSERT_TRUE(Form.StepRunning());
    Form.ButtonPhase3->Click();
    Form.RadioGroupSinCos->ItemClicked(1);
    Form.CheckBoxLabels->Click();
    Form.RadioGroupSpeed->ItemClicked(1);
    EXPECT_TRUE(Form.CheckBoxLabels->Checked()) << "the labels box acts at once";
    EXPECT_EQ(Form.Slowdown(), 2) << "so does the speed";
    EXPECT_EQ(Form.Cos(), 0) << "the curve's pick is held";
    EXPECT_EQ(Form.HeldInput(), 2u);
    Form.RadioGroupSpeed->ItemClicked(0);
    Run();
    EXPECT_EQ(Steps, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 3"}))
        << "the held click ran step 3";
    EXPECT_TRUE(Form.StepRunning());
    EXPECT_EQ(Form.Cos(), 0) << "the pick waits for step 3's end";
    EXPECT_EQ(Form.HeldInput(), 1u);
    Run();
    EXPECT_EQ(Form.Cos(), 1);
    EXPECT_EQ(Form.HeldInput(), 0u);
    EXPECT_TRUE(Form.ButtonPhase1->Enabled()) << "another curve starts afresh";
}

// "もう一度" during a step: the frame shown keeps its time, then the step
// runs again from its start; a close during a pause ends the step at once.
TEST_F(LoopTest, AReplayWaitsForTheFrameShownAndACloseDuringAPauseEndsTheStep)
{
    Form.ButtonPhase1->Click();
    Form.ButtonPhase2->Click();
    Run(1.05);
    Form.ButtonReplay->Click();
    EXPECT_EQ(Steps.back(), "start 2") << "not yet";
    EXPECT_EQ(Steps.size(), 3u);
    Run(0.15);
    EXPECT_EQ(Steps, (std::vector<std::string>{"start 1", "end 1", "start 2", "start 2"}));
    Form.ButtonPause->Click();
    ASSERT_TRUE(Form.Paused());
    Run(5.0);
    EXPECT_TRUE(Form.StepRunning()) << "paused";
    Form.ButtonClose->Click();
    EXPECT_FALSE(Form.StepRunning()) << "the close ended the paused step";
    EXPECT_EQ(Steps.back(), "end 2");
}

} // namespace
