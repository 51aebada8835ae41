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

} // namespace
