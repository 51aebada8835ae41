// The lesson apart from any window: the stage it has reached, its replay,
// the moments it reports and what is attached over its picture.

#include <cmath>
#include <vector>

#include "LessonFixture.h"
#include "Views.h"

namespace {

// Counts what the lesson brings it, and keeps the last moment.
class TCountingOverlay : public TLessonOverlay {
public:
    int Drawn = 0;
    int AttachedAt = -1;
    bool DetachedOnce = false;
    TLessonMoment Last;

    void MomentDrawn(const TLessonMoment& Moment, const TBitmap&) override
    {
        ++Drawn;
        Last = Moment;
    }
    void Attached(const TLessonMoment& Moment, const TBitmap&) override { AttachedAt = Moment.Step; }
    void Detached() override { DetachedOnce = true; }
};

TEST_F(LessonTest, TheOriginIsThePicturesCentreBeforeAnyPaint)
{
    // Nothing paints the control before step 1: the origin comes with the
    // picture, so step 1 draws about the centre all the same.
    Press(1);
    EXPECT_EQ(Image.Origin(), (TPoint{414, 328}));
    EXPECT_EQ(Lesson.ProjectionOf(0).Origin, Image.Origin());
    EXPECT_EQ(Lesson.Projections()[1].Project({}), (TPoint{614, 168}));
}

TEST_F(LessonTest, TheStageFollowsTheStepsAndTheCurveStartsItAfresh)
{
    struct Case {
        int Step;
        int Stage;
        int Next;
    };
    EXPECT_EQ(Lesson.Stage(), 0);
    EXPECT_EQ(Lesson.NextStep(), 1);
    for (const Case& C : {Case{1, 1, 2}, Case{2, 2, 3}, Case{3, 3, 4}, Case{4, 4, 1}}) {
        Press(C.Step);
        EXPECT_EQ(Lesson.Stage(), C.Stage) << "after step " << C.Step;
        EXPECT_EQ(Lesson.NextStep(), C.Next) << "after step " << C.Step;
        EXPECT_FALSE(Lesson.Running());
    }
    EXPECT_EQ(Lesson.ReplayStep(), 4);
    Choose(1);
    EXPECT_EQ(Lesson.Stage(), 0);
    EXPECT_EQ(Lesson.ReplayStep(), 0);
    EXPECT_TRUE(Lesson.Curve().Cosine());
}

TEST_F(LessonTest, StepsThatAreNoStepsDoNothing)
{
    for (const int Step : {0, 5, -1}) {
        Press(Step);
        EXPECT_FALSE(Image.HasPicture()) << Step;
        EXPECT_EQ(Lesson.Stage(), 0) << Step;
    }
}

TEST_F(LessonTest, AReplayRedrawsTheStepFromItsStartAndKeepsTheStage)
{
    Press(1);
    Press(2);
    const TBitmap AfterStep2 = Picture();
    Lesson.RunStep(2, true);
    EXPECT_TRUE(Picture() == AfterStep2);
    EXPECT_EQ(Lesson.Stage(), 2);
    // Only the last step can be replayed.
    Lesson.RunStep(1, true);
    EXPECT_TRUE(Picture() == AfterStep2);
}

TEST_F(LessonTest, AReplayAskedDuringAStepRunsItAgainUnseen)
{
    Press(1);
    int Started = 0;
    struct TStarts : TLessonListener {
        int* Count;
        void StepStarted(int) override { ++*Count; }
        void MomentShown(const TLessonMoment&) override {}
    } Starts;
    Starts.Count = &Started;
    Lesson.SetListener(&Starts);
    Clock.DuringWait = [&] { Lesson.AskReplay(); };
    Press(2);
    Lesson.SetListener(nullptr);
    EXPECT_EQ(Started, 2);
    const TBitmap Replayed = Picture();
    Choose(0);
    Press(1);
    Press(2);
    EXPECT_TRUE(Picture() == Replayed);
}

// Every moment a step shows reaches the overlay before the listener, with
// the curve and, in steps 2 and 3, P and H from the shared formulas.
TEST_F(LessonTest, OverlaysSeeEveryMomentShownWithThePointAndItsFoot)
{
    Choose(1);
    Press(1);
    TCountingOverlay Overlay;
    Lesson.AttachOverlay(Overlay);
    EXPECT_EQ(Overlay.AttachedAt, 1) << "shown at once, at the moment the lesson stands";
    Press(2);
    EXPECT_EQ(Overlay.Drawn, kPointCount + 1);
    EXPECT_TRUE(Overlay.Last.Finished);
    EXPECT_TRUE(Overlay.Last.Curve.Cosine());
    EXPECT_EQ(Overlay.Last.P, CirclePoint(std::cos(kTwoPi), std::sin(kTwoPi)));
    EXPECT_EQ(Overlay.Last.Foot, PerpendicularFoot(TCurveChoice::Of(true), std::cos(kTwoPi), std::sin(kTwoPi)));
    Lesson.DetachOverlay(Overlay);
    EXPECT_TRUE(Overlay.DetachedOnce);
    Press(3);
    EXPECT_EQ(Overlay.Drawn, kPointCount + 1) << "nothing reaches an overlay taken off";
}

// With an overlay attached the picture is still the one the lesson draws.
TEST_F(LessonTest, AnOverlayNeverChangesThePicture)
{
    TCountingOverlay Overlay;
    Lesson.AttachOverlay(Overlay);
    for (int Step = 1; Step <= 4; ++Step)
        Press(Step);
    const TBitmap With = Picture();

    TRecordingClock OtherClock;
    TQuorImage OtherImage;
    OtherImage.SetBounds(0, 0, kPictureDesignSize.Width, kPictureDesignSize.Height);
    TLesson Plain(OtherImage, OtherClock);
    for (int Step = 1; Step <= 4; ++Step)
        Plain.RunStep(Step);
    EXPECT_TRUE(*OtherImage.Picture() == With);
}

} // namespace
