/*
 * Runs a lesson step by step against a virtual clock and turns each picture it reports into a
 * numbered, timed frame for the sinks. Run starts a step, and while RunStep is working the lesson
 * calls back into MomentShown, which stamps the frame, hands it to the sinks and then advances the
 * clock by the picture's cost. The two meet in FFinishedStep, by which Run knows that the step
 * reached its end. Sinks are held as plain pointers and not owned, so they must outlive the run.
 */
#include "LessonRecorder.h"

#include <cmath>

#include "ExportError.h"
#include "LabelTexts.h"
#include "LessonTexts.h"

namespace {

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr int kBytesPerPixel = 4;
constexpr double kMicrosPerSecond = 1e6;

std::string SizeText(QSize Size)
{
    return std::to_string(Size.width()) + "x" + std::to_string(Size.height());
}

} // namespace

std::size_t PictureBytes(QSize PictureSize)
{
    // Both sides are widened before multiplying, since the product can exceed an int: 40000x40000
    // pixels make 6,400,000,000 bytes.
    return static_cast<std::size_t>(PictureSize.width()) * static_cast<std::size_t>(PictureSize.height()) *
           kBytesPerPixel;
}

TLessonRecorder::TLessonRecorder(bool Cosine, QSize PictureSize, double RepaintMs)
    : FRepaintSeconds(RepaintMs / 1000.0)
{
    {
        const TBackendInUse Headless(FBackend);
        FImage = std::make_unique<TQuorImage>();
    }
    FImage->SetBounds(0, 0, PictureSize.width(), PictureSize.height());
    // The picture comes into being at the control's size, as at the first
    // step; failing here is failing before any work is done.
    if (FImage->Canvas().Bitmap().IsNull()) {
        const double MiB = PictureBytes(PictureSize) / kBytesPerMiB;
        throw TExportError("a picture of " + SizeText(PictureSize) + " pixels (" +
                           std::to_string(static_cast<long long>(MiB)) + " MiB) cannot be allocated");
    }
    FLesson = std::make_unique<TLesson>(*FImage, FClock);
    FLesson->SetCurve(TCurveChoice::Of(Cosine));
    FLesson->SetListener(this);
}

TLessonRecorder::~TLessonRecorder() = default;

void TLessonRecorder::Run(int Steps)
{
    FStartDays = FClock.Now();
    for (int Step = 1; Step <= Steps; ++Step) {
        if (FLesson->NextStep() != Step)
            throw TExportError("the lesson is not ready for step " + std::to_string(Step));
        // The step runs to its end before this returns, and reports the
        // picture it leaves last.
        FLesson->RunStep(Step);
        // MomentShown sets this during RunStep, so a step that returned without a finished moment
        // stops the run here.
        if (FFinishedStep != Step)
            throw TExportError("step " + std::to_string(Step) + " did not report its end");
        const long long End = LessonMicros();
        for (TFrameSink* Sink : FSinks)
            Sink->StepFinished(Step, End);
    }
    const long long End = LessonMicros();
    for (TFrameSink* Sink : FSinks)
        Sink->LessonFinished(End);
}

void TLessonRecorder::SetSlowdown(int Factor) { FLesson->Pace().SetSlowdown(Factor); }

void TLessonRecorder::MomentShown(const TLessonMoment& Moment)
{
    const TTimelineFrame Frame{++FFrameCount, LessonMicros(), Moment};
    for (TFrameSink* Sink : FSinks)
        Sink->FrameShown(Picture(), Frame, Moment.Changed);
    if (Moment.Finished)
        FFinishedStep = Moment.Step;
    // The clock moves only after the sinks have the frame, so Frame.Micros is when the picture
    // appears, and the End that Run reads includes the last picture's cost. With RepaintMs 40 and
    // a slowdown of 2 it moves 0.08 s.
    FClock.Advance(FRepaintSeconds * FLesson->Pace().Slowdown());
    if (OnFrame)
        OnFrame(Frame);
}

long long TLessonRecorder::LessonMicros()
{
    // The clock counts in days, so the difference is scaled to seconds and then to microseconds.
    // Rounding, not truncating, keeps a tiny floating-point error from losing a whole microsecond.
    return std::llround((FClock.Now() - FStartDays) * kSecondsPerDay * kMicrosPerSecond);
}

const TBitmap& TLessonRecorder::Picture() const { return *FImage->Picture(); }

std::array<TProjection, 2> TLessonRecorder::Views() const { return FLesson->Projections(); }

TTeachingLayer::TTexts TLessonRecorder::StepTexts() const { return LabelTexts(FLesson->Curve().Cosine()); }

std::string TLessonRecorder::ChoiceText() const { return std::string(CurveName(FLesson->Curve().Cosine())); }
