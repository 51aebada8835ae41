// What happens to the files an export names: each is written whole or not at
// all, under the very name given as bytes, into the file that name leads to,
// and what cannot be made is refused before any work.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ExportSupport.h"
#include "ShownText.h"
#include "TestFolder.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
const std::string kOld = "the old file";
// A short lesson on a small picture: every output, quickly.
const std::vector<std::string> kQuick{"--steps", "1", "--size", "120x90"};

std::vector<std::string> Joined(std::vector<std::string> Head, const std::vector<std::string>& Tail)
{
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

std::string In(const QTemporaryDir& Folder, const std::string& Name)
{
    return Folder.path().toStdString() + "/" + Name;
}

// Entries of Folder as bytes, sorted, hidden ones too.
std::vector<std::string> EntriesOf(const std::string& Folder)
{
    std::vector<std::string> Names;
    for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

mode_t TypeOf(const std::string& Path)
{
    struct stat Info {};
    return ::lstat(Path.c_str(), &Info) == 0 ? (Info.st_mode & S_IFMT) : 0;
}

bool IsRoot() { return ::geteuid() == 0; }

// Tells an output's content by its first bytes.
bool LooksLike(const std::string& Bytes, const std::string& Option)
{
    if (Option == "--png")
        return Bytes.starts_with("\x89PNG\r\n\x1a\n");
    if (Option == "--gif")
        return Bytes.starts_with("GIF89a");
    if (Option == "--video")
        return Bytes.size() > 8 && Bytes.substr(4, 4) == "ftyp";
    if (Option == "--pdf")
        return Bytes.starts_with("%PDF-");
    if (Option == "--wav")
        return Bytes.starts_with("RIFF") && Bytes.substr(8, 4) == "WAVE";
    return false;
}

// Every line of standard error: the message must be one.
int LinesOf(const QString& Text) { return static_cast<int>(Text.split('\n', Qt::SkipEmptyParts).size()); }

// --- Failed writes ------------------------------------------------------

struct TFailedWriteCase {
    const char* Name;
    std::vector<std::string> Args;
    // Files that exist before the run and must keep their content.
    std::vector<std::string> Targets;
    const char* Problem;
};

class FailedWriteTest : public ::testing::TestWithParam<TFailedWriteCase> {};

// Writes beyond a file size limit fail as on a full disk.
TEST_P(FailedWriteTest, IsReportedAndEveryOldFileStays)
{
    constexpr std::size_t kLimitBytes = 2048;
    const TFailedWriteCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    for (const std::string& Target : Case.Targets) {
        if (const std::size_t Slash = Target.find('/'); Slash != std::string::npos)
            std::filesystem::create_directory(In(Folder, Target.substr(0, Slash)));
        WriteBytes(In(Folder, Target), kOld);
    }
    const std::vector<std::string> Before = EntriesOf(Folder.path().toStdString());

    TRawRun Setup{Case.Args, Folder.path().toStdString()};
    Setup.FileSizeLimit = kLimitBytes;
    const TProgramRun Run = RunRaw(Setup);
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_TRUE(Run.Err.contains(QString::fromUtf8(Case.Problem))) << Run.Err.toStdString();
    EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
    for (const std::string& Target : Case.Targets)
        EXPECT_TRUE(ReadBytes(In(Folder, Target)) == kOld) << Target;
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), Before);
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TFailedWriteCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWriteTest,
    ::testing::Values(
        TFailedWriteCase{"Png", {"--png", "a.png"}, {"a.png"}, "cannot write a.png: File too large"},
        TFailedWriteCase{"Pdf", {"--steps", "1", "--pdf", "a.pdf"}, {"a.pdf"}, "cannot write a.pdf: "},
        TFailedWriteCase{"Gif", {"--steps", "2", "--gif", "a.gif"}, {"a.gif"}, "cannot write a.gif: "},
        TFailedWriteCase{"Video", {"--steps", "1", "--video", "a.mp4"}, {"a.mp4"}, "cannot write a.mp4: "},
        TFailedWriteCase{"Frames", {"--steps", "2", "--frames", "f"}, {"f/timeline.csv"}, "cannot write f"},
        TFailedWriteCase{"Wav", {"--steps", "2", "--wav", "a.wav"}, {"a.wav"}, "cannot write a.wav: "},
        TFailedWriteCase{"VideoWithSound",
                         {"--steps", "2", "--video", "a.mp4", "--sound"},
                         {"a.mp4"},
                         "cannot write a.mp4: "},
        // None of several outputs replaces its file when one fails.
        TFailedWriteCase{"Several",
                         {"--steps", "2", "--png", "a.png", "--pdf", "a.pdf"},
                         {"a.png", "a.pdf"},
                         "File too large"}),
    [](const ::testing::TestParamInfo<TFailedWriteCase>& Info) { return Info.param.Name; });

// A real file system with a few kilobytes left: mounted for the test, so
// only where this may mount (as root).
class NearlyFullDiskTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NearlyFullDiskTest, LeavesTheOldFileAndFails)
{
    constexpr std::size_t kLeftBytes = 4 * 1024;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Disk = Folder.path().toStdString();
    if (::mount("tmpfs", Disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    struct TUnmount {
        std::string Disk;
        ~TUnmount() { ::umount2(Disk.c_str(), MNT_DETACH); }
    } Unmount{Disk};

    const std::string Option = GetParam();
    const std::string Target = "old" + Option.substr(1);
    WriteBytes(Disk + "/" + Target, kOld);
    struct statvfs Space {};
    ASSERT_EQ(::statvfs(Disk.c_str(), &Space), 0);
    const std::size_t Free = Space.f_bavail * Space.f_frsize;
    ASSERT_GT(Free, kLeftBytes);
    WriteBytes(Disk + "/filler", std::string(Free - kLeftBytes, 'x'));

    const TProgramRun Run = RunRaw({{Option, Target}, Disk});
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_TRUE(Run.Err.contains(QString::fromStdString("cannot write " + Target + ": No space left")))
        << Run.Err.toStdString();
    EXPECT_TRUE(ReadBytes(Disk + "/" + Target) == kOld);
    EXPECT_EQ(EntriesOf(Disk), (std::vector<std::string>{"filler", Target}));
}

INSTANTIATE_TEST_SUITE_P(Outputs, NearlyFullDiskTest, ::testing::Values("--png", "--pdf"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param + 2);
                         });

// A file system with only a few inodes left, fewer or more than the frames
// need, for a folder that is new and one that replaces an earlier export's:
// the run fails naming the folder, or succeeds, and leaves no part.
TEST(NearlyFullDisk, FramesOutOfInodesLeaveNoPart)
{
    constexpr int kFewestInodes = 2;
    constexpr int kMostInodes = 8;
    for (const bool Replacing : {false, true}) {
        for (int Inodes = kFewestInodes; Inodes <= kMostInodes; ++Inodes) {
            SCOPED_TRACE((Replacing ? "replacing, " : "new, ") + std::to_string(Inodes) + " inodes");
            QTemporaryDir Folder;
            ASSERT_TRUE(Folder.isValid());
            const std::string Disk = Folder.path().toStdString();
            const std::string Options = "size=4m,nr_inodes=" + std::to_string(Inodes);
            if (::mount("tmpfs", Disk.c_str(), "tmpfs", 0, Options.c_str()) != 0)
                GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
            struct TUnmount {
                std::string Disk;
                ~TUnmount() { ::umount2(Disk.c_str(), MNT_DETACH); }
            } Unmount{Disk};
            if (Replacing) {
                std::filesystem::create_directory(Disk + "/f");
                WriteBytes(Disk + "/f/timeline.csv", kOld);
            }
            const TProgramRun Run = RunRaw({Joined({"--frames", "f"}, kQuick), Disk});
            EXPECT_FALSE(Run.Crashed);
            if (Run.ExitCode != 0) {
                EXPECT_EQ(Run.ExitCode, kExitFailed);
                EXPECT_TRUE(Run.Err.startsWith("torumika-export: cannot write f")) << Run.Err.toStdString();
                EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
            }
            EXPECT_EQ(EntriesOf(Disk), Replacing || Run.ExitCode == 0 ? std::vector<std::string>{"f"}
                                                                      : std::vector<std::string>{});
        }
    }
}

// --- A failed run leaves every target as it was --------------------------

// The variables that load the rename faults into the program under test
// (RenameFaults.cpp), with Faults among them. The sanitizers' runtime must
// let a library come before it.
std::vector<std::pair<std::string, std::string>>
WithRenameFaults(std::vector<std::pair<std::string, std::string>> Faults)
{
    const char* Sanitizers = std::getenv("ASAN_OPTIONS");
    Faults.emplace_back("LD_PRELOAD", TORUMIKA_RENAME_FAULTS);
    Faults.emplace_back("ASAN_OPTIONS", std::string(Sanitizers ? Sanitizers : "") +
                                            (Sanitizers && *Sanitizers ? ":" : "") +
                                            "verify_asan_link_order=0");
    return Faults;
}

// A tmpfs mounted for a test, unmounted with it.
struct TMounted {
    std::string Where;
    bool Done = false;
    explicit TMounted(std::string At) : Where(std::move(At))
    {
        Done = ::mount("tmpfs", Where.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~TMounted()
    {
        if (Done)
            ::umount2(Where.c_str(), MNT_DETACH);
    }
};

const std::string kLongName(300, 'x');

struct TUntouchedCase {
    const char* Name;
    std::vector<std::string> Args;
    // Files that exist before the run and must keep their content.
    std::vector<std::string> Targets;
    std::vector<std::pair<std::string, std::string>> Faults;
    // The frames folder "f" is a mount point.
    bool MountFrames;
    // Found before the lesson starts: the run ends long before a lesson.
    bool UpFront;
    const char* Problem;
};

class UntouchedTargetsTest : public ::testing::TestWithParam<TUntouchedCase> {};

TEST_P(UntouchedTargetsTest, AfterAFailedRun)
{
    // A whole lesson takes the exporter well over this.
    constexpr qint64 kBeforeTheLessonMs = 5000;
    const TUntouchedCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    std::optional<TMounted> Mount;
    if (Case.MountFrames) {
        std::filesystem::create_directory(In(Folder, "f"));
        Mount.emplace(In(Folder, "f"));
        if (!Mount->Done)
            GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    }
    for (const std::string& Target : Case.Targets) {
        if (const std::size_t Slash = Target.find('/'); Slash != std::string::npos)
            std::filesystem::create_directories(In(Folder, Target.substr(0, Slash)));
        WriteBytes(In(Folder, Target), kOld);
    }
    const std::vector<std::string> Before = EntriesOf(Folder.path().toStdString());

    TRawRun Setup{Case.Args, Folder.path().toStdString()};
    if (!Case.Faults.empty())
        Setup.Environment = WithRenameFaults(Case.Faults);
    QElapsedTimer Took;
    Took.start();
    const TProgramRun Run = RunRaw(Setup);
    const qint64 TookMs = Took.elapsed();
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_TRUE(Run.Err.contains(QString::fromUtf8(Case.Problem))) << Run.Err.toStdString();
    EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
    if (Case.UpFront) {
        EXPECT_LT(TookMs, kBeforeTheLessonMs) << "the problem was found only after the lesson";
    }
    for (const std::string& Target : Case.Targets)
        EXPECT_TRUE(ReadBytes(In(Folder, Target)) == kOld) << Target;
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), Before);
    if (std::filesystem::is_directory(In(Folder, "f"))) {
        EXPECT_EQ(EntriesOf(In(Folder, "f")),
                  Case.MountFrames ? std::vector<std::string>{} : std::vector<std::string>{"timeline.csv"});
    }
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TUntouchedCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, UntouchedTargetsTest,
    ::testing::Values(
        TUntouchedCase{"FramesNameTooLong",
                       {"--png", "old.png", "--gif", "old.gif", "--frames", kLongName},
                       {"old.png", "old.gif"},
                       {},
                       false,
                       true,
                       ": File name too long"},
        TUntouchedCase{"FramesOnAMountPoint",
                       {"--png", "old.png", "--gif", "old.gif", "--frames", "f"},
                       {"old.png", "old.gif"},
                       {},
                       true,
                       true,
                       "cannot write f: it is a mount point"},
        // A rename that fails once the frames folder is in place takes it
        // back out, new or replacing.
        TUntouchedCase{"LastRenameFailsAfterFramesReplaced",
                       Joined({"--png", "old.png", "--gif", "old.gif", "--frames", "f"}, kQuick),
                       {"old.png", "old.gif", "f/timeline.csv"},
                       {{"TORUMIKA_FAULT_RENAME_ONTO", "old.gif"}},
                       false,
                       false,
                       "cannot write old.gif: Input/output error"},
        TUntouchedCase{"LastRenameFailsAfterNewFrames",
                       Joined({"--png", "old.png", "--pdf", "old.pdf", "--frames", "new"}, kQuick),
                       {"old.png", "old.pdf"},
                       {{"TORUMIKA_FAULT_RENAME_ONTO", "old.pdf"}},
                       false,
                       false,
                       "cannot write old.pdf: Input/output error"},
        // Where two names cannot be swapped in one step (exFAT), the old
        // frames folder and files are moved aside and come back.
        TUntouchedCase{"LastRenameFailsWithoutExchange",
                       Joined({"--png", "old.png", "--pdf", "old.pdf", "--frames", "f"}, kQuick),
                       {"old.png", "old.pdf", "f/timeline.csv"},
                       {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"}, {"TORUMIKA_FAULT_RENAME_ONTO", "old.pdf"}},
                       false,
                       false,
                       "cannot write old.pdf: Input/output error"}),
    [](const ::testing::TestParamInfo<TUntouchedCase>& Info) { return Info.param.Name; });

// Where two folders cannot be swapped in one step (exFAT, FAT), an earlier
// export's frames folder is still replaced, with its permissions.
TEST(FramesFolder, IsReplacedWhereFoldersCannotBeSwapped)
{
    constexpr mode_t kFolderMode = 0750;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Frames = In(Folder, "f");
    std::filesystem::create_directory(Frames);
    ASSERT_EQ(::chmod(Frames.c_str(), kFolderMode), 0);
    WriteBytes(Frames + "/timeline.csv", kOld);
    WriteBytes(Frames + "/frame-99999.png", kOld);
    WriteBytes(In(Folder, "old.png"), kOld);

    TRawRun Setup{Joined({"--png", "old.png", "--frames", "f"}, kQuick), Folder.path().toStdString()};
    Setup.Environment = WithRenameFaults({{"TORUMIKA_FAULT_NO_EXCHANGE", "1"}});
    const TProgramRun Run = RunRaw(Setup);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_TRUE(LooksLike(ReadBytes(In(Folder, "old.png")), "--png"));
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), (std::vector<std::string>{"f", "old.png"}));
    const std::vector<std::string> Written = EntriesOf(Frames);
    EXPECT_TRUE(std::find(Written.begin(), Written.end(), "frame-99999.png") == Written.end());
    EXPECT_TRUE(std::find(Written.begin(), Written.end(), "frame-00001.png") != Written.end());
    EXPECT_TRUE(ReadBytes(Frames + "/timeline.csv").starts_with("frame,seconds,step\n"));
    struct stat Info {};
    ASSERT_EQ(::stat(Frames.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, kFolderMode);
}

// --- Killed, stopped or failing while the outputs go into place -----------

// A target, and the option that writes it.
struct TTarget {
    std::string Name;
    std::string Option;
};

// Targets that hold old files, each its own, and the run that replaces
// them all.
struct TTargetSet {
    const char* Name;
    std::vector<TTarget> Targets;
    // The run that replaces them, and the one after it, which names them as
    // NextArgs does where it is given.
    std::vector<std::string> Args;
    std::vector<std::string> NextArgs = {};
    // Added to the file system's faults, for both runs.
    std::vector<std::pair<std::string, std::string>> Faults = {};
};

std::vector<std::string> ArgsFor(const std::vector<TTarget>& Targets)
{
    std::vector<std::string> Args;
    for (const TTarget& Target : Targets)
        Args.insert(Args.end(), {Target.Option, Target.Name});
    return Joined(Args, kQuick);
}

// The frames folder goes into place first, then the files in the order of
// the options.
const std::vector<TTarget> kThree{{"old.png", "--png"}, {"old.pdf", "--pdf"}, {"f", "--frames"}};
const TTargetSet kThreeTargets{"Three", kThree, ArgsFor(kThree)};
// Names of more than 232 bytes that differ only after that.
const std::vector<TTarget> kLong{{std::string(236, 'L') + "_a.png", "--png"},
                                 {std::string(236, 'L') + "_b.gif", "--gif"},
                                 {std::string(236, 'L') + "_c.pdf", "--pdf"}};
// Where names that differ in case are one, a run that names them in
// another case than the run before.
const std::vector<TTarget> kCapitals{{"OLD.PNG", "--png"}, {"OLD.PDF", "--pdf"}};

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TTargetSet& Set, std::ostream* Out) { *Out << Set.Name; }

// What a target holds at first: its own old bytes, told from every other's.
std::string OldBytes(const std::string& Name) { return kOld + " " + Name; }

void MakeOldTargets(const std::string& Folder, const TTargetSet& Set = kThreeTargets)
{
    for (const TTarget& Target : Set.Targets) {
        if (Target.Option == "--frames") {
            std::filesystem::create_directory(Folder + "/" + Target.Name);
            WriteBytes(Folder + "/" + Target.Name + "/timeline.csv", kOld);
        } else {
            WriteBytes(Folder + "/" + Target.Name, OldBytes(Target.Name));
        }
    }
}

// The targets' names, sorted, as EntriesOf lists them.
std::vector<std::string> NamesOf(const TTargetSet& Set)
{
    std::vector<std::string> Names;
    for (const TTarget& Target : Set.Targets)
        Names.push_back(Target.Name);
    std::sort(Names.begin(), Names.end());
    return Names;
}

enum class TState { Old, New, Missing, Broken };

std::ostream& operator<<(std::ostream& Out, TState State)
{
    static const char* const kNames[] = {"old", "new", "missing", "broken"};
    return Out << kNames[static_cast<int>(State)];
}

// What each target holds, in the set's order: another target's old bytes
// are broken.
std::vector<TState> TargetStates(const std::string& Folder, const TTargetSet& Set = kThreeTargets)
{
    std::vector<TState> States;
    for (const TTarget& Target : Set.Targets) {
        const std::string Path = Folder + "/" + Target.Name;
        if (Target.Option == "--frames") {
            TState Frames = TState::Missing;
            if (TypeOf(Path) == S_IFDIR) {
                const std::string Timeline = ReadBytes(Path + "/timeline.csv");
                const std::size_t Files = EntriesOf(Path).size();
                Frames = Timeline == kOld && Files == 1                              ? TState::Old
                         : Timeline.starts_with("frame,seconds,step\n") && Files > 1 ? TState::New
                                                                                     : TState::Broken;
            }
            States.push_back(Frames);
            continue;
        }
        if (TypeOf(Path) == 0) {
            States.push_back(TState::Missing);
            continue;
        }
        const std::string Bytes = ReadBytes(Path);
        States.push_back(Bytes == OldBytes(Target.Name)    ? TState::Old
                         : LooksLike(Bytes, Target.Option) ? TState::New
                                                           : TState::Broken);
    }
    return States;
}

// A run on the same targets that gets as far as its own writing and fails
// there, before it replaces anything: what it leaves is what the run before
// it left, finished.
TProgramRun FailingNextRun(const std::string& Folder, const TTargetSet& Set = kThreeTargets,
                           const std::vector<std::pair<std::string, std::string>>& Faults = {})
{
    constexpr std::size_t kLimitBytes = 2048;
    TRawRun Setup{Set.NextArgs.empty() ? Set.Args : Set.NextArgs, Folder};
    Setup.FileSizeLimit = kLimitBytes;
    if (!Faults.empty())
        Setup.Environment = WithRenameFaults(Faults);
    return RunRaw(Setup);
}

struct TFileSystemCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Faults;
    // Where two folders cannot be swapped in one step, the old frames folder
    // leaves its name for a moment.
    bool FolderMayBeMissing;
};

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TFileSystemCase& Case, std::ostream* Out) { *Out << Case.Name; }

const auto kFileSystems = ::testing::Values(
    TFileSystemCase{"Ext4", {}, false},
    TFileSystemCase{"NoExchange", {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"}}, true},
    TFileSystemCase{"ExFat", {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"}, {"TORUMIKA_FAULT_NO_LINK", "1"}}, true});

const auto kFileSystemName = [](const ::testing::TestParamInfo<TFileSystemCase>& Info) {
    return Info.param.Name;
};

class KilledWhilePlacingTest : public ::testing::TestWithParam<std::tuple<TFileSystemCase, TTargetSet>> {};

// Killed right after each rename or link of the run in turn, until one
// kill comes too late to stop it: every target is whole and its own, and
// when the kill came before every output was in place, the next run puts
// back every old file.
TEST_P(KilledWhilePlacingTest, LosesNoOldFile)
{
    constexpr int kMostMoves = 40;
    const auto& [FileSystem, Set] = GetParam();
    const std::size_t Count = Set.Targets.size();
    auto Faults = FileSystem.Faults;
    Faults.insert(Faults.end(), Set.Faults.begin(), Set.Faults.end());
    bool Finished = false;
    for (int Kill = 1; Kill <= kMostMoves && !Finished; ++Kill) {
        SCOPED_TRACE("killed after move " + std::to_string(Kill));
        QTemporaryDir Folder;
        ASSERT_TRUE(Folder.isValid());
        const std::string Here = Folder.path().toStdString();
        MakeOldTargets(Here, Set);
        auto Killing = Faults;
        Killing.emplace_back("TORUMIKA_FAULT_SIGNAL_AFTER_MOVE",
                             std::to_string(Kill) + ":" + std::to_string(SIGKILL));
        TRawRun Setup{Set.Args, Here};
        Setup.Environment = WithRenameFaults(Killing);
        const TProgramRun Killed = RunRaw(Setup);
        if (!Killed.Crashed) {
            ASSERT_EQ(Killed.ExitCode, 0) << Killed.Err.toStdString();
            EXPECT_EQ(TargetStates(Here, Set), std::vector<TState>(Count, TState::New));
            Finished = true;
            continue;
        }
        ASSERT_EQ(Killed.Signal, SIGKILL) << Killed.Err.toStdString();
        const std::vector<TState> Left = TargetStates(Here, Set);
        for (std::size_t Target = 0; Target < Left.size(); ++Target)
            EXPECT_TRUE(Left[Target] == TState::Old || Left[Target] == TState::New ||
                        (Set.Targets[Target].Option == "--frames" && FileSystem.FolderMayBeMissing &&
                         Left[Target] == TState::Missing))
                << "target " << Target << " is " << Left[Target];
        const bool AllInPlace = Left == std::vector<TState>(Count, TState::New);

        const TProgramRun Next = FailingNextRun(Here, Set, Faults);
        EXPECT_EQ(Next.ExitCode, kExitFailed) << Next.Err.toStdString();
        EXPECT_EQ(EntriesOf(Here), NamesOf(Set));
        const std::vector<TState> Finally = TargetStates(Here, Set);
        for (std::size_t Target = 0; Target < Finally.size(); ++Target)
            EXPECT_TRUE(Finally[Target] == TState::Old || (AllInPlace && Finally[Target] == TState::New))
                << "target " << Target << " is " << Finally[Target];
    }
    EXPECT_TRUE(Finished) << "the run never got to its end";
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, KilledWhilePlacingTest,
    ::testing::Combine(kFileSystems,
                       ::testing::Values(kThreeTargets, TTargetSet{"LongNames", kLong, ArgsFor(kLong)},
                                         TTargetSet{"OtherCase",
                                                    kCapitals,
                                                    ArgsFor(kCapitals),
                                                    ArgsFor({{"old.png", "--png"}, {"old.pdf", "--pdf"}}),
                                                    {{"TORUMIKA_FAULT_FOLD_CASE", "1"}}})),
    [](const ::testing::TestParamInfo<std::tuple<TFileSystemCase, TTargetSet>>& Info) {
        return std::string(std::get<0>(Info.param).Name) + std::get<1>(Info.param).Name;
    });

class StoppedWhilePlacingTest : public ::testing::TestWithParam<TFileSystemCase> {};

// SIGTERM right after each rename or link in turn: the run ends as the
// signal ends a program, with every target old (stopped before its outputs
// were all in place) or every one new (after), and nothing left beside them.
TEST_P(StoppedWhilePlacingTest, EndsByTheSignalWithEveryTargetOldOrNew)
{
    constexpr int kMostMoves = 40;
    bool Finished = false;
    for (int Stop = 1; Stop <= kMostMoves && !Finished; ++Stop) {
        SCOPED_TRACE("stopped after move " + std::to_string(Stop));
        QTemporaryDir Folder, Notes;
        ASSERT_TRUE(Folder.isValid() && Notes.isValid());
        const std::string Here = Folder.path().toStdString();
        const std::string Sent = Notes.filePath("sent").toStdString();
        MakeOldTargets(Here);
        auto Faults = GetParam().Faults;
        Faults.emplace_back("TORUMIKA_FAULT_SIGNAL_AFTER_MOVE",
                            std::to_string(Stop) + ":" + std::to_string(SIGTERM) + ":" + Sent);
        TRawRun Setup{kThreeTargets.Args, Here};
        Setup.Environment = WithRenameFaults(Faults);
        const TProgramRun Run = RunRaw(Setup);
        const std::vector<TState> Left = TargetStates(Here);
        if (!std::filesystem::exists(Sent)) {
            // There were fewer moves: the run went to its end unstopped.
            ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
            Finished = true;
        } else {
            EXPECT_EQ(Run.Signal, SIGTERM) << "exit status " << Run.ExitCode << ": " << Run.Err.toStdString();
        }
        EXPECT_TRUE(Left == std::vector<TState>(3, TState::Old) ||
                    Left == std::vector<TState>(3, TState::New))
            << Left[0] << " " << Left[1] << " " << Left[2];
        EXPECT_EQ(EntriesOf(Here), NamesOf(kThreeTargets));
    }
    EXPECT_TRUE(Finished) << "the run never got to its end";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, StoppedWhilePlacingTest, kFileSystems, kFileSystemName);

// Line matches Pattern, in which * stands for any text.
bool Matches(const QString& Line, const QString& Pattern)
{
    const QStringList Pieces = Pattern.split('*');
    qsizetype From = 0;
    for (qsizetype Piece = 0; Piece < Pieces.size(); ++Piece) {
        const qsizetype At = Line.indexOf(Pieces[Piece], From);
        if (At < 0 || (Piece == 0 && At != 0))
            return false;
        From = At + Pieces[Piece].size();
    }
    return Pieces.back().isEmpty() || Line.endsWith(Pieces.back());
}

// The three targets made in Here with their old files, and a run on them
// with Faults.
TProgramRun RunOnOldTargets(const std::string& Here,
                            const std::vector<std::pair<std::string, std::string>>& Faults)
{
    MakeOldTargets(Here);
    TRawRun Setup{kThreeTargets.Args, Here};
    Setup.Environment = WithRenameFaults(Faults);
    return RunRaw(Setup);
}

struct TUndoCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Faults;
    // What the failed run leaves in old.png, old.pdf and f, and its lines,
    // in which * stands for any text.
    std::vector<TState> Left;
    std::vector<const char*> Lines;
};

class UndoFailsTest : public ::testing::TestWithParam<TUndoCase> {};

// An output cannot go into place, and what it or one already in place
// replaced cannot be put back: each is said with what the name holds now
// and where the old one is, kept under a name that says so, and the next
// run puts it back.
TEST_P(UndoFailsTest, IsSaidAndTheNextRunPutsTheOldOneBack)
{
    const TUndoCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Here = Folder.path().toStdString();
    const TProgramRun Run = RunOnOldTargets(Here, Case.Faults);
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    const QStringList Lines = Run.Err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), static_cast<qsizetype>(Case.Lines.size())) << Run.Err.toStdString();
    for (std::size_t Line = 0; Line < Case.Lines.size(); ++Line)
        EXPECT_TRUE(Matches(Lines[static_cast<qsizetype>(Line)], QString::fromUtf8(Case.Lines[Line])))
            << Lines[static_cast<qsizetype>(Line)].toStdString();
    EXPECT_EQ(TargetStates(Here), Case.Left);

    const TProgramRun Next = FailingNextRun(Here);
    EXPECT_EQ(Next.ExitCode, kExitFailed) << Next.Err.toStdString();
    EXPECT_EQ(TargetStates(Here), std::vector<TState>(3, TState::Old));
    EXPECT_EQ(EntriesOf(Here), NamesOf(kThreeTargets));
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TUndoCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoFailsTest,
    ::testing::Values(
        TUndoCase{
            "File",
            {{"TORUMIKA_FAULT_RENAME_ONTO", "old.pdf,old.png:2"}},
            {TState::New, TState::Old, TState::Old},
            {"torumika-export: cannot write old.pdf: Input/output error",
             "torumika-export: cannot put the old old.png back: Input/output error; the new old.png stays, "
             "and the old one is kept as ./.old.png.kept-*, which the next run on old.png puts back"}},
        TUndoCase{
            "Folder",
            {{"TORUMIKA_FAULT_RENAME_ONTO", "old.pdf,f:2"}},
            {TState::Old, TState::Old, TState::New},
            {"torumika-export: cannot write old.pdf: Input/output error",
             "torumika-export: cannot put the old f back: Input/output error; the new f stays, and the old "
             "one is kept as ./.f.swap-*, which the next run on f puts back"}},
        TUndoCase{
            "FolderWithoutExchange",
            {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"}, {"TORUMIKA_FAULT_RENAME_ONTO", "old.pdf,f:2"}},
            {TState::Old, TState::Old, TState::New},
            {"torumika-export: cannot write old.pdf: Input/output error",
             "torumika-export: cannot put the old f back: Input/output error; the new f stays, and the old "
             "one is kept as ./.f.kept-*, which the next run on f puts back"}},
        // Where folders cannot be swapped, the new frames folder leaves its
        // name before the old one takes it back; neither can take it.
        TUndoCase{
            "FolderLeftWithoutEitherOnTheWayBack",
            {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"}, {"TORUMIKA_FAULT_RENAME_ONTO", "old.pdf,f:2+"}},
            {TState::Old, TState::Old, TState::Missing},
            {"torumika-export: cannot write old.pdf: Input/output error",
             "torumika-export: cannot put the old f back: Input/output error; f holds nothing now, and the "
             "old one is kept as ./.f.kept-*, which the next run on f puts back"}},
        // On exFAT the old frames folder leaves its name before the new one
        // takes it; every rename after that fails.
        TUndoCase{
            "FolderLeftWithoutEither",
            {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"},
             {"TORUMIKA_FAULT_NO_LINK", "1"},
             {"TORUMIKA_FAULT_RENAME_ONTO", "*:2+"}},
            {TState::Old, TState::Old, TState::Missing},
            {"torumika-export: cannot write f: Input/output error; nor can the old f go back: Input/output "
             "error; f holds nothing now, and the old one is kept as ./.f.kept-*, which the next run on f "
             "puts back"}}),
    [](const ::testing::TestParamInfo<TUndoCase>& Info) { return Info.param.Name; });

struct TRemovalCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Faults;
    const char* Problem;
};

class OldCopyNotRemovedTest : public ::testing::TestWithParam<TRemovalCase> {};

// Every output is in place but an old one cannot be removed, nor, in some
// cases, renamed as one to go: the run says so and fails; what is left is
// never put back over the new one, and the next run removes it.
TEST_P(OldCopyNotRemovedTest, IsSaidAndTheNextRunRemovesIt)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Here = Folder.path().toStdString();
    const TProgramRun Run = RunOnOldTargets(Here, GetParam().Faults);
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
    EXPECT_TRUE(Matches(Run.Err.trimmed(), QString::fromUtf8(GetParam().Problem))) << Run.Err.toStdString();
    EXPECT_EQ(TargetStates(Here), std::vector<TState>(3, TState::New));

    const TProgramRun Next = FailingNextRun(Here);
    EXPECT_EQ(Next.ExitCode, kExitFailed) << Next.Err.toStdString();
    EXPECT_EQ(TargetStates(Here), std::vector<TState>(3, TState::New));
    EXPECT_EQ(EntriesOf(Here), NamesOf(kThreeTargets));
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TRemovalCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, OldCopyNotRemovedTest,
    ::testing::Values(
        TRemovalCase{
            "File",
            {{"TORUMIKA_FAULT_REMOVE", ".old.png."}},
            "torumika-export: old.png is written, but its old copy cannot be removed: Input/output error; "
            "it is left as ./.old.png.part-*, which the next run on old.png removes"},
        // The first removal is of the probe for a swap, made before the
        // lesson.
        TRemovalCase{
            "Folder",
            {{"TORUMIKA_FAULT_REMOVE", ".f.:2"}},
            "torumika-export: f is written, but its old copy cannot be removed: Input/output error; it is "
            "left as ./.f.part-*, which the next run on f removes"},
        // Renamed a part, the old one would be the probe's third name.
        TRemovalCase{
            "FolderNotRenamed",
            {{"TORUMIKA_FAULT_RENAME_ONTO", ".f.part-*:3"}, {"TORUMIKA_FAULT_REMOVE", ".f.swap-"}},
            "torumika-export: f is written, but its old copy cannot be removed: Input/output error; it is "
            "left as ./.f.swap-*, which the next run on f removes"},
        TRemovalCase{
            "FolderNotRenamedWithoutExchange",
            {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"},
             {"TORUMIKA_FAULT_RENAME_ONTO", ".f.part-*"},
             {"TORUMIKA_FAULT_REMOVE", ".f.kept-"}},
            "torumika-export: f is written, but its old copy cannot be removed: Input/output error; it is "
            "left as ./.f.kept-*, which the next run on f removes"},
        // Without links the old file is kept as a copy of its own.
        TRemovalCase{
            "FileNotRenamedWithoutLinks",
            {{"TORUMIKA_FAULT_NO_EXCHANGE", "1"},
             {"TORUMIKA_FAULT_NO_LINK", "1"},
             {"TORUMIKA_FAULT_RENAME_ONTO", ".old.png.part-*"},
             {"TORUMIKA_FAULT_REMOVE", ".old.png.kept-"}},
            "torumika-export: old.png is written, but its old copy cannot be removed: Input/output error; "
            "it is left as ./.old.png.kept-*, which the next run on old.png removes"}),
    [](const ::testing::TestParamInfo<TRemovalCase>& Info) { return Info.param.Name; });

struct TProbeCase {
    const char* Name;
    std::string Remove;
    // The problem said, or nothing when the run ends well.
    const char* Problem;
};

class ProbeNotRemovedTest : public ::testing::TestWithParam<TProbeCase> {};

// The trial of a swap of folders, made before the lesson, cannot be removed
// at first, or at all: tried again, or said before any work, never left
// behind by a run that ends well; what is left, the next run removes.
TEST_P(ProbeNotRemovedTest, IsTriedAgainOrSaid)
{
    const TProbeCase& Case = GetParam();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Here = Folder.path().toStdString();
    const TProgramRun Run = RunOnOldTargets(Here, {{"TORUMIKA_FAULT_REMOVE", Case.Remove}});
    EXPECT_FALSE(Run.Crashed);
    const bool Fails = *Case.Problem != '\0';
    EXPECT_EQ(Run.ExitCode, Fails ? kExitFailed : 0) << Run.Err.toStdString();
    EXPECT_EQ(TargetStates(Here), std::vector<TState>(3, Fails ? TState::Old : TState::New));
    if (!Fails) {
        EXPECT_EQ(EntriesOf(Here), NamesOf(kThreeTargets));
        return;
    }
    EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
    EXPECT_TRUE(Matches(Run.Err.trimmed(), QString::fromUtf8(Case.Problem))) << Run.Err.toStdString();
    const TProgramRun Next = FailingNextRun(Here);
    EXPECT_EQ(Next.ExitCode, kExitFailed) << Next.Err.toStdString();
    EXPECT_EQ(TargetStates(Here), std::vector<TState>(3, TState::Old));
    EXPECT_EQ(EntriesOf(Here), NamesOf(kThreeTargets));
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TProbeCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeNotRemovedTest,
    ::testing::Values(TProbeCase{"AtFirst", ".f.part-:1", ""},
                      TProbeCase{
                          "AtAll", ".f.part-",
                          "torumika-export: cannot write f: its trial folder ./.f.part-* cannot be removed: "
                          "Input/output error; the next run on f removes it"}),
    [](const ::testing::TestParamInfo<TProbeCase>& Info) { return Info.param.Name; });

TEST(StandardOutput, HelpThatCannotBeWrittenFails)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TRawRun Setup{{"--help"}, Folder.path().toStdString()};
    Setup.StandardOutput = "/dev/full";
    const TProgramRun Run = RunRaw(Setup);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_EQ(Run.Err.trimmed(), "torumika-export: cannot write standard output: No space left on device");
}

// --- Names as bytes -----------------------------------------------------

struct TByteNameCase {
    const char* Name;
    const char* Option;
    std::string Target;
};

class ByteNameTest : public ::testing::TestWithParam<TByteNameCase> {};

TEST_P(ByteNameTest, ReachesTheFileSystemAsGiven)
{
    const TByteNameCase& Case = GetParam();
    TTestFolder Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Target = In(Folder, Case.Target);
    const bool IsFolder = std::string(Case.Option) == "--frames";
    if (IsFolder) {
        std::filesystem::create_directory(Target);
        WriteBytes(Target + "/timeline.csv", kOld);
    } else {
        WriteBytes(Target, kOld);
    }

    const TProgramRun Run = RunRaw({Joined({Case.Option, Case.Target}, kQuick), Folder.path().toStdString()});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), std::vector<std::string>{Case.Target});
    if (IsFolder)
        EXPECT_TRUE(ReadBytes(Target + "/timeline.csv").starts_with("frame,seconds,step\n"));
    else
        EXPECT_TRUE(LooksLike(ReadBytes(Target), Case.Option));
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TByteNameCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ByteNameTest,
    ::testing::Values(TByteNameCase{"PngNotUtf8", "--png", "\xff\xfe.png"},
                      TByteNameCase{"GifNotUtf8", "--gif", "\xff\xfe.gif"},
                      TByteNameCase{"VideoNotUtf8", "--video", "\xff\xfe.mp4"},
                      TByteNameCase{"PdfNotUtf8", "--pdf", "\xff\xfe.pdf"},
                      TByteNameCase{"WavNotUtf8", "--wav", "\xff\xfe.wav"},
                      TByteNameCase{"FramesNotUtf8", "--frames", "\xff\xfe"},
                      TByteNameCase{"PngWithNewline", "--png", "two\nlines.png"},
                      TByteNameCase{"VideoLikeAProtocol", "--video", "file:x.mp4"},
                      // The longest names the file system takes, also cut
                      // for the temporary name where a character is split.
                      TByteNameCase{"PngOf250Bytes", "--png", std::string(246, 'n') + ".png"},
                      TByteNameCase{"GifOf250Bytes", "--gif", std::string(246, 'n') + ".gif"},
                      TByteNameCase{"VideoOf250Bytes", "--video", std::string(246, 'n') + ".mp4"},
                      TByteNameCase{"PdfOf250BytesInJapanese", "--pdf",
                                    [] {
                                        std::string Name;
                                        for (int I = 0; I < 82; ++I)
                                            Name += "あ";
                                        return Name + ".pdf";
                                    }()},
                      TByteNameCase{"FramesOf255Bytes", "--frames", std::string(255, 'f')}),
    [](const ::testing::TestParamInfo<TByteNameCase>& Info) { return Info.param.Name; });

struct TShownNameCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Shown;
    int ExitCode;
    std::vector<std::pair<std::string, std::string>> Environment = {};
};

class ShownNameTest : public ::testing::TestWithParam<TShownNameCase> {};

TEST_P(ShownNameTest, IsEscapedOnOneLine)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TRawRun Setup{GetParam().Args, Folder.path().toStdString()};
    Setup.Environment = GetParam().Environment;
    const TProgramRun Run = RunRaw(Setup);
    EXPECT_EQ(Run.ExitCode, GetParam().ExitCode);
    const QString First = Run.Err.split('\n').front();
    EXPECT_TRUE(First.contains(QString::fromUtf8(GetParam().Shown))) << Run.Err.toStdString();
    EXPECT_EQ(LinesOf(Run.Err), GetParam().ExitCode == kExitUsage ? 2 : 1) << Run.Err.toStdString();
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TShownNameCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownNameTest,
    ::testing::Values(
        // A device is written from a temporary file in the temporary folder:
        // that folder is what is missing.
        TShownNameCase{
            "NoTemporaryFolder",
            {"--png", "/dev/null"},
            "cannot write /dev/null: no temporary file can be made in the temporary folder /nonexistent "
            "(TMPDIR): No such file or directory",
            1,
            {{"TMPDIR", "/nonexistent"}}},
        TShownNameCase{"Newline", {"--png", "no\nsuch/a.png"}, "cannot write no\\nsuch/a.png: No such", 1},
        TShownNameCase{"NotUtf8", {"--pdf", "\xff/a.pdf"}, "cannot write \\xFF/a.pdf: No such", 1},
        TShownNameCase{"Japanese", {"--gif", "無い/a.gif"}, "cannot write 無い/a.gif: No such", 1},
        TShownNameCase{"InAUsageError", {"--video", "a\nb.avi"}, "--video 'a\\nb.avi': ", 2}),
    [](const ::testing::TestParamInfo<TShownNameCase>& Info) { return Info.param.Name; });

TEST(ShownName, EscapesWhatCannotBeReadOnOneLine)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"plain name.png", "plain name.png"},
        {"back\\slash", "back\\\\slash"},
        {"new\nline\ttab\rreturn", "new\\nline\\ttab\\rreturn"},
        {"bell\x07 delete\x7f", "bell\\x07 delete\\x7F"},
        {"\xff\xfe.png", "\\xFF\\xFE.png"},
        {"日本語.png", "日本語.png"},
        // Overlong, surrogate, C1 control, a line separator, cut short.
        {"\xc0\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"\xc2\x85", "\\xC2\\x85"},
        {"\xe2\x80\xa8", "\\xE2\\x80\\xA8"},
        {"\xe6\x97", "\\xE6\\x97"},
    };
    for (const auto& [Name, Shown] : Cases)
        EXPECT_EQ(ShownText(Name), Shown);
}

// --- What the name leads to ---------------------------------------------

// A reader at the other end of a FIFO, collecting what comes through until
// the writer closes it, or until told to stop when no writer ever came.
class TFifoReader {
public:
    explicit TFifoReader(const std::string& Path)
        : FFd(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), FThread([this] { Read(); })
    {
    }
    std::string Finish()
    {
        FStop = true;
        FThread.join();
        ::close(FFd);
        return FBytes;
    }

private:
    void Read()
    {
        constexpr int kPollMs = 20;
        char Chunk[4096];
        while (FFd >= 0) {
            pollfd Poll{FFd, POLLIN, 0};
            const bool Stopping = FStop;
            if (::poll(&Poll, 1, kPollMs) <= 0) {
                if (Stopping)
                    return;
                continue;
            }
            const ssize_t Read = ::read(FFd, Chunk, sizeof Chunk);
            if (Read > 0)
                FBytes.append(Chunk, static_cast<std::size_t>(Read));
            else if (Read == 0 && (Poll.revents & POLLHUP))
                return;
        }
    }

    int FFd;
    std::atomic<bool> FStop = false;
    std::string FBytes;
    std::thread FThread;
};

TEST(SpecialTarget, FifoIsWrittenAsAStreamAndStays)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Fifo = In(Folder, "pipe.png");
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0);
    TFifoReader Reader(Fifo);
    const TProgramRun Run = RunRaw({Joined({"--png", "pipe.png"}, kQuick), Folder.path().toStdString()});
    const std::string Bytes = Reader.Finish();
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_TRUE(LooksLike(Bytes, "--png"));
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(Bytes)).size(), QSize(120, 90));
    EXPECT_EQ(TypeOf(Fifo), S_IFIFO);
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), std::vector<std::string>{"pipe.png"});
}

// Waiting for a reader that never comes, the run can still be stopped.
TEST(SpecialTarget, FifoWithoutAReaderLetsTheRunBeStopped)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    ASSERT_EQ(::mkfifo(In(Folder, "pipe.gif").c_str(), 0644), 0);
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    Process.start(ProgramPath(), {"--steps", "1", "--size", "120x90", "--gif", "pipe.gif"});
    ASSERT_TRUE(Process.waitForStarted());
    const std::string Waiting = "/proc/" + std::to_string(Process.processId()) + "/wchan";
    QElapsedTimer Waited;
    Waited.start();
    while (ReadBytes(Waiting) != "wait_for_partner" && Waited.elapsed() < 60000 &&
           Process.state() == QProcess::Running)
        QThread::msleep(10);
    ASSERT_EQ(ReadBytes(Waiting), "wait_for_partner") << "the run never came to wait for a reader";
    ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
    ASSERT_TRUE(Process.waitForFinished(60000));
    EXPECT_EQ(Process.exitStatus(), QProcess::CrashExit) << "it ended as the signal would end it";
    EXPECT_EQ(TypeOf(In(Folder, "pipe.gif")), S_IFIFO);
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), std::vector<std::string>{"pipe.gif"});
}

struct TDeviceCase {
    const char* Name;
    unsigned Minor;
    int ExitCode;
    const char* Problem;
};

class DeviceTargetTest : public ::testing::TestWithParam<TDeviceCase> {};

// Copies of /dev/null and /dev/full, so that no real device is at stake.
TEST_P(DeviceTargetTest, IsWrittenIntoAndStaysADevice)
{
    constexpr unsigned kMemoryDevices = 1;
    if (!IsRoot())
        GTEST_SKIP() << "device nodes are made by root only";
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Device = In(Folder, GetParam().Name);
    ASSERT_EQ(::mknod(Device.c_str(), S_IFCHR | 0666, makedev(kMemoryDevices, GetParam().Minor)), 0);
    WriteBytes(In(Folder, "a.png"), kOld);
    const TProgramRun Run =
        RunRaw({Joined({"--png", "a.png", "--gif", GetParam().Name}, kQuick), Folder.path().toStdString()});
    EXPECT_EQ(Run.ExitCode, GetParam().ExitCode) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.contains(GetParam().Problem)) << Run.Err.toStdString();
    EXPECT_EQ(TypeOf(Device), S_IFCHR);
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), (std::vector<std::string>{"a.png", GetParam().Name}));
    // The other output is replaced only when every output is complete.
    EXPECT_EQ(ReadBytes(In(Folder, "a.png")) == kOld, GetParam().ExitCode != 0);
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TDeviceCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(Cases, DeviceTargetTest,
                         ::testing::Values(TDeviceCase{"null", 3, 0, ""},
                                           TDeviceCase{"full", 7, kExitFailed,
                                                       "cannot write full: No space left on device"}),
                         [](const ::testing::TestParamInfo<TDeviceCase>& Info) { return Info.param.Name; });

TEST(SpecialTarget, SocketIsRefused)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Socket = In(Folder, "sock.pdf");
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    ASSERT_LT(Socket.size(), sizeof Address.sun_path);
    std::memcpy(Address.sun_path, Socket.c_str(), Socket.size() + 1);
    ASSERT_EQ(::bind(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0);
    const TProgramRun Run = RunRaw({Joined({"--pdf", "sock.pdf"}, kQuick), Folder.path().toStdString()});
    ::close(Fd);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_EQ(Run.Err.trimmed(), "torumika-export: cannot write sock.pdf: it is a socket, not a file");
    EXPECT_EQ(TypeOf(Socket), S_IFSOCK);
}

TEST(SpecialTarget, SymbolicLinkStaysALinkAndItsFileIsReplaced)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    std::filesystem::create_directory(In(Folder, "sub"));
    std::filesystem::create_directory(In(Folder, "frames"));
    WriteBytes(In(Folder, "sub/real.png"), kOld);
    WriteBytes(In(Folder, "frames/timeline.csv"), kOld);
    std::filesystem::create_symlink("sub/real.png", In(Folder, "link.png"));
    std::filesystem::create_symlink("sub/made.gif", In(Folder, "dangling.gif"));
    std::filesystem::create_symlink("frames", In(Folder, "f"));
    const TProgramRun Run =
        RunRaw({Joined({"--png", "link.png", "--gif", "dangling.gif", "--frames", "f"}, kQuick),
                Folder.path().toStdString()});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_EQ(std::filesystem::read_symlink(In(Folder, "link.png")), "sub/real.png");
    EXPECT_EQ(std::filesystem::read_symlink(In(Folder, "dangling.gif")), "sub/made.gif");
    EXPECT_EQ(std::filesystem::read_symlink(In(Folder, "f")), "frames");
    EXPECT_TRUE(LooksLike(ReadBytes(In(Folder, "sub/real.png")), "--png"));
    EXPECT_TRUE(LooksLike(ReadBytes(In(Folder, "sub/made.gif")), "--gif"));
    EXPECT_TRUE(ReadBytes(In(Folder, "frames/timeline.csv")).starts_with("frame,"));
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()),
              (std::vector<std::string>{"dangling.gif", "f", "frames", "link.png", "sub"}));
    EXPECT_EQ(EntriesOf(In(Folder, "sub")), (std::vector<std::string>{"made.gif", "real.png"}));
}

// A replaced file keeps its permission bits and, where the run may set them,
// its owner and group; another name linked to it keeps the old content.
TEST(SpecialTarget, ReplacedFileKeepsItsModeAndOwner)
{
    constexpr mode_t kFileMode = 0604;
    constexpr mode_t kFolderMode = 0750;
    constexpr uid_t kOwner = 4321;
    constexpr gid_t kGroup = 4322;
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const std::string Png = In(Folder, "a.png");
    const std::string Frames = In(Folder, "f");
    WriteBytes(Png, kOld);
    ASSERT_EQ(::chmod(Png.c_str(), kFileMode), 0);
    ASSERT_EQ(::link(Png.c_str(), In(Folder, "linked.png").c_str()), 0);
    std::filesystem::create_directory(Frames);
    ASSERT_EQ(::chmod(Frames.c_str(), kFolderMode), 0);
    if (IsRoot()) {
        ASSERT_EQ(::chown(Png.c_str(), kOwner, kGroup), 0);
    }

    const TProgramRun Run =
        RunRaw({Joined({"--png", "a.png", "--frames", "f"}, kQuick), Folder.path().toStdString()});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    struct stat Info {};
    ASSERT_EQ(::stat(Png.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, kFileMode);
    if (IsRoot()) {
        EXPECT_EQ(Info.st_uid, kOwner);
        EXPECT_EQ(Info.st_gid, kGroup);
    }
    EXPECT_TRUE(LooksLike(ReadBytes(Png), "--png"));
    EXPECT_TRUE(ReadBytes(In(Folder, "linked.png")) == kOld);
    ASSERT_EQ(::stat(Frames.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, kFolderMode);
}

// --- One path, one output -----------------------------------------------

struct TSameFileCase {
    const char* Name;
    std::vector<std::string> Args;
};

class SameFileTest : public ::testing::TestWithParam<TSameFileCase> {};

TEST_P(SameFileTest, IsRefusedBeforeAnyWork)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    WriteBytes(In(Folder, "a.png"), kOld);
    std::filesystem::create_directory(In(Folder, "sub"));
    std::filesystem::create_symlink("a.png", In(Folder, "link.gif"));
    ASSERT_EQ(::link(In(Folder, "a.png").c_str(), In(Folder, "hard.pdf").c_str()), 0);
    const std::vector<std::string> Before = EntriesOf(Folder.path().toStdString());

    const TProgramRun Run = RunRaw({GetParam().Args, Folder.path().toStdString()});
    EXPECT_EQ(Run.ExitCode, kExitUsage) << Run.Err.toStdString();
    EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.contains("same file") || Run.Err.contains("inside the folder"))
        << Run.Err.toStdString();
    EXPECT_TRUE(ReadBytes(In(Folder, "a.png")) == kOld);
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), Before);
    EXPECT_TRUE(EntriesOf(In(Folder, "sub")).empty());
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TSameFileCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFileTest,
    ::testing::Values(TSameFileCase{"SameSpelling", {"--png", "a.png", "--pdf", "a.png"}},
                      TSameFileCase{"DotSlash", {"--png", "a.png", "--gif", "./a.png"}},
                      TSameFileCase{"DotDot", {"--png", "a.png", "--pdf", "sub/../a.png"}},
                      TSameFileCase{"NotYetThere", {"--gif", "sub/new.gif", "--pdf", "./sub//new.gif"}},
                      TSameFileCase{"SymbolicLink", {"--png", "a.png", "--gif", "link.gif"}},
                      TSameFileCase{"HardLink", {"--png", "a.png", "--pdf", "hard.pdf"}},
                      TSameFileCase{"FileInsideTheFrames", {"--png", "sub/a.png", "--frames", "sub"}},
                      TSameFileCase{"FramesAndAFile", {"--frames", "sub", "--pdf", "sub/"}}),
    [](const ::testing::TestParamInfo<TSameFileCase>& Info) { return Info.param.Name; });

// --- Limits -------------------------------------------------------------

struct TTooLargeCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

class TooLargeTest : public ::testing::TestWithParam<TTooLargeCase> {};

TEST_P(TooLargeTest, IsRefusedUpFront)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const TProgramRun Run = RunRaw({GetParam().Args, Folder.path().toStdString()});
    EXPECT_EQ(Run.ExitCode, kExitUsage);
    EXPECT_EQ(Run.Err.trimmed(), QString::fromUtf8(GetParam().Message));
    EXPECT_TRUE(EntriesOf(Folder.path().toStdString()).empty());
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TTooLargeCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, TooLargeTest,
    ::testing::Values(TTooLargeCase{"Video",
                                    {"--size", "16384x16384", "--video", "a.mp4", "--png", "a.png"},
                                    "torumika-export: --size 16384x16384 with --video: a video frame of "
                                    "16384x16384 pixels is larger than the video encoders take"},
                      TTooLargeCase{
                          "ZoomedVideo",
                          {"--size", "8192x8191", "--zoom", "2", "--video", "a.webm"},
                          "torumika-export: --size 8192x8191 --zoom 2 with --video: a video frame of "
                          "16384x16382 pixels is larger than the video encoders take"}),
    [](const ::testing::TestParamInfo<TTooLargeCase>& Info) { return Info.param.Name; });

struct TMemoryCase {
    const char* Name;
    std::vector<std::string> Args;
    // The address space the run may take, in KiB (as ulimit -v counts).
    std::vector<std::size_t> LimitsKiB;
    // What the run must do under each: write its output, be refused up
    // front, or either.
    enum { Written, Refused, Either } Outcome;
    // What a refusal says, * standing for any text; any refusal when empty.
    const char* Said = "";
};

class MemoryLimitTest : public ::testing::TestWithParam<TMemoryCase> {};

// Under a limit of address space a run either writes its output or is
// refused up front by the memory it needs, never fails half way with
// another message.
TEST_P(MemoryLimitTest, WritesOrIsRefusedUpFront)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    constexpr std::size_t kBytesPerKiB = 1024;
    const TMemoryCase& Case = GetParam();
    for (const std::size_t Limit : Case.LimitsKiB) {
        SCOPED_TRACE("ulimit -v " + std::to_string(Limit));
        QTemporaryDir Folder;
        ASSERT_TRUE(Folder.isValid());
        TRawRun Setup{Case.Args, Folder.path().toStdString()};
        Setup.AddressSpaceLimit = Limit * kBytesPerKiB;
        const TProgramRun Run = RunRaw(Setup);
        EXPECT_FALSE(Run.Crashed) << Run.Err.toStdString();
        const bool Refused = Run.Err.startsWith("torumika-export: a picture of ") &&
                             Run.Err.contains(" MiB for this export, ") && LinesOf(Run.Err) == 1;
        if (Case.Outcome != TMemoryCase::Written && Run.ExitCode == kExitFailed && Refused) {
            if (*Case.Said)
                EXPECT_TRUE(Matches(Run.Err.trimmed(), QString::fromUtf8(Case.Said)))
                    << Run.Err.toStdString();
            EXPECT_TRUE(EntriesOf(Folder.path().toStdString()).empty());
            continue;
        }
        EXPECT_NE(Case.Outcome, TMemoryCase::Refused) << Run.Err.toStdString();
        EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
        const std::vector<std::string> Written = EntriesOf(Folder.path().toStdString());
        ASSERT_EQ(Written.size(), 1u);
        EXPECT_TRUE(LooksLike(ReadBytes(In(Folder, Written.front())), Case.Args[Case.Args.size() - 2]));
    }
#endif
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TMemoryCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryLimitTest,
    ::testing::Values(
        // Room for the picture and the window, not for the encoder.
        TMemoryCase{
            "VideoBeyondIt", {"--size", "16384x8192", "--video", "a.webm"}, {4u << 20}, TMemoryCase::Refused},
        // Its peak is 2.3 GiB of address space.
        TMemoryCase{"LargestPicture",
                    {"--steps", "1", "--size", "16384x16384", "--png", "a.png"},
                    {3000000},
                    TMemoryCase::Written},
        TMemoryCase{
            "LargestPictureBeyondIt",
            {"--steps", "1", "--size", "16384x16384", "--png", "a.png"},
            {2000000},
            TMemoryCase::Refused,
            "torumika-export: a picture of 16384x16384 pixels needs * MiB for this export, which cannot be "
            "allocated: the address space limit (ulimit -v) leaves * MiB"},
        // Around the peak of H.264's threads, 1 GiB with fifteen CPUs.
        TMemoryCase{"VideoAroundThePeak",
                    {"--steps", "1", "--size", "1024x1024", "--video", "a.mp4"},
                    {700000, 900000, 1100000, 1300000},
                    TMemoryCase::Either},
        // Around the peak, 0.8 GiB.
        TMemoryCase{"AroundThePeak",
                    {"--steps", "1", "--size", "8192x8192", "--png", "a.png"},
                    {700000, 800000, 850000, 900000, 1000000},
                    TMemoryCase::Either}),
    [](const ::testing::TestParamInfo<TMemoryCase>& Info) { return Info.param.Name; });

// --- Left over by a killed run ------------------------------------------

TEST(KilledRun, ItsTemporariesAreRemovedByTheNextRunOnTheSameTargets)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    Process.start(ProgramPath(), {"--png", "a.png", "--pdf", "a.pdf", "--frames", "f"});
    ASSERT_TRUE(Process.waitForStarted());
    QElapsedTimer Waited;
    Waited.start();
    const auto Working = [&] {
        for (const std::string& Name : EntriesOf(Folder.path().toStdString()))
            if (Name.starts_with(".f.part-") && EntriesOf(In(Folder, Name)).size() > 10)
                return true;
        return false;
    };
    while (!Working() && Waited.elapsed() < 60000 && Process.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(Working()) << "the export never got going";
    ::kill(static_cast<pid_t>(Process.processId()), SIGKILL);
    ASSERT_TRUE(Process.waitForFinished(60000));
    ASSERT_EQ(EntriesOf(Folder.path().toStdString()).size(), 3u) << "a temporary of each output is left";

    const TProgramRun Run = RunRaw(
        {Joined({"--png", "a.png", "--pdf", "a.pdf", "--frames", "f"}, kQuick), Folder.path().toStdString()});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), (std::vector<std::string>{"a.pdf", "a.png", "f"}));
}

// A run's temporaries are its own while it lives: another run on the same
// target leaves them alone.
TEST(KilledRun, ARunningExportsTemporariesAreLeftAlone)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QProcess Process;
    Process.setWorkingDirectory(Folder.path());
    Process.start(ProgramPath(), {"--steps", "3", "--size", "300x200", "--frames", "f"});
    ASSERT_TRUE(Process.waitForStarted());
    QElapsedTimer Waited;
    Waited.start();
    std::string Temporary;
    while (Temporary.empty() && Waited.elapsed() < 60000 && Process.state() == QProcess::Running) {
        for (const std::string& Name : EntriesOf(Folder.path().toStdString()))
            if (Name.starts_with(".f.part-"))
                Temporary = Name;
        QThread::msleep(10);
    }
    ASSERT_FALSE(Temporary.empty()) << "the export never got going";
    const TProgramRun Other = RunRaw({Joined({"--frames", "f"}, kQuick), Folder.path().toStdString()});
    EXPECT_EQ(Other.ExitCode, 0) << Other.Err.toStdString();
    const bool StillThere =
        Process.state() != QProcess::Running || std::filesystem::exists(In(Folder, Temporary));
    ASSERT_TRUE(Process.waitForFinished(120000));
    EXPECT_TRUE(StillThere);
    EXPECT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
    EXPECT_EQ(EntriesOf(Folder.path().toStdString()), std::vector<std::string>{"f"});
}

// --- No display ---------------------------------------------------------

struct TDisplayCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Environment;
    const char* Why;
};

class NoDisplayTest : public ::testing::TestWithParam<TDisplayCase> {};

TEST_P(NoDisplayTest, EndsWithOneLine)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TRawRun Setup{{"--png", "a.png"}, Folder.path().toStdString()};
    Setup.Environment = GetParam().Environment;
    const TProgramRun Run = RunRaw(Setup);
    EXPECT_FALSE(Run.Crashed);
    EXPECT_EQ(Run.ExitCode, kExitFailed);
    EXPECT_EQ(LinesOf(Run.Err), 1) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.startsWith("torumika-export: cannot start: ")) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.contains(GetParam().Why)) << Run.Err.toStdString();
    EXPECT_TRUE(EntriesOf(Folder.path().toStdString()).empty());
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TDisplayCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplayTest,
    ::testing::Values(TDisplayCase{"UnknownPlatform", {{"QT_QPA_PLATFORM", "bogus"}}, "\"bogus\""},
                      TDisplayCase{"NoServer", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4917"}}, ":4917"},
                      TDisplayCase{"MalformedDisplay",
                                   {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", "no\ndisplay"}},
                                   "display no"}),
    [](const ::testing::TestParamInfo<TDisplayCase>& Info) { return Info.param.Name; });

} // namespace
