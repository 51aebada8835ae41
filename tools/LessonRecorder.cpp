#include "LessonRecorder.h"

#include <cmath>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QRadioButton>
#include <QWindow>

#include "AtomicFile.h"
#include "FormMain.h"
#include "QtBackend.h"

namespace {

// Real time allowed for the offscreen window to appear and paint once.
constexpr int kShowTimeoutMs = 10000;
constexpr int kEventWaitMs = 20;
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
    return static_cast<std::size_t>(PictureSize.width()) * static_cast<std::size_t>(PictureSize.height()) *
           kBytesPerPixel;
}

std::size_t LessonWindowBytes(QSize PictureSize)
{
    const QSize Window(PictureSize.width() + TFormMain::kPanelWidth, PictureSize.height());
    return PictureBytes(PictureSize) + PictureBytes(Window);
}

// Collects the areas the drawing control paints. A forced repaint paints
// exactly what the lesson drew since the one before, so between two repaints
// the picture changes nowhere else.
class TPaintWatcher : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            FPainted += static_cast<QPaintEvent*>(Event)->region();
            FEverPainted = true;
        }
        return QObject::eventFilter(Watched, Event);
    }
    QRegion TakePainted() { return std::exchange(FPainted, QRegion()); }
    bool EverPainted() const { return FEverPainted; }

private:
    QRegion FPainted;
    bool FEverPainted = false;
};

TLessonRecorder::TLessonRecorder(bool Cosine, QSize PictureSize, double RepaintMs)
    : FForm(std::make_unique<TFormMain>(FClock)), FWatcher(std::make_unique<TPaintWatcher>()),
      FRepaintSeconds(RepaintMs / 1000.0)
{
    TQuorImage* Image = FForm->QuorImage;
    QtWidget(*Image)->installEventFilter(FWatcher.get());
    FForm->SetClientSize(PictureSize.width() + TFormMain::kPanelWidth, PictureSize.height());
    FForm->Show();

    // The first paint puts the pixel origin at the control's centre; the
    // lesson draws about it, so nothing may be drawn before.
    QElapsedTimer Waited;
    Waited.start();
    while (!FWatcher->EverPainted() && Waited.elapsed() < kShowTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, kEventWaitMs);
    if (!FWatcher->EverPainted())
        throw TExportError("the lesson window did not appear on the " +
                           QGuiApplication::platformName().toStdString() + " platform");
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

    if (Cosine) {
        QtRadioItem(*FForm->RadioGroupSinCos, 1)->click();
        if (FForm->Cos() != 1)
            throw TExportError("the lesson window did not take the cosine choice");
    }
    Image->OnRepaint = [this] { Record(FStep, false); };
    FWatcher->TakePainted();
}

TLessonRecorder::~TLessonRecorder()
{
    if (FForm)
        FForm->QuorImage->OnRepaint = nullptr;
}

void TLessonRecorder::Run(int Steps)
{
    TButton* const Buttons[] = {FForm->ButtonPhase1, FForm->ButtonPhase2, FForm->ButtonPhase3,
                                FForm->ButtonPhase4};
    FStartDays = FClock.Now();
    for (int Step = 1; Step <= Steps; ++Step) {
        TButton* Button = Buttons[Step - 1];
        if (!Button->Enabled())
            throw TExportError("the button of step " + std::to_string(Step) + " is not enabled");
        FStep = Step;
        // The click's handler, as the button's signal runs it: the step draws
        // to its end before it returns.
        FForm->ButtonPhase1Click(Button);
        // Back in the message loop the window paints what the step drew since
        // its last forced repaint: step 1 forces none at all.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        Record(Step, true);
        for (TFrameSink* Sink : FSinks)
            Sink->StepFinished(Step, Picture());
    }
    for (TFrameSink* Sink : FSinks)
        Sink->LessonFinished(LessonMicros());
}

void TLessonRecorder::Record(int Step, bool AfterStep)
{
    const TTimelineFrame Frame{++FFrameCount, LessonMicros(), Step, AfterStep};
    QRegion Changed = FWatcher->TakePainted();
    // The window's own paint is not tied to the lesson's drawing: count the
    // whole picture as changed.
    if (AfterStep)
        Changed = QRegion(Picture().rect());
    for (TFrameSink* Sink : FSinks)
        Sink->FrameShown(Picture(), Frame, Changed);
    FClock.Advance(FRepaintSeconds);
    if (OnFrame)
        OnFrame(Frame);
}

long long TLessonRecorder::LessonMicros()
{
    return std::llround((FClock.Now() - FStartDays) * kSecondsPerDay * kMicrosPerSecond);
}

const QImage& TLessonRecorder::Picture() const { return QtPicture(*FForm->QuorImage); }

QPoint TLessonRecorder::PixelOrigin() const
{
    const TPoint Origin = FForm->QuorImage->Origin();
    return {Origin.X, Origin.Y};
}

QString TLessonRecorder::StepCaption(int Step) const
{
    const TButton* const Buttons[] = {FForm->ButtonPhase1, FForm->ButtonPhase2, FForm->ButtonPhase3,
                                      FForm->ButtonPhase4};
    return QString::fromStdString(Buttons[Step - 1]->Caption());
}

QString TLessonRecorder::StepHint(int Step) const
{
    const TButton* const Buttons[] = {FForm->ButtonPhase1, FForm->ButtonPhase2, FForm->ButtonPhase3,
                                      FForm->ButtonPhase4};
    return QString::fromStdString(Buttons[Step - 1]->Hint());
}

QString TLessonRecorder::ChoiceText() const
{
    const TRadioGroup& Group = *FForm->RadioGroupSinCos;
    return QString::fromStdString(Group.Items()[Group.ItemIndex()]);
}
