// Replacing a name with a part prepared beside it, in a way that can be
// taken back until the whole set of outputs is in place, and that a kill at
// any moment leaves to be finished by the next run without losing a file.
#include "PartSwap.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "ExportError.h"
#include "PathNames.h"
#include "ShownText.h"

namespace fs = std::filesystem;

namespace {

// The longest file name when the file system does not say.
constexpr long kDefaultNameMax = 255;
// What mkstemp and mkdtemp put in place of the template's Xs.
constexpr const char* kUniqueTail = "XXXXXX";
constexpr std::size_t kUniqueLength = 6;
// A swapped folder's name ends in its inode number, in hexadecimal.
constexpr std::size_t kInodeLength = 16;
// What a name beside the place holds (see PartSwap.h); the marks are of one
// length, so that every name fits where the longest does.
constexpr const char* kPartMark = ".part-";
constexpr const char* kKeptMark = ".kept-";
constexpr const char* kSwapMark = ".swap-";
constexpr std::size_t kMarkLength = 6;
// Tries at a free name before giving up; a clash needs another run cleaning
// up the same place at the same moment.
constexpr int kTempTries = 8;
constexpr std::size_t kCopyChunkBytes = 1 << 20;

std::string Reason(int Error) { return std::strerror(Error); }

long NameMax(const std::string& Folder)
{
    const long Max = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    return Max > 0 ? Max : kDefaultNameMax;
}

// A name the file system cannot hold would fail only at the rename, after
// the whole lesson.
void CheckNameLength(const std::string& Folder, const std::string& Name, const std::string& Shown)
{
    if (Name.size() > static_cast<std::size_t>(NameMax(Folder)))
        throw TExportError(CannotWrite(Shown, Reason(ENAMETOOLONG)));
}

// The errors of a file system that cannot exchange two names in one step.
bool SwapUnsupported(int Error) { return Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP; }

bool Exchange(const std::string& First, const std::string& Second)
{
    return ::renameat2(AT_FDCWD, First.c_str(), AT_FDCWD, Second.c_str(), RENAME_EXCHANGE) == 0;
}

// Renames onto a name that must be free; where the file system cannot be
// told so, the name was found free just before.
bool RenameToFree(const std::string& From, const std::string& To)
{
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    return ::rename(From.c_str(), To.c_str()) == 0;
}

// Holds a lock on what Path names, so that no other run takes it for a
// left-over while it waits aside; -1 when it cannot be opened.
int LockInPlace(const std::string& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (Fd >= 0)
        ::flock(Fd, LOCK_EX | LOCK_NB);
    return Fd;
}

void CloseIfOpen(int& Fd)
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

// Removes a part with whatever it holds; returns 0 or the error number.
int RemovePart(TPartKind Kind, const std::string& Path)
{
    if (Kind == TPartKind::Folder) {
        std::error_code Error;
        fs::remove_all(Path, Error);
        return Error.value();
    }
    return ::unlink(Path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// Removes a part that holds nothing.
void RemoveEmptyPart(TPartKind Kind, const std::string& Path)
{
    if (Kind == TPartKind::Folder)
        ::rmdir(Path.c_str());
    else
        ::unlink(Path.c_str());
}

// The start of every name beside an output called Name in Folder: hidden,
// and short enough that the longest mark and tail keep the whole name
// within the file system's limit. A long name is cut, but never inside a
// UTF-8 character.
std::string StemFor(const std::string& Folder, const std::string& Name)
{
    const std::size_t Room =
        static_cast<std::size_t>(NameMax(Folder)) - 1 - kMarkLength - std::max(kUniqueLength, kInodeLength);
    std::size_t Keep = std::min(Name.size(), Room);
    while (Keep > 0 && Keep < Name.size() && (static_cast<unsigned char>(Name[Keep]) & 0xC0u) == 0x80u)
        --Keep;
    std::string Stem(".");
    Stem.append(Name, 0, Keep);
    return Stem;
}

std::string RandomTail()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device Source;
    std::string Tail;
    for (std::size_t I = 0; I < kUniqueLength; ++I)
        Tail += kLetters[Source() % (sizeof kLetters - 1)];
    return Tail;
}

std::string InodeTail(ino_t Inode)
{
    char Text[kInodeLength + 1];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Inode));
    return Text;
}

// What a name beside a place holds, by its mark.
enum class TLeftOver { None, Part, Kept, Swap };

struct TNamed {
    TLeftOver Kind = TLeftOver::None;
    // Of a swapped folder: the inode it has while it is the new one.
    unsigned long long NewInode = 0;
};

TNamed Classify(const std::string& Name, const std::string& Stem)
{
    if (!Name.starts_with(Stem) || Name.size() < Stem.size() + kMarkLength)
        return {};
    const std::string Mark = Name.substr(Stem.size(), kMarkLength);
    const std::string Tail = Name.substr(Stem.size() + kMarkLength);
    if (Mark == kPartMark && Tail.size() == kUniqueLength)
        return {TLeftOver::Part};
    if (Mark == kKeptMark && Tail.size() == kUniqueLength)
        return {TLeftOver::Kept};
    TNamed Swap{TLeftOver::Swap};
    if (Mark == kSwapMark && Tail.size() == kInodeLength &&
        std::from_chars(Tail.data(), Tail.data() + Tail.size(), Swap.NewInode, 16).ptr == Tail.data() + Tail.size())
        return Swap;
    return {};
}

// Creates a part named Prefix and six characters in Folder, and locks it
// for the life of the returned descriptor.
int CreateLockedPart(TPartKind Kind, const std::string& Folder, const std::string& Prefix, std::string& Path,
                     const std::string& Shown)
{
    for (int Try = 0; Try < kTempTries; ++Try) {
        const std::string Template = Folder + "/" + Prefix + kUniqueTail;
        std::vector<char> Buffer(Template.begin(), Template.end());
        Buffer.push_back('\0');
        int Fd = -1;
        if (Kind == TPartKind::Folder) {
            if (::mkdtemp(Buffer.data()) == nullptr)
                throw TExportError(CannotWrite(Shown, Reason(errno)));
            Fd = ::open(Buffer.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (Fd < 0) {
                // Made but not held: it is removed here, not left behind.
                const int Error = errno;
                ::rmdir(Buffer.data());
                throw TExportError(CannotWrite(Shown, Reason(Error)));
            }
        } else {
            Fd = ::mkostemp(Buffer.data(), O_CLOEXEC);
            if (Fd < 0)
                throw TExportError(CannotWrite(Shown, Reason(errno)));
        }
        // Another run cleaning up may have taken it for a left-over between
        // its creation and the lock: then it is gone or going, and another
        // name is tried.
        struct stat Mine {
        }, There{};
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(Fd, &Mine) == 0 &&
            ::lstat(Buffer.data(), &There) == 0 && Mine.st_dev == There.st_dev &&
            Mine.st_ino == There.st_ino) {
            Path = Buffer.data();
            return Fd;
        }
        ::close(Fd);
    }
    throw TExportError(CannotWrite(Shown, "no temporary name could be had beside it"));
}

// A free name in Folder with Stem and Mark; nothing is made there.
std::string UnusedName(const std::string& Folder, const std::string& Stem, const char* Mark)
{
    for (int Try = 0; Try < kTempTries; ++Try) {
        std::string Path = Folder + "/" + Stem + Mark + RandomTail();
        struct stat Info {};
        if (::lstat(Path.c_str(), &Info) != 0 && errno == ENOENT)
            return Path;
    }
    return {};
}

// Puts back the old file or folder a killed run kept at Kept, over what
// that run put in Place (or into Place left empty). Throws TExportError.
void PutBack(const std::string& Kept, const std::string& Place, const std::string& Folder,
             const std::string& Stem, const std::string& Shown)
{
    const auto Fail = [&](int Error) {
        throw TExportError("cannot put back the old " + ShownText(Shown) + " that an interrupted run kept as " +
                           ShownText(Kept) + ": " + Reason(Error));
    };
    struct stat Old {}, Now{};
    if (::lstat(Kept.c_str(), &Old) != 0)
        return;
    if (::lstat(Place.c_str(), &Now) != 0) {
        if (errno != ENOENT || ::rename(Kept.c_str(), Place.c_str()) != 0)
            Fail(errno);
        return;
    }
    if (!S_ISDIR(Old.st_mode)) {
        // A second link to the file still in place goes; otherwise the old
        // file replaces the new one in one step.
        const bool Same = Old.st_dev == Now.st_dev && Old.st_ino == Now.st_ino;
        if ((Same ? ::unlink(Kept.c_str()) : ::rename(Kept.c_str(), Place.c_str())) != 0)
            Fail(errno);
        return;
    }
    // A folder cannot replace one that holds files: the new one steps aside
    // as a part first. A kill between the two leaves the place empty and
    // the old one still kept, for the next run to finish.
    const std::string Aside = UnusedName(Folder, Stem, kPartMark);
    if (Aside.empty())
        Fail(EEXIST);
    if (!RenameToFree(Place, Aside))
        Fail(errno);
    if (::rename(Kept.c_str(), Place.c_str()) != 0) {
        const int Error = errno;
        ::rename(Aside.c_str(), Place.c_str());
        Fail(Error);
    }
    RemovePart(S_ISDIR(Now.st_mode) ? TPartKind::Folder : TPartKind::File, Aside);
}

// Finishes, for the place Place (empty for parts copied out), what killed
// runs left in Folder under Stem: an old one kept aside goes back, a part
// goes. A run holds a lock on each of these for as long as it lives, so
// one whose lock can be taken is left over. Throws TExportError.
void TidyLeftOvers(const std::string& Folder, const std::string& Stem, const std::string& Place,
                   const std::string& Shown)
{
    std::vector<std::pair<std::string, TNamed>> Found;
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> Dir(::opendir(Folder.c_str()), &::closedir);
        if (!Dir)
            return;
        while (const dirent* Entry = ::readdir(Dir.get()))
            if (const TNamed Named = Classify(Entry->d_name, Stem); Named.Kind != TLeftOver::None)
                Found.emplace_back(Entry->d_name, Named);
    }
    // The old ones first, so that a place is whole again before any part
    // goes.
    std::stable_partition(Found.begin(), Found.end(),
                          [](const auto& Entry) { return Entry.second.Kind != TLeftOver::Part; });
    for (const auto& [Name, Named] : Found) {
        const std::string Path = Folder + "/" + Name;
        int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (Fd < 0)
            continue;
        struct stat Info {};
        const bool LeftOver = ::flock(Fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(Fd, &Info) == 0;
        const TPartKind Kind = S_ISDIR(Info.st_mode) ? TPartKind::Folder : TPartKind::File;
        if (LeftOver && !Place.empty() && Named.Kind == TLeftOver::Kept) {
            PutBack(Path, Place, Folder, Stem, Shown);
        } else if (LeftOver && !Place.empty() && Named.Kind == TLeftOver::Swap && Info.st_ino != Named.NewInode) {
            // The old folder, swapped out by a run killed before it could
            // swap it back or remove it: swapped back while the place holds
            // that run's new folder, moved back into an empty place, and
            // otherwise left alone, since the place holds someone else's.
            struct stat Now {};
            if (::lstat(Place.c_str(), &Now) != 0) {
                if (::rename(Path.c_str(), Place.c_str()) != 0)
                    PutBack(Path, Place, Folder, Stem, Shown);
            } else if (Now.st_ino == Named.NewInode) {
                if (!Exchange(Path, Place))
                    throw TExportError("cannot put back the old " + ShownText(Shown) +
                                       " that an interrupted run kept as " + ShownText(Path) + ": " + Reason(errno));
                RemovePart(TPartKind::Folder, Path);
            }
        } else if (LeftOver && (Named.Kind == TLeftOver::Part || Named.Kind == TLeftOver::Swap)) {
            RemovePart(Kind, Path);
        }
        CloseIfOpen(Fd);
    }
}

} // namespace

TPartSwap::TPartSwap(TPartKind Kind, const std::string& Shown) : FKind(Kind), FShown(Shown), FName(ShownText(Shown))
{
}

TPartSwap::~TPartSwap()
{
    RollBack();
    if (!FSettled && !FPlaced && !FPartPath.empty())
        RemovePart(FKind, FPartPath);
    CloseIfOpen(FOldFd);
    CloseIfOpen(FFd);
}

void TPartSwap::MakePartBeside(std::string Place)
{
    FPlace = std::move(Place);
    const auto [Folder, Name] = SplitPath(FPlace);
    CheckNameLength(Folder, Name, FShown);
    FFolder = Folder;
    FStem = StemFor(Folder, Name);
    TidyLeftOvers(FFolder, FStem, FPlace, FShown);
    FFd = CreateLockedPart(FKind, FFolder, FStem + kPartMark, FPartPath, FShown);
}

void TPartSwap::MakePart(const std::string& Folder, const std::string& Stem)
{
    FFolder = Folder;
    FStem = Stem;
    TidyLeftOvers(FFolder, FStem, {}, FShown);
    FFd = CreateLockedPart(FKind, FFolder, FStem + kPartMark, FPartPath, FShown);
}

void TPartSwap::ProbeExchange()
{
    std::string ProbePath;
    const int ProbeFd = CreateLockedPart(FKind, FFolder, FStem + kPartMark, ProbePath, FShown);
    int Error = 0;
    if (Exchange(FPartPath, ProbePath)) {
        // Both are empty: swapped back or not, this run's part is the one
        // its descriptor holds.
        if (!Exchange(FPartPath, ProbePath))
            std::swap(FPartPath, ProbePath);
    } else {
        Error = errno;
    }
    RemoveEmptyPart(FKind, ProbePath);
    ::close(ProbeFd);
    if (Error != 0 && !SwapUnsupported(Error))
        throw TExportError(CannotWrite(FShown, Reason(Error)));
    FExchange = Error == 0 ? TExchange::InOneStep : TExchange::InTwoSteps;
}

std::string TPartSwap::FreeName(const char* Mark) { return UnusedName(FFolder, FStem, Mark); }

bool TPartSwap::LinkAside()
{
    for (int Try = 0; Try < kTempTries; ++Try) {
        const std::string Kept = FFolder + "/" + FStem + kKeptMark + RandomTail();
        if (::link(FPlace.c_str(), Kept.c_str()) == 0) {
            FKeptPath = Kept;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TPartSwap::CopyAside()
{
    // Copied as a part first, so that a copy cut short is never taken for
    // the old file.
    const int In = ::open(FPlace.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (In < 0)
        return false;
    std::string CopyPath;
    int Out = -1;
    try {
        Out = CreateLockedPart(TPartKind::File, FFolder, FStem + kPartMark, CopyPath, FShown);
    } catch (const TExportError&) {
        ::close(In);
        return false;
    }
    std::vector<char> Chunk(kCopyChunkBytes);
    bool Copied = true;
    for (;;) {
        const ssize_t Read = ::read(In, Chunk.data(), Chunk.size());
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0) {
            Copied = Read == 0;
            break;
        }
        if (WriteFully(Out, Chunk.data(), static_cast<std::size_t>(Read)) != 0) {
            Copied = false;
            break;
        }
    }
    struct stat Old {};
    Copied = Copied && ::fstat(In, &Old) == 0 && ::fchmod(Out, Old.st_mode & 07777) == 0 && ::fsync(Out) == 0;
    ::close(In);
    const std::string Kept = Copied ? FreeName(kKeptMark) : std::string();
    if (Kept.empty() || !RenameToFree(CopyPath, Kept)) {
        ::unlink(CopyPath.c_str());
        ::close(Out);
        return false;
    }
    // The copy stays locked as the old file would be.
    CloseIfOpen(FOldFd);
    FOldFd = Out;
    FKeptPath = Kept;
    return true;
}

void TPartSwap::PlaceFile()
{
    FOldFd = LockInPlace(FPlace);
    if (LinkAside() || CopyAside()) {
        // The old file has its kept name: the new one replaces it in place
        // in one step.
        if (::rename(FPartPath.c_str(), FPlace.c_str()) != 0) {
            const int Error = errno;
            ::unlink(FKeptPath.c_str());
            FKeptPath.clear();
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FShown, Reason(Error)));
        }
        return;
    }
    // Neither a link nor a copy can be had (a file that cannot be read).
    KeepOldAndPlaceNew();
}

void TPartSwap::PlaceFolder()
{
    FOldFd = LockInPlace(FPlace);
    if (FExchange == TExchange::InOneStep) {
        // Named after its own inode before the swap, so that whichever of
        // the two the name holds after a kill is known.
        struct stat Mine {};
        if (::fstat(FFd, &Mine) != 0) {
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FShown, Reason(errno)));
        }
        const std::string Swap = FFolder + "/" + FStem + kSwapMark + InodeTail(Mine.st_ino);
        if (!RenameToFree(FPartPath, Swap)) {
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FShown, Reason(errno)));
        }
        FPartPath = Swap;
        if (!Exchange(FPartPath, FPlace)) {
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FShown, Reason(errno)));
        }
        FKeptPath = Swap;
        return;
    }
    KeepOldAndPlaceNew();
}

void TPartSwap::KeepOldAndPlaceNew()
{
    FKeptPath = FreeName(kKeptMark);
    int Error = FKeptPath.empty() ? EEXIST : 0;
    if (Error == 0 && !RenameToFree(FPlace, FKeptPath)) {
        Error = errno;
    } else if (Error == 0 && ::rename(FPartPath.c_str(), FPlace.c_str()) != 0) {
        Error = errno;
        ::rename(FKeptPath.c_str(), FPlace.c_str());
    }
    if (Error != 0) {
        FKeptPath.clear();
        CloseIfOpen(FOldFd);
        throw TExportError(CannotWrite(FShown, Reason(Error)));
    }
}

void TPartSwap::Place(bool Replacing)
{
    if (!Replacing) {
        if (::rename(FPartPath.c_str(), FPlace.c_str()) != 0)
            throw TExportError(CannotWrite(FShown, Reason(errno)));
        FPlaced = true;
        return;
    }
    if (FKind == TPartKind::File)
        PlaceFile();
    else
        PlaceFolder();
    FReplaced = true;
    FPlaced = true;
}

std::string TPartSwap::RollBack() noexcept
{
    if (!FPlaced || FSettled || FStuck)
        return {};
    // Said once, so it stays so: the output is left as the message says.
    const auto Stuck = [this](std::string Problem) {
        FStuck = true;
        return Problem;
    };
    const auto KeptForTheNextRun = [&](int Error) {
        return Stuck("cannot put the old " + FName + " back: " + Reason(Error) + "; the new " + FName +
                     " stays, and the old one is kept as " + ShownText(FKeptPath) + ", which the next run on " +
                     FName + " puts back");
    };
    if (!FReplaced) {
        // Nothing was there: the new one goes back to its part, to go.
        if (::rename(FPlace.c_str(), FPartPath.c_str()) != 0)
            return Stuck("cannot take the new " + FName + " back: " + Reason(errno) + "; it stays");
    } else if (FKind == TPartKind::File) {
        if (::rename(FKeptPath.c_str(), FPlace.c_str()) != 0)
            return KeptForTheNextRun(errno);
        // The new file is gone with its last name.
        FPartPath.clear();
    } else if (FExchange == TExchange::InOneStep) {
        // Swapped back, the new folder is at the part's name again.
        if (!Exchange(FKeptPath, FPlace))
            return KeptForTheNextRun(errno);
    } else {
        if (!RenameToFree(FPlace, FPartPath))
            return KeptForTheNextRun(errno);
        if (::rename(FKeptPath.c_str(), FPlace.c_str()) != 0) {
            const int Error = errno;
            ::rename(FPartPath.c_str(), FPlace.c_str());
            return KeptForTheNextRun(Error);
        }
    }
    FKeptPath.clear();
    CloseIfOpen(FOldFd);
    FReplaced = false;
    FPlaced = false;
    return {};
}

std::string TPartSwap::Settle()
{
    if (FSettled)
        return {};
    FSettled = true;
    std::string Problem;
    if (FReplaced) {
        // The old one first becomes a part, so that if its removal is cut
        // short what is left is never put back over the new one.
        std::string Retired = FreeName(kPartMark);
        if (Retired.empty() || !RenameToFree(FKeptPath, Retired)) {
            const int Error = Retired.empty() ? EEXIST : errno;
            if (FKind == TPartKind::File && ::unlink(FKeptPath.c_str()) == 0) {
                Retired.clear();
            } else {
                Problem = FName + " is written, but its old copy cannot be removed: " + Reason(Error) +
                          "; it is kept as " + ShownText(FKeptPath) + ", which the next run on " + FName +
                          " puts back";
                Retired.clear();
            }
        }
        if (!Retired.empty())
            if (const int Error = RemovePart(FKind, Retired); Error != 0)
                Problem = FName + " is written, but its old copy cannot be removed: " + Reason(Error) +
                          "; it is left as " + ShownText(Retired) + ", which the next run on " + FName + " removes";
    } else if (!FPlaced) {
        if (const int Error = RemovePart(FKind, FPartPath); Error != 0)
            Problem = FName + " is written, but its temporary copy cannot be removed: " + Reason(Error) +
                      "; it is left as " + ShownText(FPartPath);
    }
    CloseIfOpen(FOldFd);
    return Problem;
}
