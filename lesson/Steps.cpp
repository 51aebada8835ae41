// The four steps of the lesson. Steps 2 to 4 animate by drawing with the
// inverting pen: a segment drawn a second time, in the same colour and
// direction, vanishes and leaves what lay beneath.

#include <cmath>

#include "FormMain.h"

namespace {

// Minimum frame lengths, in days as the clock counts: 0.1 s and 0.01 s.
constexpr double kFrameDays = 1.1574074074074074e-06;
constexpr double kTurnFrameDays = 1.1574074074074074e-07;
// The half-axes run 1.5 units out; their labels stand 0.1 beyond.
constexpr double kAxisLength = 1.5;
constexpr double kLabelDistance = 1.6;
// A wait that ends this much after its deadline or less is on time: an
// ordinary machine's wake-ups and the drawing between two frames stay
// within it.
constexpr double kOnTimeDays = 0.0005 / kSecondsPerDay;
// Further behind than this, a step is not made to hurry to catch up.
constexpr double kHeldUpDays = 0.5 / kSecondsPerDay;
// A turn of PH in step 3 is 46 repaints within one 10 ms frame, faster than
// a screen shows them. The labels follow it at every ninth turn and at both
// ends, where P moves on and where PH stands upright, which spares the
// window most of their cost; the moments between are passed to the layer.
constexpr int kLabelTurnStride = 9;
static_assert(kTurnSteps % kLabelTurnStride == 0, "the upright PH is labelled");

bool LabelsDue(const TLessonMoment& Moment) { return Moment.Step != 3 || Moment.Turn % kLabelTurnStride == 0; }

} // namespace

void TFormMain::ShowInView(const TViewSetup& View)
{
    QuorImage->SetOffset(View.OffsetX, View.OffsetY);
    QuorImage->SetAxisImages(View.XX, View.XY, View.YX, View.YY, View.ZX, View.ZY);
}

TProjection TFormMain::ProjectionOf(int View) const
{
    return ViewProjection(ViewTable.at(static_cast<std::size_t>(View)), QuorImage->Origin());
}

double TFormMain::FrameDeadline(double FrameDays)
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

void TFormMain::ShowFrame(TLessonMoment&& Moment)
{
    Moment.Frame = ++FFrame;
    if (FClock.Hurried()) {
        // The step runs out unseen (the window is closing, or it is to run
        // again): nothing reaches the screen or the listener.
        FLastMoment = std::move(Moment);
        return;
    }
    if (CheckBoxLabels->Checked()) {
        // The labels of the moment are painted with the frame, not after it.
        Moment.Changed = QuorImage->PendingChanges();
        if (LabelsDue(Moment))
            ShowLabelsAt(Moment);
        else if (FLabels)
            FLabels->Pass(Moment);
        QuorImage->Repaint();
    } else {
        Moment.Changed = QuorImage->Repaint();
    }
    if (FListener)
        FListener->MomentShown(Moment);
    FLastMoment = std::move(Moment);
}

void TFormMain::DrawInViews(double X1, double Y1, double Z1, double X2, double Y2, double Z2)
{
    for (const TViewSetup& View : ViewTable) {
        ShowInView(View);
        QuorImage->SpaceLine(X1, Y1, Z1, X2, Y2, Z2);
    }
}

void TFormMain::Step1DrawCircle()
{
    QuorImage->Clear(clWhite);
    QuorImage->SetPenMode(pmCopy);
    for (const TViewSetup& View : ViewTable) {
        ShowInView(View);
        QuorImage->SetPenColor(clGray);
        QuorImage->SpaceAxes(0, kAxisLength, 0, kAxisLength, 0, kAxisLength);
        QuorImage->SpaceTextOut("ｘ", kLabelDistance, 0, 0);
        QuorImage->SpaceTextOut("ｙ", 0, kLabelDistance, 0);
        QuorImage->SpaceTextOut("ｚ", 0, 0, kLabelDistance);
        QuorImage->SetPenColor(clBlue);
        QuorImage->TraceCurve(UnitCircle, kPointCount, 0, kTwoPi);
    }
}

void TFormMain::Step2DropPerpendicular()
{
    QuorImage->SetPenMode(pmNotXor);
    double C = 1;
    double S = 0;
    QuorImage->SetPenColor(clBlue);
    DrawInViews(0, 0, 0, C, S, 0);
    for (int I = 1; I <= kPointCount; ++I) {
        const double Deadline = FrameDeadline(kFrameDays);
        // PH, from the foot H to P: it stays.
        QuorImage->SetPenColor(clRed);
        DrawInViews(FSin * C, FCos * S, 0, C, S, 0);
        ShowFrame({.Step = 2, .Point = I - 1, .Theta = LessonAngle(I - 1), .Foot = {FSin * C, FCos * S, 0}});
        // The radius moves on to the next point.
        QuorImage->SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
        const double Theta = LessonAngle(I);
        C = std::cos(Theta);
        S = std::sin(Theta);
        QuorImage->SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
        FClock.WaitUntil(Deadline);
    }
}

void TFormMain::Step3RaisePerpendicular()
{
    QuorImage->SetPenMode(pmNotXor);
    for (int I = 0; I <= kPointCount; ++I) {
        const double Deadline = FrameDeadline(kTurnFrameDays);
        const double T = LessonAngle(I);
        const double C = std::cos(T);
        const double S = std::sin(T);
        QuorImage->SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
        double QX = FSin * C;
        double QY = FCos * S;
        double QZ = 0;
        ShowFrame({.Step = 3, .Point = I, .Theta = T, .Foot = {QX, QY, QZ}});
        QuorImage->SetPenColor(clRed);
        // Turn PH about P, 2 degrees at a time, until it stands upright.
        for (int J = 1; J <= kTurnSteps; ++J) {
            DrawInViews(QX, QY, QZ, C, S, 0);
            const double U = J * std::numbers::pi / 90;
            QX = (FSin + FCos * (1 - std::cos(U))) * C;
            QY = (FCos + FSin * (1 - std::cos(U))) * S;
            QZ = std::sin(U) * (FSin * S + FCos * C);
            DrawInViews(QX, QY, QZ, C, S, 0);
            ShowFrame({.Step = 3, .Point = I, .Theta = T, .Turn = J, .Foot = {QX, QY, QZ}});
        }
        FClock.WaitUntil(Deadline);
        QuorImage->SetPenColor(clBlue);
        DrawInViews(0, 0, 0, C, S, 0);
    }
}

void TFormMain::Step4PeelSide()
{
    int K = 0;
    double A = 0;
    double Ca = 1;
    double Sa = 0;

    // Draws the points First, First + Direction, ... Last unrolled onto the
    // plane that touches the cylinder at angle A, then their base line along
    // the tangent, then shows the frame.
    const auto DrawPeel = [&](int First, int Last, int Direction) {
        QuorImage->SetPenColor(clRed);
        double X = 0;
        double Y = 0;
        for (int M = First; M != Last + Direction; M += Direction) {
            const double Theta = LessonAngle(M);
            const double H = FSin * std::sin(Theta) + FCos * std::cos(Theta);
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
        QuorImage->SetPenColor(clBlue);
        DrawInViews(Ca, Sa, 0, X, Y, 0);
        ShowFrame({.Step = 4, .Point = K, .Theta = LessonAngle(K), .PeelAngle = A});
    };
    const auto DrawPeelFromStart = [&] { DrawPeel(K - 1, 0, -1); };
    const auto DrawPeelFromEnd = [&] { DrawPeel(K + 1, kPointCount, +1); };

    // One frame: the peeled part as it was (which removes it, and removes the
    // joining point's upright segment), the radius to the new line of
    // contact, the peeled part about it, the wait, the radius removed.
    const auto Frame = [&](const auto& DrawPeelPart) {
        const double Deadline = FrameDeadline(kFrameDays);
        DrawPeelPart();
        A = LessonAngle(K);
        Ca = std::cos(A);
        Sa = std::sin(A);
        QuorImage->SetPenColor(clBlue);
        DrawInViews(0, 0, 0, Ca, Sa, 0);
        DrawPeelPart();
        FClock.WaitUntil(Deadline);
        QuorImage->SetPenColor(clBlue);
        DrawInViews(0, 0, 0, Ca, Sa, 0);
    };

    QuorImage->SetPenMode(pmNotXor);
    for (K = 1; K <= kLastContactFromStart; ++K)
        Frame(DrawPeelFromStart);
    A = kTwoPi;
    Ca = 1;
    Sa = 0;
    for (K = kPointCount - 1; K >= kLastContactFromEnd; --K)
        Frame(DrawPeelFromEnd);
    QuorImage->SetPenColor(clBlue);
}
