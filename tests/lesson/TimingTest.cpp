// How the steps pace themselves: repaints per step and frame deadlines.

#include <algorithm>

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
    Image.OnRepaint = [&] {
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

// Waits that end late. Within half a millisecond, as an ordinary machine's
// waits do, the next frame starts when the wait ends, as always. Later, the
// frames after it end on the grid of the step's frames again, a frame
// already due passing without a wait: a step on a busy machine keeps its
// length, and every frame is drawn in its turn.
TEST_F(LessonTest, FramesMakeUpForWaitsThatEndLate)
{
    struct Case {
        int Step;
        std::vector<double> Late; // how late the waits end, in turn
        double StepSeconds;       // from the first frame's start to the last wait's end
    };
    const Case Cases[] = {
        {2, {0.0002}, 90 * 0.1002},
        {2, {0.003}, 9.003},
        {2, {0.03, 0.0, 0.0}, 9.0},
        {3, {0.009, 0.0}, 0.919},
        {3, {0.008}, 0.918},
        // Later than a whole frame: every other frame is due at once.
        {3, {0.015}, 0.925},
        {4, {0.02}, 8.92},
    };
    Press(1);
    for (int Step = 2; Step <= 4; ++Step)
        for (const Case& C : Cases) {
            if (C.Step != Step)
                continue;
            SCOPED_TRACE(testing::Message() << "step " << C.Step << ", waits " << C.Late.front() << " s late");
            std::size_t Wait = 0;
            Clock.Deadlines.clear();
            Clock.DuringEveryWait = [&] { Clock.LateSeconds = C.Late[Wait++ % C.Late.size()]; };
            const double Start = Clock.Now();
            Press(Step);
            Clock.DuringEveryWait = nullptr;
            Clock.LateSeconds = 0;
            EXPECT_NEAR((Clock.Now() - Start) * 86400.0, C.StepSeconds, 1e-4);
            ASSERT_GT(Clock.Deadlines.size(), 80u);
            EXPECT_TRUE(std::is_sorted(Clock.Deadlines.begin(), Clock.Deadlines.end()));
        }
}

} // namespace
