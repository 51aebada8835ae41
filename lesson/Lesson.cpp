// The lesson apart from its window: the stage reached, the replay of the
// last step, and the four steps. Steps 2 to 4 animate by drawing with the
// inverting pen: a segment drawn a second time, in the same colour and
// direction, vanishes and leaves what lay beneath.

#include "Lesson.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Minimum frame lengths, in days as the clock counts: 0.1 s and 0.01 s.
constexpr double kFrameDays = 1.1574074074074074e-06;
constexpr double kTurnFrameDays = 1.1574074074074074e-07;
// The half-axes run 1.5 units out; their labels stand 0.1 beyond.
// A wait that ends this much after its deadline or less is on time: an
// ordinary machine's wake-ups and the drawing between two frames stay
// within it.
constexpr double kOnTimeDays = 0.0005 / kSecondsPerDay;
// Further behind than this, a step is not made to hurry to catch up.
constexpr double kHeldUpDays = 0.5 / kSecondsPerDay;

} // namespace

TLesson::TLesson(TQuorImage& Image, TClock& Clock) : FImage(Image), FClock(Clock) {}

void TLesson::SetCurve(TCurveChoice Curve)
{
    if (FRunning)
        return;
    SetHandTheta(std::nullopt);
    SetCompare({});
    FSin = Curve.Sin;
    FCos = Curve.Cos;
    // The lesson starts afresh with the other curve: no step to run again.
    FStepStart = {};
    FStage = 0;
}

bool TLesson::StartStep(int Step, bool Replay)
{
    // No step starts inside another, nor one that is not a step.
    if (FRunning || Step < 1 || Step > 4)
        return false;
    if (Replay && FStepStart.Step != Step)
        return false;
    SetHandTheta(std::nullopt);
    SetCompare({});
    FRunning = true;
    // The screen shows the step's frames whole, and nothing drawn between two.
    FImage.SetFramesOnly(true);
    FStep = Step;
    FReplay = Replay;
    if (Replay)
        RestoreStepStart();
    else
        KeepStepStart(Step);
    BeginRun();
    return true;
}

void TLesson::BeginRun()
{
    FFrame = 0;
    FGridEnd = 0;
    FLastMoment = {.Step = FStep, .Curve = Curve(), .Stage = FStage};
    if (FListener)
        FListener->StepStarted(FStep);
    FTask = StepDrawing(FStep);
    Resume();
}

void TLesson::Resume()
{
    try {
        FTask.Resume();
    } catch (...) {
        // A step whose drawing failed is over.
        FTask = {};
        FUnseen = false;
        FRunning = false;
        FImage.SetFramesOnly(false);
        throw;
    }
    if (!FTask.Running())
        FinishStep();
}

void TLesson::Advance()
{
    while (AdvanceFrame()) {
    }
}

bool TLesson::AdvanceFrame()
{
    if (!FRunning || !FTask.Running())
        return false;
    if (FEndAsked && FClock.Paused()) {
        // Paused, the frame shown ends at the look that sees the request.
    } else if (FClock.Now() <= FTask.Deadline()) {
        return false;
    }
    if (!std::exchange(FEndAsked, false)) {
        Resume();
        return true;
    }
    if (!std::exchange(FAgain, false)) {
        RunOut();
        return true;
    }
    // The step runs out unseen, then again from its start.
    FUnseen = true;
    while (FTask.Running())
        FTask.Resume();
    FUnseen = false;
    RestoreStepStart();
    BeginRun();
    return true;
}

void TLesson::RunOut()
{
    // Every frame after this one is due at once, and none is shown.
    FEndAsked = false;
    FAgain = false;
    FUnseen = true;
    while (FRunning && FTask.Running())
        Resume();
    FUnseen = false;
}

void TLesson::RunStep(int Step, bool Replay)
{
    if (!StartStep(Step, Replay))
        return;
    TClock& Real = FClock.Real();
    while (FRunning) {
        Real.WaitUntil(AdvanceAt());
        AdvanceFrame();
    }
}

void TLesson::AskReplay()
{
    if (!FRunning)
        return;
    FEndAsked = true;
    FAgain = true;
}

void TLesson::FinishStep()
{
    FTask = {};
    FUnseen = false;
    FEndAsked = false;
    FAgain = false;
    const int Step = FStep;
    // The step's last drawing reaches the screen with the window's next
    // paint, after this: its last picture, with P (step 2) come round to
    // where it started.
    TLessonMoment Last = std::move(FLastMoment);
    if (Step == 2) {
        Last.Point = kPointCount;
        Last.Theta = LessonAngle(kPointCount);
        const double C = std::cos(Last.Theta);
        const double S = std::sin(Last.Theta);
        Last.P = CirclePoint(C, S);
        Last.Foot = PerpendicularFoot(Curve(), C, S);
    }
    Last.Frame = ++FFrame;
    Last.Finished = true;
    Last.Changed = FImage.PendingChanges();
    if (FImage.HasPicture())
        for (TLessonOverlay* Overlay : FOverlays)
            Overlay->MomentDrawn(Last, *FImage.Picture());
    if (FListener)
        FListener->MomentShown(Last);
    FLastMoment = std::move(Last);
    if (!FReplay)
        FStage = Step;
    FLastMoment.Stage = FStage;
    FRunning = false;
    FImage.SetFramesOnly(false);
}

void TLesson::SetHandTheta(std::optional<double> Theta)
{
    if (FRunning || Theta == FLastMoment.HandTheta)
        return;
    FLastMoment.HandTheta = Theta;
    StandingChanged();
}

void TLesson::SetCompare(TCompareChoice Compare)
{
    if (FRunning || Compare == FLastMoment.Compare)
        return;
    FLastMoment.Compare = Compare;
    StandingChanged();
}

void TLesson::StandingChanged()
{
    FLastMoment.Stage = FStage;
    FLastMoment.Curve = Curve();
    if (!FImage.HasPicture())
        return;
    for (TLessonOverlay* Overlay : FOverlays)
        Overlay->ThetaChanged(FLastMoment, *FImage.Picture());
    FImage.Repaint();
}

TStepTask TLesson::StepDrawing(int Step)
{
    switch (Step) {
    case 1:
        return Step1DrawCircle();
    case 2:
        return Step2DropPerpendicular();
    case 3:
        return Step3RaisePerpendicular();
    default:
        return Step4PeelSide();
    }
}

void TLesson::KeepStepStart(int Step)
{
    // Kept for a replay: the picture as this step finds it, into the copy
    // kept before when there is one of the size: one picture's memory more
    // than the lesson's, never two.
    FStepStart.Step = Step;
    FStepStart.Moment = FLastMoment;
    const TBitmap* Picture = FImage.Picture();
    if (!Picture)
        FStepStart.Picture = TBitmap();
    else if (FStepStart.Picture.Size() == Picture->Size() && !FStepStart.Picture.IsNull())
        std::copy_n(Picture->Bits(), Picture->StridePixels() * Picture->Height(), FStepStart.Picture.Bits());
    else
        FStepStart.Picture = *Picture;
}

void TLesson::RestoreStepStart()
{
    if (FImage.HasPicture())
        FImage.Canvas().CopyFrom(FStepStart.Picture);
    FLastMoment = FStepStart.Moment;
}

void TLesson::AttachOverlay(TLessonOverlay& Overlay)
{
    if (std::find(FOverlays.begin(), FOverlays.end(), &Overlay) != FOverlays.end())
        return;
    FOverlays.push_back(&Overlay);
    if (FLastMoment.Step != 0 && FImage.HasPicture())
        Overlay.Attached(FLastMoment, *FImage.Picture());
}

void TLesson::DetachOverlay(TLessonOverlay& Overlay)
{
    const auto Found = std::find(FOverlays.begin(), FOverlays.end(), &Overlay);
    if (Found == FOverlays.end())
        return;
    FOverlays.erase(Found);
    Overlay.Detached();
}

void TLesson::ShowInView(const TViewSetup& View)
{
    FImage.SetOffset(View.OffsetX, View.OffsetY);
    const TAxisImages Axes = View.AxisImages();
    FImage.SetAxisImages(Axes.XX, Axes.XY, Axes.YX, Axes.YY, Axes.ZX, Axes.ZY);
}

TProjection TLesson::ProjectionOf(int View) const
{
    // Before the picture exists, where its origin will be.
    const TPoint Origin =
        FImage.HasPicture() ? FImage.Origin() : PictureOrigin({FImage.Width(), FImage.Height()});
    return ViewProjection(ViewTable.at(static_cast<std::size_t>(View)), Origin);
}

double TLesson::FrameDeadline(double FrameDays)
{
    // A frame lasts FrameDays from its start, and the frames of a step follow
    // one another on a grid of that length. When a wait ends late (a busy
    // machine, a browser's timer), the frames after it end on the grid
    // again, which makes the lost time up: a frame already due is drawn and
    // passed without a wait. The step keeps its length, and each frame's
    // drawing still happens. A wait that ends on time, or one so late that
    // the step has plainly been held up (a stalled machine), starts the grid
    // afresh: the frame starts now, as it always has.
    const double Now = FClock.Now();
    const double Behind = Now - FGridEnd;
    if (FGridEnd > 0 && Behind > kOnTimeDays && Behind < kHeldUpDays)
        FGridEnd += FrameDays;
    else
        FGridEnd = Now + FrameDays;
    return FGridEnd;
}

void TLesson::ShowFrame(TLessonMoment&& Moment)
{
    Moment.Frame = ++FFrame;
    Moment.Stage = FStage;
    if (FUnseen) {
        // The step runs out unseen (the window is closing, or it is to run
        // again): nothing reaches the screen or the listener.
        FLastMoment = std::move(Moment);
        return;
    }
    if (!FOverlays.empty() && FImage.HasPicture()) {
        // The overlays of the moment are painted with the frame, not after it.
        Moment.Changed = FImage.PendingChanges();
        for (TLessonOverlay* Overlay : FOverlays)
            Overlay->MomentDrawn(Moment, *FImage.Picture());
        FImage.Repaint();
    } else {
        Moment.Changed = FImage.Repaint();
    }
    if (FListener)
        FListener->MomentShown(Moment);
    FLastMoment = std::move(Moment);
}

void TLesson::DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2)
{
    for (const TViewSetup& View : ViewTable) {
        ShowInView(View);
        FImage.SpaceLine(X1, Y1, Z1, X2, Y2, Z2);
    }
}

TStepTask TLesson::Step1DrawCircle()
{
    FImage.Clear(clWhite);
    FImage.SetPenMode(pmCopy);
    for (const TViewSetup& View : ViewTable) {
        ShowInView(View);
        FImage.SetPenColor(clGray);
        FImage.SpaceAxes(0, kAxisLength, 0, kAxisLength, 0, kAxisLength);
        FImage.SpaceTextOut("ｘ", kAxisNameDistance, 0, 0);
        FImage.SpaceTextOut("ｙ", 0, kAxisNameDistance, 0);
        FImage.SpaceTextOut("ｚ", 0, 0, kAxisNameDistance);
        FImage.SetPenColor(clBlue);
        FImage.TraceCurve(UnitCircle, kPointCount, 0, kTwoPi);
    }
    co_return;
}

TStepTask TLesson::Step2DropPerpendicular()
{
    FImage.SetPenMode(pmNotXor);
    double C = 1;
    double S = 0;
    FImage.SetPenColor(clBlue);
    DrawInViews(0, 0, 0, C, S, 0);
    for (int I = 1; I <= kPointCount; ++I) {
        const double Deadline = FrameDeadline(kFrameDays);
        // PH, from the foot H to P: it stays.
        const TVector3 P = CirclePoint(C, S);
        const TVector3 H = PerpendicularFoot(Curve(), C, S);
        FImage.SetPenColor(clRed);
        DrawInViews(H.X, H.Y, H.Z, P.X, P.Y, P.Z);
        ShowFrame(
            {.Step = 2, .Curve = Curve(), .Point = I - 1, .Theta = LessonAngle(I - 1), .P = P, .Foot = H});
        // The radius moves on to the next point.
        FImage.SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
        const double Theta = LessonAngle(I);
        C = std::cos(Theta);
        S = std::sin(Theta);
        FImage.SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
        co_await EndOfFrame(Deadline);
    }
}

TStepTask TLesson::Step3RaisePerpendicular()
{
    FImage.SetPenMode(pmNotXor);
    for (int I = 0; I <= kPointCount; ++I) {
        const double Deadline = FrameDeadline(kTurnFrameDays);
        const double T = LessonAngle(I);
        const double C = std::cos(T);
        const double S = std::sin(T);
        FImage.SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
        const TVector3 P = CirclePoint(C, S);
        const TVector3 H = PerpendicularFoot(Curve(), C, S);
        double QX = H.X;
        double QY = H.Y;
        double QZ = H.Z;
        ShowFrame({.Step = 3, .Curve = Curve(), .Point = I, .Theta = T, .P = P, .Foot = H});
        FImage.SetPenColor(clRed);
        // Turn PH about P, 2 degrees at a time, until it stands upright.
        for (int J = 1; J <= kTurnSteps; ++J) {
            DrawInViews(QX, QY, QZ, C, S, 0);
            const TVector3 Q = TurningEnd(Curve(), C, S, J);
            QX = Q.X;
            QY = Q.Y;
            QZ = Q.Z;
            DrawInViews(QX, QY, QZ, C, S, 0);
            ShowFrame({.Step = 3,
                       .Curve = Curve(),
                       .Point = I,
                       .Theta = T,
                       .P = P,
                       .Turn = J,
                       .Foot = {QX, QY, QZ}});
        }
        co_await EndOfFrame(Deadline);
        FImage.SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
    }
}

TStepTask TLesson::Step4PeelSide()
{
    int K = 0;
    double A = 0;
    double Ca = 1;
    double Sa = 0;

    // Draws the points First, First + Direction, ... Last unrolled onto the
    // plane that touches the cylinder at angle A, then their base line along
    // the tangent, then shows the frame.
    const auto DrawPeel = [&](int First, int Last, int Direction) {
        FImage.SetPenColor(clRed);
        double X = 0;
        double Y = 0;
        for (int M = First; M != Last + Direction; M += Direction) {
            const double Theta = LessonAngle(M);
            const double H = CurveHeight(Curve(), Theta);
            const TVector3 Foot = PeeledFoot(A, Ca, Sa, Theta);
            X = Foot.X;
            Y = Foot.Y;
            if (Theta == A) {
                // The point joins the peeled part at its own place: draw it
                // from top to foot, as the raising step drew it, so that the
                // upright segment vanishes to the last pixel.
                DrawInViews(X, Y, H, X, Y, 0);
            } else {
                DrawInViews(X, Y, 0, X, Y, H);
            }
        }
        FImage.SetPenColor(clBlue);
        DrawInViews(Ca, Sa, 0, X, Y, 0);
        ShowFrame({.Step = 4, .Curve = Curve(), .Point = K, .Theta = LessonAngle(K), .PeelAngle = A});
    };
    const auto DrawPeelFromStart = [&] { DrawPeel(K - 1, 0, -1); };
    const auto DrawPeelFromEnd = [&] { DrawPeel(K + 1, kPointCount, +1); };

    // One frame: the peeled part as it was (which removes it, and removes the
    // joining point's upright segment), the radius to the new line of
    // contact, the peeled part about it; then, once the frame is over, the
    // radius removed. Returns when the frame ends.
    const auto DrawFrame = [&](const auto& DrawPeelPart) {
        const double Deadline = FrameDeadline(kFrameDays);
        DrawPeelPart();
        A = LessonAngle(K);
        Ca = std::cos(A);
        Sa = std::sin(A);
        FImage.SetPenColor(clBlue);
        DrawInViews(0, 0, 0, Ca, Sa, 0);
        DrawPeelPart();
        return Deadline;
    };
    const auto RemoveRadius = [&] {
        FImage.SetPenColor(clBlue);
        DrawInViews(0, 0, 0, Ca, Sa, 0);
    };

    FImage.SetPenMode(pmNotXor);
    for (K = 1; K <= kLastContactFromStart; ++K) {
        co_await EndOfFrame(DrawFrame(DrawPeelFromStart));
        RemoveRadius();
    }
    A = kTwoPi;
    Ca = 1;
    Sa = 0;
    for (K = kPointCount - 1; K >= kLastContactFromEnd; --K) {
        co_await EndOfFrame(DrawFrame(DrawPeelFromEnd));
        RemoveRadius();
    }
    FImage.SetPenColor(clBlue);
}
