#include "LessonRecorder.h"

#include <cmath>

#include "ExportError.h"
#include "FormMain.h"

namespace {

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr int kBytesPerPixel = 4;
constexpr double kMicrosPerSecond = 1e6;
constexpr int kSteps = 4;

std::string SizeText(QSize Size)
{
    return std::to_string(Size.width()) + "x" + std::to_string(Size.height());
}

TButton* StepButton(const TFormMain& Form, int Step)
{
    TButton* const Buttons[kSteps] = {Form.ButtonPhase1, Form.ButtonPhase2, Form.ButtonPhase3,
                                      Form.ButtonPhase4};
    return Buttons[Step - 1];
}

} // namespace

std::size_t PictureBytes(QSize PictureSize)
{
    return static_cast<std::size_t>(PictureSize.width()) * static_cast<std::size_t>(PictureSize.height()) *
           kBytesPerPixel;
}

TLessonRecorder::TLessonRecorder(bool Cosine, QSize PictureSize, double RepaintMs)
    : FForm(std::make_unique<TFormMain>(FClock)), FRepaintSeconds(RepaintMs / 1000.0)
{
    TQuorImage* Image = FForm->QuorImage;
    FForm->SetClientSize(PictureSize.width() + TFormMain::kPanelWidth, PictureSize.height());
    FForm->Show();
    const QSize ImageSize(Image->Width(), Image->Height());
    if (ImageSize != PictureSize)
        throw TExportError("the lesson window cannot be made large enough for a picture of " +
                           SizeText(PictureSize) + " (it got " + SizeText(ImageSize) + ")");

    // The picture comes into being at the control's size, as at the first
    // step; failing here is failing before any work is done.
    if (Image->Canvas().Bitmap().IsNull()) {
        const double MiB = PictureBytes(PictureSize) / kBytesPerMiB;
        throw TExportError("a picture of " + SizeText(PictureSize) + " pixels (" +
                           std::to_string(static_cast<long long>(MiB)) + " MiB) cannot be allocated");
    }
    // The window's first paint puts the pixel origin at the picture's
    // centre; the lesson draws about it, so it must come before step 1.
    Image->Repaint();

    if (Cosine) {
        FForm->RadioGroupSinCos->ItemClicked(1);
        if (FForm->Cos() != 1)
            throw TExportError("the lesson window did not take the cosine choice");
    }
    FForm->SetListener(this);
}

TLessonRecorder::~TLessonRecorder()
{
    if (FForm)
        FForm->SetListener(nullptr);
}

void TLessonRecorder::Run(int Steps)
{
    FStartDays = FClock.Now();
    for (int Step = 1; Step <= Steps; ++Step) {
        TButton* Button = StepButton(*FForm, Step);
        if (!Button->Enabled())
            throw TExportError("the button of step " + std::to_string(Step) + " is not enabled");
        // The click's handler runs the step to its end before it returns,
        // and reports the picture it leaves last.
        Button->Click();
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

void TLessonRecorder::SetSlowdown(int Factor) { FForm->SetSlowdown(Factor); }

void TLessonRecorder::MomentShown(const TLessonMoment& Moment)
{
    const TTimelineFrame Frame{++FFrameCount, LessonMicros(), Moment};
    for (TFrameSink* Sink : FSinks)
        Sink->FrameShown(Picture(), Frame, Moment.Changed);
    if (Moment.Finished)
        FFinishedStep = Moment.Step;
    FClock.Advance(FRepaintSeconds * FForm->Slowdown());
    if (OnFrame)
        OnFrame(Frame);
}

long long TLessonRecorder::LessonMicros()
{
    return std::llround((FClock.Now() - FStartDays) * kSecondsPerDay * kMicrosPerSecond);
}

const TBitmap& TLessonRecorder::Picture() const { return *FForm->QuorImage->Picture(); }

std::array<TProjection, 2> TLessonRecorder::Views() const { return {FForm->ProjectionOf(0), FForm->ProjectionOf(1)}; }

TTeachingLayer::TTexts TLessonRecorder::StepTexts() const
{
    return FForm->LabelTexts();
}

std::string TLessonRecorder::ChoiceText() const
{
    const TRadioGroup& Group = *FForm->RadioGroupSinCos;
    return Group.Items().at(static_cast<std::size_t>(Group.ItemIndex()));
}
