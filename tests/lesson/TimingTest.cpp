// How the steps pace themselves: repaints per step and frame deadlines.

#include "LessonFixture.h"

namespace {

constexpr double kTenthDays = 0.1 / 86400.0;
constexpr double kHundredthDays = 0.01 / 86400.0;

TEST_F(LessonTest, EachStepRepaintsAndWaitsFrameByFrame)
{
    struct Step {
        int Repaints;
        int Frames;
        double FrameDays;
    };
    const Step Steps[] = {{0, 0, 0}, {90, 90, kTenthDays}, {91 * 46, 91, kHundredthDays}, {89 * 2, 89, kTenthDays}};
    int Repaints = 0;
    // Each repaint takes a millisecond, as on a real screen, so that step 3's
    // 46 repaints outlast its frames' deadlines.
    Form.QuorImage->OnRepaint = [&] {
        ++Repaints;
        Clock.Advance(0.001);
    };
    for (int Number = 1; Number <= 4; ++Number) {
        const Step& S = Steps[Number - 1];
        Repaints = 0;
        Clock.Deadlines.clear();
        const double Start = Clock.Now();
        Press(Number);
        EXPECT_EQ(Repaints, S.Repaints) << "step " << Number;
        ASSERT_EQ(Clock.Deadlines.size(), static_cast<std::size_t>(S.Frames)) << "step " << Number;
        // A frame takes its deadline at its start, one frame length ahead;
        // the next frame may start only once that deadline has passed.
        double Earliest = Start;
        for (double Deadline : Clock.Deadlines) {
            const double FrameStart = Deadline - S.FrameDays;
            EXPECT_GE(FrameStart, Earliest - 1e-15) << "step " << Number;
            Earliest = Deadline;
        }
        EXPECT_GE(Clock.Now() - Start, S.Frames * S.FrameDays * (1 - 1e-9)) << "step " << Number;
    }
}

// A wait that ends late: within half a millisecond, as an ordinary machine's
// waits do, the next frame starts when it ends, as always; later, the next
// frame makes the lost time up and ends one frame after the last was due,
// though it lasts at least half a frame, so that a step on a busy machine
// keeps its length and still shows every frame.
TEST_F(LessonTest, FramesMakeUpForWaitsThatEndLate)
{
    struct Case {
        int Step;
        double FrameSeconds;
        double LateSeconds;
        double Spacing; // seconds from one frame's deadline to the next
    };
    const Case Cases[] = {
        {2, 0.1, 0.0002, 0.1002},
        {2, 0.1, 0.003, 0.1},
        {3, 0.01, 0.004, 0.01},
        {3, 0.01, 0.008, 0.013},
        {4, 0.1, 0.07, 0.12},
    };
    Press(1);
    for (int Step = 2; Step <= 4; ++Step)
        for (const Case& C : Cases) {
            if (C.Step != Step)
                continue;
            SCOPED_TRACE(testing::Message() << "step " << C.Step << ", waits " << C.LateSeconds << " s late");
            Clock.LateSeconds = C.LateSeconds;
            Clock.Deadlines.clear();
            Form.ButtonPhase1Click(StepButton(Step));
            ASSERT_GT(Clock.Deadlines.size(), 80u);
            for (std::size_t I = 1; I < Clock.Deadlines.size(); ++I)
                ASSERT_NEAR((Clock.Deadlines[I] - Clock.Deadlines[I - 1]) * 86400.0, C.Spacing, 2e-6)
                    << "frame " << I;
        }
}

} // namespace
