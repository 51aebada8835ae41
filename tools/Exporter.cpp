#include "Exporter.h"

#include <csignal>
#include <cstdlib>
#include <optional>

#include <QImageWriter>

#include "AtomicFile.h"
#include "FrameSampler.h"
#include "FramesWriter.h"
#include "GifWriter.h"
#include "Handout.h"
#include "LessonRecorder.h"
#include "VideoWriter.h"

namespace {

volatile std::sig_atomic_t StopSignal = 0;

void OnStopSignal(int Signal) { StopSignal = Signal; }

void StopIfAsked()
{
    if (const int Signal = StopSignal; Signal != 0)
        throw TExportStopped{Signal};
}

// The repaints each step forces in the lesson, and one window paint after
// it: step 2 one per point, step 3 one per point and per turn of PH, step 4
// two per frame. Only the progress bar uses them; were they off, the bar
// would merely move unevenly.
constexpr int kRepaintsOfStep[] = {1, 91, 4187, 179};
// The share of the bar for the lesson; the rest is for finishing the files.
constexpr double kLessonShare = 0.9;

// Keeps the picture after each step for the handout.
class THandoutPages : public TFrameSink {
public:
    THandoutPages(const TLessonRecorder& Recorder, THandout& Handout) : FRecorder(Recorder), FHandout(Handout)
    {
    }
    void FrameShown(const QImage&, const TTimelineFrame&, const QRegion&) override {}
    void StepFinished(int Step, const QImage& Picture) override
    {
        FHandout.AddPage(FRecorder.StepCaption(Step), FRecorder.StepHint(Step), Picture);
    }

private:
    const TLessonRecorder& FRecorder;
    THandout& FHandout;
};

// Asks for all the memory the run will hold at once, and gives it back.
// Qt cannot survive a window whose backing store it fails to allocate, so a
// size beyond the memory at hand must be refused before the window exists.
void CheckMemory(const TExportOptions& Options)
{
    constexpr double kBytesPerMiB = 1024.0 * 1024.0;
    std::size_t Bytes = LessonWindowBytes(Options.Size);
    const std::size_t Copy = PictureBytes(Options.Size);
    // The sampled picture, and the GIF's and the video's own copies.
    if (!Options.GifPath.empty() || !Options.VideoPath.empty())
        Bytes += Copy;
    if (!Options.GifPath.empty())
        Bytes += Copy;
    if (!Options.VideoPath.empty())
        Bytes += Copy;
    // The picture after each step.
    if (!Options.PdfPath.empty())
        Bytes += Copy * static_cast<std::size_t>(Options.Steps);
    void* Trial = std::malloc(Bytes);
    if (!Trial)
        throw TExportError("a picture of " + std::to_string(Options.Size.width()) + "x" +
                           std::to_string(Options.Size.height()) + " pixels needs " +
                           std::to_string(static_cast<long long>(Bytes / kBytesPerMiB)) +
                           " MiB for this export, which cannot be allocated");
    std::free(Trial);
}

void WritePng(const QImage& Picture, const TAtomicFile& File)
{
    QImageWriter Writer(QString::fromStdString(File.TempPath()), "png");
    if (!Writer.write(Picture))
        throw TExportError(CannotWrite(File.Path(), Writer.errorString().toStdString()));
}

} // namespace

void InstallStopHandlers()
{
    struct sigaction Action {};
    Action.sa_handler = OnStopSignal;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(Signal, &Action, nullptr);
}

TExportReport RunExport(const TExportOptions& Options, TProgress& Progress)
{
    // Every output gets its temporary place first, so that one that cannot
    // be written stops the run before the lesson starts.
    std::optional<TAtomicFile> Png, Gif, Video, Pdf;
    std::optional<TAtomicFolder> Frames;
    if (!Options.PngPath.empty())
        Png.emplace(Options.PngPath);
    if (!Options.GifPath.empty())
        Gif.emplace(Options.GifPath);
    if (!Options.VideoPath.empty())
        Video.emplace(Options.VideoPath);
    if (!Options.PdfPath.empty())
        Pdf.emplace(Options.PdfPath);
    if (!Options.FramesDir.empty())
        Frames.emplace(Options.FramesDir, &TFramesWriter::IsOwnFile);

    CheckMemory(Options);
    Progress.Show(0, "starting the lesson window");
    TLessonRecorder Recorder(Options.Cosine, Options.Size, Options.RepaintMs);

    std::optional<TFramesWriter> FramesWriter;
    if (Frames) {
        FramesWriter.emplace(Frames->TempPath(), Frames->Path());
        Recorder.AddSink(&*FramesWriter);
    }
    std::optional<TFrameSampler> Sampler;
    std::optional<TGifWriter> GifWriter;
    std::optional<TVideoWriter> VideoWriter;
    if (Gif || Video) {
        Sampler.emplace(Options.Size, Options.Fps, kFinalHoldSeconds);
        if (Gif) {
            GifWriter.emplace(Options.Size, Options.Fps, Gif->Path());
            Sampler->AddSink(&*GifWriter);
        }
        if (Video) {
            VideoWriter.emplace(Video->TempPath(), Video->Path(), Options.Size, Options.Fps);
            Sampler->AddSink(&*VideoWriter);
        }
        Recorder.AddSink(&*Sampler);
    }
    std::optional<THandout> Handout;
    std::optional<THandoutPages> HandoutPages;
    if (Pdf) {
        Handout.emplace(Recorder.ChoiceText());
        HandoutPages.emplace(Recorder, *Handout);
        Recorder.AddSink(&*HandoutPages);
    }

    int ExpectedRepaints = 0;
    for (int Step = 0; Step < Options.Steps; ++Step)
        ExpectedRepaints += kRepaintsOfStep[Step];
    Recorder.OnFrame = [&](const TTimelineFrame& Frame) {
        StopIfAsked();
        if (Progress.Enabled())
            Progress.Show(kLessonShare * Frame.Number / ExpectedRepaints,
                          "step " + std::to_string(Frame.Step) + " of " + std::to_string(Options.Steps));
    };
    Recorder.Run(Options.Steps);

    TExportReport Report;
    Report.Frames = Recorder.FrameCount();
    Report.LessonMicros = Recorder.LessonMicros();
    if (Sampler)
        Report.Samples = Sampler->SampleCount();

    Progress.Show(kLessonShare, "writing");
    if (GifWriter) {
        const std::string Bytes = GifWriter->Finish();
        Gif->WriteAll(Bytes.data(), Bytes.size());
        Report.GifFrames = GifWriter->FrameCount();
        Report.GifColours = GifWriter->ColourCount();
    }
    StopIfAsked();
    if (VideoWriter)
        VideoWriter->Finish();
    StopIfAsked();
    if (Handout)
        Handout->Write(Pdf->TempPath(), Pdf->Path());
    if (FramesWriter)
        FramesWriter->Finish();
    if (Png)
        WritePng(Recorder.Picture(), *Png);
    StopIfAsked();

    for (TAtomicFile* File :
         {Png ? &*Png : nullptr, Gif ? &*Gif : nullptr, Video ? &*Video : nullptr, Pdf ? &*Pdf : nullptr})
        if (File)
            File->Commit();
    if (Frames)
        Frames->Commit();
    Progress.Show(1, "done");
    Progress.Done();
    return Report;
}
