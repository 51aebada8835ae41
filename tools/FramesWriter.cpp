#include "FramesWriter.h"

#include <cstdio>
#include <regex>

#include <QBuffer>
#include <QImageWriter>

#include "AtomicFile.h"
#include "BitmapImage.h"
#include "ExportError.h"

namespace {

// A palette PNG holds at most this many colours; a frame with more is
// stored in full colour.
constexpr int kMaxPaletteColours = 256;
// Favours speed over size: the level changes how large the files are,
// never their pixels.
constexpr int kFastPngQuality = 80;
// Frames waiting for the writing thread; more would only hold memory.
constexpr std::size_t kMaxQueuedFrames = 8;

} // namespace

TFramesWriter::TFramesWriter(std::string Folder, std::string Name)
    : FFolder(std::move(Folder)), FName(std::move(Name)), FTimeline("frame,seconds,step\n")
{
    FWorker = std::thread([this] { Work(); });
}

TFramesWriter::~TFramesWriter()
{
    {
        const std::lock_guard Lock(FMutex);
        FClosing = true;
        FJobs.clear();
    }
    FJobReady.notify_all();
    FWorker.join();
}

std::string TFramesWriter::FrameFileName(int Number)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "frame-%05d.png", Number);
    return Text;
}

bool TFramesWriter::IsOwnFile(const std::string& Name)
{
    static const std::regex Frame("frame-[0-9]{5,}\\.png");
    return Name == kTimelineName || std::regex_match(Name, Frame);
}

void TFramesWriter::AddColours(const TBitmap& Picture, const TRect& Area)
{
    const TRect R = Area.Intersected(Picture.Rect());
    TPixel Last = 0;
    bool HaveLast = false;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        const TPixel* Row = Picture.ScanLine(Y);
        for (int X = R.Left; X < R.Right; ++X) {
            if (HaveLast && Row[X] == Last)
                continue;
            Last = Row[X];
            HaveLast = true;
            if (FColours.insert(Last).second)
                FColourTable.append(Last);
        }
    }
}

void TFramesWriter::FrameShown(const TBitmap& Picture, const TTimelineFrame& Frame,
                               const std::vector<TRect>& Changed)
{
    CheckFailure();
    if (Frame.Number == 1)
        AddColours(Picture, Picture.Rect());
    else
        for (const TRect& Area : Changed)
            AddColours(Picture, Area);
    // Every colour is in the table, so the nearest entry is the exact one.
    const QImage Shown = ImageOver(Picture);
    TJob Job{FColourTable.size() <= kMaxPaletteColours
                 ? Shown.convertToFormat(QImage::Format_Indexed8, FColourTable, Qt::ThresholdDither)
                 : Shown.copy(),
             FrameFileName(Frame.Number)};
    if (Job.Picture.isNull())
        throw TExportError(CannotWrite(FName, "no memory for a copy of the picture"));

    char Line[96];
    // Seconds with all six decimals of the microseconds, written as integers
    // so that no rounding creeps in.
    std::snprintf(Line, sizeof Line, "%d,%lld.%06lld,%d\n", Frame.Number, Frame.Micros / 1000000,
                  Frame.Micros % 1000000, Frame.Moment.Step);
    FTimeline += Line;

    std::unique_lock Lock(FMutex);
    FJobTaken.wait(Lock, [this] { return FJobs.size() < kMaxQueuedFrames || !FFailure.empty(); });
    FJobs.push_back(std::move(Job));
    Lock.unlock();
    FJobReady.notify_one();
}

void TFramesWriter::Work()
{
    for (;;) {
        std::unique_lock Lock(FMutex);
        FJobReady.wait(Lock, [this] { return FClosing || !FJobs.empty(); });
        if (FJobs.empty())
            return;
        TJob Job = std::move(FJobs.front());
        FJobs.pop_front();
        FBusy = true;
        Lock.unlock();

        // Encoded in memory and written with every write checked: the image
        // writer does not report a file's write errors, and its file names
        // are text rather than bytes.
        std::string Failure;
        QBuffer Encoded;
        Encoded.open(QIODevice::WriteOnly);
        QImageWriter Writer(&Encoded, "png");
        Writer.setQuality(kFastPngQuality);
        if (!Writer.write(Job.Picture)) {
            Failure = CannotWrite(FName, Job.FileName + ": " + Writer.errorString().toStdString());
        } else {
            try {
                WriteNewFile(FFolder + "/" + Job.FileName, Encoded.data().constData(),
                             static_cast<std::size_t>(Encoded.data().size()), FName + "/" + Job.FileName);
            } catch (const TExportError& Error) {
                Failure = Error.what();
            }
        }

        Lock.lock();
        FBusy = false;
        if (!Failure.empty() && FFailure.empty())
            FFailure = Failure;
        if (!FFailure.empty())
            FJobs.clear();
        Lock.unlock();
        FJobTaken.notify_all();
    }
}

void TFramesWriter::CheckFailure()
{
    const std::lock_guard Lock(FMutex);
    if (!FFailure.empty())
        throw TExportError(FFailure);
}

void TFramesWriter::Finish()
{
    {
        std::unique_lock Lock(FMutex);
        FJobTaken.wait(Lock, [this] { return (FJobs.empty() && !FBusy) || !FFailure.empty(); });
    }
    CheckFailure();

    WriteNewFile(FFolder + "/" + kTimelineName, FTimeline.data(), FTimeline.size(),
                 FName + "/" + kTimelineName);
}
