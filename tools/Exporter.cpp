#include "Exporter.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImageWriter>

#include "AtomicFile.h"
#include "BitmapImage.h"
#include "FrameSampler.h"
#include "FramesWriter.h"
#include "GifWriter.h"
#include "LessonRecorder.h"
#include "MemoryBudget.h"
#include "OutputIdentity.h"
#include "SoundTrack.h"
#include "TeachingFrames.h"
#include "ThetaHighlight.h"
#include "VideoWriter.h"
#include "Views.h"
#include "Worksheet.h"

namespace {

volatile std::sig_atomic_t StopSignal = 0;

void OnStopSignal(int Signal) { StopSignal = Signal; }

void StopIfAsked()
{
    if (const int Signal = StopSignal; Signal != 0)
        throw TExportStopped{Signal};
}

// The share of the bar for the lesson; the rest is for finishing the files.
constexpr double kLessonShare = 0.9;

// How far the running step has come, 0 to 1, by where the lesson stands:
// P's point in steps 2 and 3, the lines of contact peeled to in step 4
// (from the start up to the first of the two that never peel, then from
// the end down to the second). Each step takes an equal share of the bar.
double StepDone(const TLessonMoment& Moment)
{
    if (Moment.Finished)
        return 1;
    switch (Moment.Step) {
    case 2:
    case 3:
        return static_cast<double>(Moment.Point) / kPointCount;
    case 4: {
        constexpr int kPeeled = kLastContactFromStart + (kPointCount - kLastContactFromEnd);
        const int Done = Moment.Point <= kLastContactFromStart
                             ? Moment.Point
                             : kLastContactFromStart + kPointCount - Moment.Point;
        return static_cast<double>(Done) / kPeeled;
    }
    default:
        return 0;
    }
}

// Refuses what cannot be made at all, before anything is done.
void CheckLimits(const TExportOptions& Options)
{
    if (!Options.VideoPath.empty())
        if (const std::string Problem = VideoSizeProblem(Options.ZoomedSize()); !Problem.empty())
            throw TExportRefused("--size " + std::to_string(Options.Size.width()) + "x" +
                                 std::to_string(Options.Size.height()) +
                                 (Options.Zoom > 1 ? " --zoom " + std::to_string(Options.Zoom) : "") +
                                 " with --video: " + Problem);
}

// The picture is encoded in memory and written with every write checked:
// the image writer does not report a file's write errors, and its file
// names are text rather than bytes.
void WritePng(const TBitmap& Bitmap, TAtomicFile& File)
{
    const QImage Picture = ImageOver(Bitmap);
    if (Picture.isNull())
        throw TExportError(CannotWrite(File.Path(), "there was not memory enough for the picture"));
    QBuffer Encoded;
    Encoded.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Encoded, "png");
    if (!Writer.write(Picture))
        throw TExportError(CannotWrite(File.Path(), Writer.errorString().toStdString()));
    File.WriteAll(Encoded.data().constData(), static_cast<std::size_t>(Encoded.data().size()));
}

// The exported picture with the angle of --theta highlighted over it (and
// over its labels), as the picture stands after the last step run; the
// picture itself is not drawn into.
TBitmap Highlighted(const TBitmap& Picture, const TExportOptions& Options,
                    const std::array<TProjection, 2>& Views)
{
    TBitmap Shown = Picture;
    TThetaHighlight Highlight({Options.Size.width(), Options.Size.height()}, Views, Options.Zoom,
                              Options.AngleInRadians);
    if (Shown.IsNull() || Highlight.Layer().IsNull())
        throw TExportError("no memory for the highlighted picture");
    Highlight.Show(Options.Steps, TCurveChoice::Of(Options.Cosine), Options.Theta, Options.Compare);
    Highlight.Compose(Shown, Shown.Rect());
    return Shown;
}

void WritePdf(const TWorksheet& Worksheet, TAtomicFile& File)
{
    QBuffer Encoded;
    Encoded.open(QIODevice::WriteOnly);
    Worksheet.Write(Encoded, File.Path());
    File.WriteAll(Encoded.data().constData(), static_cast<std::size_t>(Encoded.data().size()));
}

// The outputs put in place so far, taken back in reverse order unless all
// of them are settled.
class TPlacedOutputs {
public:
    TPlacedOutputs() = default;
    TPlacedOutputs(const TPlacedOutputs&) = delete;
    TPlacedOutputs& operator=(const TPlacedOutputs&) = delete;
    ~TPlacedOutputs() { RollBack(); }

    template <typename TOutput> void Place(TOutput& Output)
    {
        Output.Place();
        FRollBacks.emplace_back([&Output] { return Output.RollBack(); });
        FSettles.emplace_back([&Output] { return Output.Settle(); });
    }
    // Takes every output back; returns what could not be, a line each.
    std::vector<std::string> RollBack()
    {
        std::vector<std::string> Problems;
        for (auto Output = FRollBacks.rbegin(); Output != FRollBacks.rend(); ++Output)
            if (std::string Problem = (*Output)(); !Problem.empty())
                Problems.push_back(std::move(Problem));
        FRollBacks.clear();
        FSettles.clear();
        return Problems;
    }
    // Every output is in place: the old ones go. Returns what could not be
    // removed, a line each.
    std::vector<std::string> Settle()
    {
        FRollBacks.clear();
        std::vector<std::string> Problems;
        for (const auto& Settle : FSettles)
            if (std::string Problem = Settle(); !Problem.empty())
                Problems.push_back(std::move(Problem));
        FSettles.clear();
        return Problems;
    }

private:
    std::vector<std::function<std::string()>> FRollBacks;
    std::vector<std::function<std::string()>> FSettles;
};

// One message of several lines: the failure, then what each could not undo.
std::string Lines(std::string First, const std::vector<std::string>& Then)
{
    for (const std::string& Line : Then)
        First += (First.empty() ? "" : "\n") + Line;
    return First;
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

TCheckedExport CheckExport(const TExportOptions& Options)
{
    CheckOutputsDistinct(Options);
    CheckLimits(Options);
    CheckMemory(Options);
    return TCheckedExport(Options);
}

TExportReport RunExport(const TCheckedExport& Checked, TProgress& Progress)
{
    const TExportOptions& Options = Checked.Options();
    // Every output gets its temporary place first, so that one that cannot
    // be written stops the run before the lesson starts.
    std::optional<TAtomicFile> Png, Gif, Video, Pdf, Wav;
    std::optional<TAtomicFolder> Frames;
    if (!Options.PngPath.empty())
        Png.emplace(Options.PngPath);
    if (!Options.GifPath.empty())
        Gif.emplace(Options.GifPath);
    if (!Options.VideoPath.empty())
        Video.emplace(Options.VideoPath);
    if (!Options.PdfPath.empty())
        Pdf.emplace(Options.PdfPath);
    if (!Options.WavPath.empty())
        Wav.emplace(Options.WavPath);
    if (!Options.FramesDir.empty())
        Frames.emplace(Options.FramesDir, &TFramesWriter::IsOwnFile);

    Progress.Show(0, "starting the lesson");
    TLessonRecorder Recorder(Options.Cosine, Options.Size, Options.RepaintMs);
    Recorder.SetSlowdown(Options.Slowdown);

    // The sound hears each moment before the pictures of its time are
    // written, so that the video's sound track is rendered behind them.
    std::optional<TSoundTrack> Sound;
    if (Options.Sound || Wav) {
        Sound.emplace(Options.Fps, Options.HoldSeconds);
        if (Wav)
            Sound->KeepAll();
        Recorder.AddSink(&*Sound);
    }

    // The pictures and animations take the lesson's pictures magnified and
    // labelled when asked for, and as they are otherwise.
    std::optional<TTeachingLayer> Layer;
    std::optional<TTeachingFrames> Teaching;
    if (Options.Labels) {
        Layer.emplace(TSize{Options.Size.width(), Options.Size.height()}, Recorder.Views(), Options.Zoom,
                      Options.Cosine, Options.AngleInRadians, Recorder.StepTexts());
        if (Layer->Layer().IsNull())
            throw TExportError("no memory for the labels");
    }
    if (Options.Labels || Options.Zoom > 1) {
        Teaching.emplace(Options.Size, Options.Zoom, Layer ? &*Layer : nullptr);
        Recorder.AddSink(&*Teaching);
    }
    const auto AddPictureSink = [&](TFrameSink* Sink) {
        if (Teaching)
            Teaching->AddSink(Sink);
        else
            Recorder.AddSink(Sink);
    };
    std::optional<TFramesWriter> FramesWriter;
    if (Frames) {
        FramesWriter.emplace(Frames->TempPath(), Frames->Path());
        AddPictureSink(&*FramesWriter);
    }
    std::optional<TFrameSampler> Sampler;
    std::optional<TGifWriter> GifWriter;
    std::optional<TVideoWriter> VideoWriter;
    if (Gif || Video) {
        Sampler.emplace(Options.ZoomedSize(), Options.Fps, Options.HoldSeconds);
        if (Gif) {
            GifWriter.emplace(Options.ZoomedSize(), Options.Fps, Gif->Path());
            Sampler->AddSink(&*GifWriter);
        }
        if (Video) {
            VideoWriter.emplace(Video->TempPath(), Video->Path(), Options.ZoomedSize(), Options.Fps,
                                Options.Sound ? &*Sound : nullptr);
            Sampler->AddSink(&*VideoWriter);
        }
        AddPictureSink(&*Sampler);
    }
    std::optional<TWorksheet> Worksheet;
    std::optional<TWorksheetPages> WorksheetPages;
    if (Pdf) {
        Worksheet.emplace(Options.Cosine, Options.AngleInRadians,
                          QString::fromStdString(Recorder.ChoiceText()));
        WorksheetPages.emplace(*Worksheet, Options.Size, Recorder.Views(), Options.Cosine,
                               Options.AngleInRadians, Recorder.StepTexts(), Options.Theta);
        Recorder.AddSink(&*WorksheetPages);
    }

    Recorder.OnFrame = [&](const TTimelineFrame& Frame) {
        StopIfAsked();
        if (Progress.Enabled()) {
            const TLessonMoment& Moment = Frame.Moment;
            Progress.Show(kLessonShare * (Moment.Step - 1 + StepDone(Moment)) / Options.Steps,
                          "step " + std::to_string(Moment.Step) + " of " + std::to_string(Options.Steps));
        }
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
    if (Worksheet)
        WritePdf(*Worksheet, *Pdf);
    if (FramesWriter)
        FramesWriter->Finish();
    if (Wav) {
        // As long as the video's track when there is one, else to the end
        // of the lesson's last rest.
        Sound->RenderUntil(VideoWriter && Options.Sound ? Sound->SamplesOfFrames(VideoWriter->FramesWritten())
                                                        : Sound->LessonSamples());
        const std::string Bytes = WavBytes(Sound->Kept(), Sound->Rate());
        Wav->WriteAll(Bytes.data(), Bytes.size());
    }
    StopIfAsked();
    if (Png) {
        // With an angle set, the labels give way to its highlight, as the
        // window's do.
        const bool Highlights = Options.Theta || Options.Compare.ShowsAt(Options.Steps);
        if (Highlights && Teaching)
            Teaching->ShowHandTheta(Recorder.Picture(), Options.Theta, Options.Compare);
        const TBitmap& Picture = Teaching ? Teaching->Picture() : Recorder.Picture();
        // The picture itself is encoded where it stands; only a highlighted
        // one is a copy.
        if (Highlights)
            WritePng(Highlighted(Picture, Options, Recorder.Views()), *Png);
        else
            WritePng(Picture, *Png);
    }
    StopIfAsked();

    // Nothing replaces its target until every output is complete on disk.
    // Then each goes into place with the old one kept aside, the frames
    // folder first, the streams last since they cannot be taken back; a
    // failure on the way puts every old one back.
    TAtomicFile* const Files[] = {Png ? &*Png : nullptr, Gif ? &*Gif : nullptr, Video ? &*Video : nullptr,
                                  Pdf ? &*Pdf : nullptr, Wav ? &*Wav : nullptr};
    for (TAtomicFile* File : Files)
        if (File)
            File->Verify();
    if (Frames)
        Frames->Verify();
    StopIfAsked();
    // A stop asked for while the outputs go into place takes every one of
    // them back, up to the streams; once a stream is written into, the rest
    // go in too, and the run ends as the signal would with every output new.
    TPlacedOutputs Placed;
    try {
        if (Frames)
            Placed.Place(*Frames);
        StopIfAsked();
        for (TAtomicFile* File : Files)
            if (File && !File->IsStream()) {
                Placed.Place(*File);
                StopIfAsked();
            }
        for (TAtomicFile* File : Files)
            if (File && File->IsStream()) {
                try {
                    Placed.Place(*File);
                } catch (const TExportError&) {
                    // A stop asked for while waiting for a FIFO's reader
                    // interrupts the wait: end as the signal would.
                    StopIfAsked();
                    throw;
                }
            }
    } catch (const TExportError& Error) {
        const std::vector<std::string> Problems = Placed.RollBack();
        if (Problems.empty())
            throw;
        throw TExportError(Lines(Error.what(), Problems));
    } catch (const TExportStopped& Stopped) {
        const std::vector<std::string> Problems = Placed.RollBack();
        if (Problems.empty())
            throw;
        throw TExportError(
            Lines(std::string("stopped by a signal (") + strsignal(Stopped.Signal) + ")", Problems));
    }
    if (const std::vector<std::string> Problems = Placed.Settle(); !Problems.empty())
        throw TExportError(Lines({}, Problems));
    StopIfAsked();
    Progress.Show(1, "done");
    Progress.Done();
    return Report;
}
