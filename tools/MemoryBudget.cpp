// The memory an export may take: what its pictures, encoders and files hold
// at once, against what the machine has free.
#include "MemoryBudget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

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

// The address space this process takes now, in bytes, or 0 when unknown.
std::size_t AddressSpaceInUse()
{
    std::FILE* Status = std::fopen("/proc/self/status", "r");
    if (!Status)
        return 0;
    constexpr std::size_t kBytesPerKiB = 1024;
    unsigned long long KiB = 0;
    char Line[256];
    while (std::fgets(Line, sizeof Line, Status))
        if (std::sscanf(Line, "VmSize: %llu kB", &KiB) == 1)
            break;
    std::fclose(Status);
    return static_cast<std::size_t>(KiB) * kBytesPerKiB;
}

// The address space this process may take (ulimit -v), or SIZE_MAX.
std::size_t AddressSpaceLimit()
{
    rlimit Limit{};
    if (::getrlimit(RLIMIT_AS, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY)
        return SIZE_MAX;
    return static_cast<std::size_t>(Limit.rlim_cur);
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
    // The address space a thread takes beyond what the program holds at
    // the start: its stack and the allocator's arena for it. A run makes
    // one (measured: 64 MiB more address space at every size), the frames'
    // writer another.
    constexpr std::size_t kThreadAddressSpace = (64u + 8u) << 20;
    // The pictures, animations and frames are made at the magnified size.
    const QSize Exported = Options.ZoomedSize();
    const std::size_t Pixels =
        static_cast<std::size_t>(Exported.width()) * static_cast<std::size_t>(Exported.height());
    const std::size_t Copy = PictureBytes(Exported);
    // The lesson's picture, and the copy of it the lesson keeps as each step
    // starts, for a replay.
    std::size_t Bytes = kProgramBytes + 2 * PictureBytes(Options.Size);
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
    // The WAV file's samples, kept as rendered and as encoded: about 20 s of
    // lesson and the rests, at the slowest pace, four bytes a sample each.
    if (!Options.WavPath.empty())
        Bytes += static_cast<std::size_t>(
            (20.0 * Options.Slowdown + Options.HoldSeconds * Options.Steps + 1) * 48000 * 2 * (4 + 2));
    // The highlight's layer and the highlighted copy of the picture, and
    // the encoded picture: line drawings, which PNG packs a hundred times
    // over (0.8 MiB at 16384x16384); a sixteenth of the pixels' bytes is
    // room to spare.
    constexpr std::size_t kEncodedShare = 16;
    if (!Options.PngPath.empty())
        Bytes += (Options.Theta ? 2 * Copy : 0) + Copy / kEncodedShare;
    const auto Needs = [&](std::size_t Amount) {
        return "a picture of " + std::to_string(Options.Size.width()) + "x" +
               std::to_string(Options.Size.height()) + " pixels needs " +
               std::to_string(static_cast<long long>(Amount / kBytesPerMiB)) + " MiB for this export";
    };
    const auto MiB = [&](std::size_t Amount) {
        return std::to_string(static_cast<long long>(Amount / kBytesPerMiB));
    };
    if (const std::size_t Free = AvailableMemory(); Bytes > Free)
        throw TExportError(Needs(Bytes) + ", and " + MiB(Free) + " MiB are free");
    // Under a limit of address space the program already takes its share,
    // and each thread takes room beyond its memory.
    if (const std::size_t Limit = AddressSpaceLimit(); Limit != SIZE_MAX) {
        const std::size_t InUse = AddressSpaceInUse();
        const std::size_t Threads = Options.FramesDir.empty() ? 1 : 2;
        const std::size_t More =
            Bytes - kProgramBytes + Threads * kThreadAddressSpace +
            (Options.VideoPath.empty() ? 0 : VideoEncoderAddressSpace(Options.VideoPath));
        if (InUse + More > Limit)
            throw TExportError(Needs(More) +
                               ", which cannot be allocated: the address space limit (ulimit -v) leaves " +
                               MiB(Limit > InUse ? Limit - InUse : 0) + " MiB");
    }
    void* Trial = std::malloc(Bytes);
    if (!Trial)
        throw TExportError(Needs(Bytes) + ", which cannot be allocated");
    std::free(Trial);
}
