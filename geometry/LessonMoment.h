#pragma once

#include <optional>
#include <vector>

#include "Formulas.h"
#include "Graphics.h"
#include "Projection.h"
#include "Solve.h"

// Where the lesson stands at a picture it shows: the lesson reports each
// picture as it reaches the screen, with what it shows, to its listener
// (TLesson::SetListener) and to what is shown over it (TLessonOverlay). With
// none, nothing is spent.
struct TLessonMoment {
    // The running step, 1 to 4.
    int Step = 0;
    // Counts the step's pictures from 1; the picture the step leaves behind
    // (Finished) comes last.
    int Frame = 0;
    // The curve the lesson draws.
    TCurveChoice Curve{};
    // The steps run to their end so far (TLesson::Stage): what the picture
    // shows once no step runs.
    int Stage = 0;
    // The angle the class has set by hand, in radians from −4π to 4π, while
    // no step runs; none until the class touches the control, and none
    // again once a step starts, the curve changes or it is hidden.
    std::optional<double> HandTheta{};
    // What is shown beside the lesson while no step runs: the other curve
    // and the level line, as the class has chosen them; nothing during a
    // step.
    TCompareChoice Compare{};
    // Steps 2 and 3: the index of the point P (0 to kPointCount) and its
    // angle. Step 4: the index of the line of contact the side is peeled to.
    int Point = 0;
    double Theta = 0;
    // Steps 2 and 3: P on the circle, at Theta.
    TVector3 P{};
    // Step 3: the turns of PH done, 0 to kTurnSteps. Steps 2 and 3: the end
    // of PH that is not P (H, the foot of the perpendicular, until step 3
    // turns it).
    int Turn = 0;
    TVector3 Foot{};
    // Step 4: the angle of the line of contact the peeled part is drawn about.
    double PeelAngle = 0;
    // The picture the step leaves: shown by the window's own paint once the
    // step has returned.
    bool Finished = false;
    // The areas of the picture this picture changed (they may cover more).
    std::vector<TRect> Changed{};
};

class TLessonListener {
public:
    virtual ~TLessonListener() = default;
    // Before the step draws anything.
    virtual void StepStarted(int /*Step*/) {}
    // Right after the picture is on the screen (the step's own repaints),
    // and, with Finished, when the step has returned.
    virtual void MomentShown(const TLessonMoment& Moment) = 0;
};
