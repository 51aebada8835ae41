// The memory an export may take: what its pictures, encoders and files hold
// at once, against what the machine has free.
#include "MemoryBudget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ExportError.h"
#include "LessonRecorder.h"
#include "VideoWriter.h"
#include "Worksheet.h"

namespace {

// What the machine can still give this run, in bytes: the memory the
// kernel counts as available, and the free swap.
std::size_t AvailableMemory()
{
    std::FILE* Info = std::fopen("/proc/meminfo", "r");
    if (!Info)
        return SIZE_MAX;
    constexpr std::size_t kBytesPerKiB = 1024;
    std::size_t Available = 0;
    bool Known = false;
    char Line[256];
    while (std::fgets(Line, sizeof Line, Info)) {
        unsigned long long KiB = 0;
        if (std::sscanf(Line, "MemAvailable: %llu kB", &KiB) == 1 ||
            std::sscanf(Line, "SwapFree: %llu kB", &KiB) == 1) {
            Available += static_cast<std::size_t>(KiB) * kBytesPerKiB;
            Known = true;
        }
    }
    std::fclose(Info);
    return Known ? Available : SIZE_MAX;
}

} // namespace

void CheckMemory(const TExportOptions& Options)
{
    constexpr double kBytesPerMiB = 1024.0 * 1024.0;
    // The program, the toolkit and the fonts.
    constexpr std::size_t kProgramBytes = 64u << 20;
    // Frames waiting for the writing thread, as palette pictures, and the
    // one being written.
    constexpr std::size_t kFramesHeld = 10;
    // The pictures, animations and frames are made at the magnified size.
    const QSize Exported = Options.ZoomedSize();
    const std::size_t Pixels =
        static_cast<std::size_t>(Exported.width()) * static_cast<std::size_t>(Exported.height());
    const std::size_t Copy = PictureBytes(Exported);
    // The lesson's picture.
    std::size_t Bytes = kProgramBytes + PictureBytes(Options.Size);
    // The magnified, labelled picture, and the layer of labels.
    if (Options.Zoom > 1 || Options.Labels)
        Bytes += Copy;
    if (Options.Labels)
        Bytes += Copy;
    // The sampled picture, the GIF's and the video's own copies, the GIF's
    // palette indices and the video's padded frame in colour planes.
    if (!Options.GifPath.empty() || !Options.VideoPath.empty())
        Bytes += Copy;
    if (!Options.GifPath.empty())
        Bytes += Copy + Pixels;
    if (!Options.VideoPath.empty())
        Bytes += Copy + VideoEncoderBytes(Exported, Options.VideoPath);
    // The worksheet's picture after each step, magnified to print sharp, its
    // layer of labels, and the PDF being put together.
    if (!Options.PdfPath.empty())
        Bytes += PictureBytes(Options.Size * TWorksheet::PictureZoom(Options.Size)) *
                 static_cast<std::size_t>(Options.Steps + 2);
    if (!Options.FramesDir.empty())
        Bytes += Copy + Pixels * kFramesHeld;
    // The encoded picture.
    if (!Options.PngPath.empty())
        Bytes += Copy;
    const auto Needs = [&] {
        return "a picture of " + std::to_string(Options.Size.width()) + "x" +
               std::to_string(Options.Size.height()) + " pixels needs " +
               std::to_string(static_cast<long long>(Bytes / kBytesPerMiB)) + " MiB for this export";
    };
    if (const std::size_t Free = AvailableMemory(); Bytes > Free)
        throw TExportError(Needs() + ", and " + std::to_string(static_cast<long long>(Free / kBytesPerMiB)) +
                           " MiB are free");
    void* Trial = std::malloc(Bytes);
    if (!Trial)
        throw TExportError(Needs() + ", which cannot be allocated");
    std::free(Trial);
}
