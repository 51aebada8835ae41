// Times whole runs of torumika-export, start to exit, as a user waits for
// them, and checks them against the exporter's speed and size targets; also
// how soon it refuses what it cannot make or has no memory for.
//
//   export_bench [RUNS]   (default 5 runs of each case)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

constexpr int kDefaultRuns = 5;
constexpr int kTimeoutMs = 120000;
// The whole sine lesson plays in about 19 s in the window; the GIF must come
// at least five times faster than that, and within 3.5 s.
constexpr double kGifTargetSeconds = 3.5;
constexpr double kPngTargetSeconds = 0.5;
constexpr double kGifTargetMiB = 3.0;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
// The labelled GIF magnified twice, for a projector, may take at most this
// many times as long as the plain one.
constexpr double kTeachingGifMaxRatio = 3.0;

// A request the exporter must refuse before the lesson runs.
constexpr double kRefusalTargetSeconds = 0.5;
// The largest video the encoders do take needs about 12 GiB; the address
// space of the refused run is held below that.
constexpr rlim_t kRefusalAddressSpace = 4ull << 30;

struct TCase {
    const char* Name;
    QStringList Args;
    const char* Output;
    double TargetSeconds;
    // The exit status the run must end with.
    int ExitCode = 0;
    rlim_t AddressSpace = RLIM_INFINITY;
};

// Wall-clock seconds of one run, or a negative number when it did not end
// as expected.
double TimeRun(const TCase& Case, const QString& Folder)
{
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    Process.setProcessChannelMode(Case.ExitCode == 0 ? QProcess::ForwardedErrorChannel
                                                     : QProcess::SeparateChannels);
    const rlim_t AddressSpace = Case.AddressSpace;
    Process.setChildProcessModifier([AddressSpace] {
        const rlimit Limit{AddressSpace, AddressSpace};
        ::setrlimit(RLIMIT_AS, &Limit);
    });
    const auto Start = std::chrono::steady_clock::now();
    Process.start(QStringLiteral(TORUMIKA_EXPORT_PROGRAM), Case.Args);
    if (!Process.waitForFinished(kTimeoutMs) || Process.exitStatus() != QProcess::NormalExit ||
        Process.exitCode() != Case.ExitCode)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication Application(argc, argv);
    const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;

    const TCase Cases[] = {
        {"sine lesson, steps 1-4, GIF at 50 fps",
         {"--quiet", "--gif", "lesson.gif"},
         "lesson.gif",
         kGifTargetSeconds},
        {"picture after step 4, PNG", {"--quiet", "--png", "after.png"}, "after.png", kPngTargetSeconds},
        {"sine lesson, H.264 MP4 at 50 fps", {"--quiet", "--video", "lesson.mp4"}, "lesson.mp4", 0},
        {"sine lesson, VP9 WebM at 50 fps", {"--quiet", "--video", "lesson.webm"}, "lesson.webm", 0},
        {"worksheet, 6 pages, PDF", {"--quiet", "--pdf", "worksheet.pdf"}, "worksheet.pdf", 0},
        {"sine lesson, GIF, labels, zoom 2",
         {"--quiet", "--labels", "--zoom", "2", "--gif", "teaching.gif"},
         "teaching.gif",
         0},
        {"refused: 16384x16384 video (exit 2)",
         {"--quiet", "--size", "16384x16384", "--video", "refused.mp4"},
         "refused.mp4",
         kRefusalTargetSeconds,
         2},
        {"refused: video beyond 4 GiB (exit 1)",
         {"--quiet", "--size", "16384x8192", "--video", "refused.webm"},
         "refused.webm",
         kRefusalTargetSeconds,
         1,
         kRefusalAddressSpace},
    };
    // The median of the plain GIF, against which the labelled one is held.
    double PlainGifMedian = 0;
    bool AllMet = true;
    std::printf("%-40s %8s %8s %10s  %s\n", "case", "best s", "median s", "size KiB", "target");
    for (const TCase& Case : Cases) {
        std::vector<double> Times;
        for (int I = 0; I < Runs; ++I) {
            const double Seconds = TimeRun(Case, Folder.path());
            if (Seconds < 0) {
                std::printf("%-40s failed\n", Case.Name);
                return 1;
            }
            Times.push_back(Seconds);
        }
        std::sort(Times.begin(), Times.end());
        const double Median = Times[Times.size() / 2];
        const qint64 Bytes = QFileInfo(Folder.filePath(Case.Output)).size();
        std::string Target = "-";
        if (Case.TargetSeconds > 0) {
            const bool Met = Median < Case.TargetSeconds;
            AllMet = AllMet && Met;
            Target = std::string(Met ? "met" : "MISSED") + " (< " +
                     std::to_string(Case.TargetSeconds).substr(0, 3) + " s)";
        }
        if (&Case == &Cases[0])
            PlainGifMedian = Median;
        if (QString(Case.Output) == "teaching.gif") {
            const double Ratio = Median / PlainGifMedian;
            const bool Met = Ratio <= kTeachingGifMaxRatio;
            AllMet = AllMet && Met;
            char Text[64];
            std::snprintf(Text, sizeof Text, "%s (%.2f x plain GIF, <= %.0f x)", Met ? "met" : "MISSED",
                          Ratio, kTeachingGifMaxRatio);
            Target = Text;
        }
        std::printf("%-40s %8.3f %8.3f %10.1f  %s\n", Case.Name, Times.front(), Median, Bytes / 1024.0,
                    Target.c_str());
        if (&Case == &Cases[0]) {
            const bool Met = Bytes / kBytesPerMiB < kGifTargetMiB;
            AllMet = AllMet && Met;
            std::printf("%-40s %8s %8s %10.1f  %s\n", "  GIF size", "", "", Bytes / 1024.0,
                        Met ? "met (< 3 MiB)" : "MISSED (< 3 MiB)");
        }
    }
    return AllMet ? 0 : 1;
}
