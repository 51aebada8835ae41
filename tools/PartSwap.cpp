// Replacing a name with a part prepared beside it, in a way that can be
// taken back until the whole set of outputs is in place, and that a kill at
// any moment leaves to be finished by the next run without losing a file.
#include "PartSwap.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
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
// Beside a kept name with the same tail: the old one is on its way out, as
// a part is, though it could not be renamed one.
constexpr const char* kDoneMark = ".done-";
constexpr std::size_t kMarkLength = 6;
// A name too long to be kept whole in the names beside it is cut, and ends
// in "~" and a hash of the whole name, in hexadecimal, so that two names
// with the same start never share the names beside them.
constexpr std::size_t kHashLength = 16;
// How a probe for the folder's handling of case is named.
constexpr const char* kProbeStem = ".torumika-export";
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

// Removes a part that holds nothing, trying twice; returns 0 or the error
// number.
int RemoveEmptyPart(TPartKind Kind, const std::string& Path)
{
    int Error = 0;
    for (int Try = 0; Try < 2; ++Try) {
        if ((Kind == TPartKind::Folder ? ::rmdir(Path.c_str()) : ::unlink(Path.c_str())) == 0 ||
            errno == ENOENT)
            return 0;
        Error = errno;
    }
    return Error;
}

// FNV-1a of the name's bytes, with ASCII letters taken as small where the
// folder folds case.
std::uint64_t NameHash(const std::string& Name, bool FoldsCase)
{
    constexpr std::uint64_t kOffset = 14695981039346656037ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t Hash = kOffset;
    for (const char Char : Name) {
        auto Byte = static_cast<unsigned char>(Char);
        if (FoldsCase && Byte >= 'A' && Byte <= 'Z')
            Byte = static_cast<unsigned char>(Byte - 'A' + 'a');
        Hash = (Hash ^ Byte) * kPrime;
    }
    return Hash;
}

// The start of every name beside an output called Name in Folder: hidden,
// and short enough that the longest mark and tail keep the whole name
// within the file system's limit. A name too long for that is cut, never
// inside a UTF-8 character, and ends in a hash of the whole name.
std::string StemFor(const std::string& Folder, const std::string& Name, bool FoldsCase)
{
    const std::size_t Room =
        static_cast<std::size_t>(NameMax(Folder)) - 1 - kMarkLength - std::max(kUniqueLength, kInodeLength);
    std::string Stem(".");
    if (Name.size() <= Room)
        return Stem + Name;
    std::size_t Keep = Room - 1 - kHashLength;
    while (Keep > 0 && (static_cast<unsigned char>(Name[Keep]) & 0xC0u) == 0x80u)
        --Keep;
    Stem.append(Name, 0, Keep);
    char Hash[kHashLength + 2];
    std::snprintf(Hash, sizeof Hash, "~%016llx", static_cast<unsigned long long>(NameHash(Name, FoldsCase)));
    return Stem + Hash;
}

// The name with the case of its ASCII letters turned over.
std::string OtherCase(std::string Name)
{
    for (char& Char : Name)
        if ((Char >= 'a' && Char <= 'z') || (Char >= 'A' && Char <= 'Z'))
            Char = static_cast<char>(Char ^ 0x20);
    return Name;
}

bool SameEntry(const std::string& First, const std::string& Second)
{
    struct stat One {
    }, Two{};
    return ::lstat(First.c_str(), &One) == 0 && ::lstat(Second.c_str(), &Two) == 0 &&
           One.st_dev == Two.st_dev && One.st_ino == Two.st_ino;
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
enum class TLeftOver { None, Part, Kept, Swap, Done };

struct TNamed {
    TLeftOver Kind = TLeftOver::None;
    // Of a swapped folder: the inode it has while it is the new one.
    unsigned long long NewInode = 0;
    // What follows the mark.
    std::string Tail;
};

TNamed Classify(const std::string& Name, const std::string& Stem)
{
    if (!Name.starts_with(Stem) || Name.size() < Stem.size() + kMarkLength)
        return {};
    const std::string Mark = Name.substr(Stem.size(), kMarkLength);
    const std::string Tail = Name.substr(Stem.size() + kMarkLength);
    if (Mark == kPartMark && Tail.size() == kUniqueLength)
        return {TLeftOver::Part, 0, Tail};
    if (Mark == kKeptMark && Tail.size() == kUniqueLength)
        return {TLeftOver::Kept, 0, Tail};
    if (Mark == kDoneMark && (Tail.size() == kUniqueLength || Tail.size() == kInodeLength))
        return {TLeftOver::Done, 0, Tail};
    TNamed Swap{TLeftOver::Swap, 0, Tail};
    if (Mark == kSwapMark && Tail.size() == kInodeLength &&
        std::from_chars(Tail.data(), Tail.data() + Tail.size(), Swap.NewInode, 16).ptr == Tail.data() + Tail.size())
        return Swap;
    return {};
}

// What Entry in Folder holds, when it is one of the names beside a place
// with Stem: spelled so, or, where the folder folds case, spelled otherwise
// but naming the same entry.
TNamed Beside(const std::string& Folder, const std::string& Entry, const std::string& Stem, bool FoldsCase)
{
    if (Entry.starts_with(Stem))
        return Classify(Entry, Stem);
    if (!FoldsCase || Entry.size() < Stem.size() + kMarkLength)
        return {};
    const std::string Respelled = Stem + Entry.substr(Stem.size());
    TNamed Named = Classify(Respelled, Stem);
    if (Named.Kind == TLeftOver::None || !SameEntry(Folder + "/" + Entry, Folder + "/" + Respelled))
        return {};
    return Named;
}

// The name that marks the old one kept at Kept as on its way out.
std::string DoneNameFor(const std::string& Kept, const std::string& Stem)
{
    const auto [Folder, Name] = SplitPath(Kept);
    return Folder + "/" + Stem + kDoneMark + Name.substr(Stem.size() + kMarkLength);
}

// Creates a part named Prefix and six characters in Folder, and locks it
// for the life of the returned descriptor.
// Where, when given, says what Folder is, for a part that is not made
// beside the output.
int CreateLockedPart(TPartKind Kind, const std::string& Folder, const std::string& Prefix, std::string& Path,
                     const std::string& Shown, const std::string& Where = {})
{
    const auto Failed = [&](int Error) {
        return TExportError(CannotWrite(Shown, Where.empty() ? Reason(Error)
                                                             : "no temporary file can be made in " + Where +
                                                                   ": " + Reason(Error)));
    };
    for (int Try = 0; Try < kTempTries; ++Try) {
        const std::string Template = Folder + "/" + Prefix + kUniqueTail;
        std::vector<char> Buffer(Template.begin(), Template.end());
        Buffer.push_back('\0');
        int Fd = -1;
        if (Kind == TPartKind::Folder) {
            if (::mkdtemp(Buffer.data()) == nullptr)
                throw Failed(errno);
            Fd = ::open(Buffer.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (Fd < 0) {
                // Made but not held: it is removed here, not left behind.
                const int Error = errno;
                ::rmdir(Buffer.data());
                throw Failed(Error);
            }
        } else {
            Fd = ::mkostemp(Buffer.data(), O_CLOEXEC);
            if (Fd < 0)
                throw Failed(errno);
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
        if (::rename(Aside.c_str(), Place.c_str()) != 0)
            throw TExportError("cannot put back the old " + ShownText(Shown) +
                               " that an interrupted run kept as " + ShownText(Kept) + ": " + Reason(Error) +
                               "; " + ShownText(Shown) +
                               " holds nothing now, and the old one is still kept as " + ShownText(Kept) +
                               ", which the next run on " + ShownText(Shown) + " puts back");
        Fail(Error);
    }
    RemovePart(S_ISDIR(Now.st_mode) ? TPartKind::Folder : TPartKind::File, Aside);
}

// Finishes, for the place Place (empty for parts copied out), what killed
// runs left in Folder under Stem: an old one kept aside goes back, a part
// goes, and so does an old one marked as on its way out. A run holds a
// lock on each of these for as long as it lives, so one whose lock can be
// taken is left over. Throws TExportError.
void TidyLeftOvers(const std::string& Folder, const std::string& Stem, const std::string& Place,
                   const std::string& Shown, bool FoldsCase)
{
    std::vector<std::pair<std::string, TNamed>> Found;
    std::vector<std::string> Done;
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> Dir(::opendir(Folder.c_str()), &::closedir);
        if (!Dir)
            return;
        while (const dirent* Entry = ::readdir(Dir.get())) {
            const TNamed Named = Beside(Folder, Entry->d_name, Stem, FoldsCase);
            if (Named.Kind == TLeftOver::Done)
                Done.push_back(Named.Tail);
            if (Named.Kind != TLeftOver::None)
                Found.emplace_back(Entry->d_name, Named);
        }
    }
    const auto Retired = [&](const TNamed& Named) {
        return (Named.Kind == TLeftOver::Kept || Named.Kind == TLeftOver::Swap) &&
               std::find(Done.begin(), Done.end(), Named.Tail) != Done.end();
    };
    // The old ones first, so that a place is whole again before any part
    // goes, and the marks of those on their way out last.
    std::stable_sort(Found.begin(), Found.end(), [&](const auto& First, const auto& Second) {
        const auto Order = [&](const TNamed& Named) {
            return Named.Kind == TLeftOver::Done                     ? 2
                   : Named.Kind == TLeftOver::Part || Retired(Named) ? 1
                                                                     : 0;
        };
        return Order(First.second) < Order(Second.second);
    });
    for (const auto& [Name, Named] : Found) {
        const std::string Path = Folder + "/" + Name;
        if (Named.Kind == TLeftOver::Done) {
            // Once the old one it marks is gone.
            struct stat Info {};
            const std::string Tail =
                Folder + "/" + Stem + (Named.Tail.size() == kInodeLength ? kSwapMark : kKeptMark);
            if (::lstat((Tail + Named.Tail).c_str(), &Info) != 0 && errno == ENOENT)
                ::unlink(Path.c_str());
            continue;
        }
        int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (Fd < 0)
            continue;
        struct stat Info {};
        const bool LeftOver = ::flock(Fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(Fd, &Info) == 0;
        const TPartKind Kind = S_ISDIR(Info.st_mode) ? TPartKind::Folder : TPartKind::File;
        if (LeftOver && Retired(Named)) {
            // Every output of its run was in place: it is never put back.
            RemovePart(Kind, Path);
        } else if (LeftOver && !Place.empty() && Named.Kind == TLeftOver::Kept) {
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

// Whether names in Folder that differ only in case name one entry (FAT,
// exFAT, NTFS, a case-folding folder of ext4): told by Name, the place,
// where it is there with letters in it, and otherwise by a probe made
// beside it for the purpose. Throws TExportError naming Shown.
bool FoldsCase(const std::string& Folder, const std::string& Name, const std::string& Shown)
{
    const std::string Place = Folder + "/" + Name;
    struct stat Info {};
    if (OtherCase(Name) != Name && ::lstat(Place.c_str(), &Info) == 0)
        return SameEntry(Place, Folder + "/" + OtherCase(Name));
    TidyLeftOvers(Folder, kProbeStem, {}, Shown, false);
    std::string Probe;
    const int Fd =
        CreateLockedPart(TPartKind::File, Folder, std::string(kProbeStem) + kPartMark, Probe, Shown);
    const bool Folds = SameEntry(Probe, Folder + "/" + OtherCase(SplitPath(Probe).Name));
    // One that cannot be removed goes with the next probe here.
    ::unlink(Probe.c_str());
    ::close(Fd);
    return Folds;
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
    FFoldsCase = FoldsCase(Folder, Name, FShown);
    FStem = StemFor(Folder, Name, FFoldsCase);
    TidyLeftOvers(FFolder, FStem, FPlace, FShown, FFoldsCase);
    FFd = CreateLockedPart(FKind, FFolder, FStem + kPartMark, FPartPath, FShown);
}

void TPartSwap::MakePart(const std::string& Folder, const std::string& Stem, const std::string& Where)
{
    FFolder = Folder;
    FStem = Stem;
    TidyLeftOvers(FFolder, FStem, {}, FShown, false);
    FFd = CreateLockedPart(FKind, FFolder, FStem + kPartMark, FPartPath, FShown, Where);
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
    ::close(ProbeFd);
    if (const int Left = RemoveEmptyPart(FKind, ProbePath); Left != 0)
        throw TExportError(
            CannotWrite(FShown, "its trial " + std::string(FKind == TPartKind::Folder ? "folder " : "file ") +
                                    ShownText(ProbePath) + " cannot be removed: " + Reason(Left) +
                                    "; the next run on " + FName + " removes it"));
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
        if (::rename(FKeptPath.c_str(), FPlace.c_str()) != 0) {
            // The old one stays kept, and the place empty.
            const std::string Problem = CannotWrite(FShown, Reason(Error)) + "; nor can the old " + FName +
                                        " go back: " + Reason(errno) + "; " + FName +
                                        " holds nothing now, and the old one is kept as " +
                                        ShownText(FKeptPath) + ", which the next run on " + FName +
                                        " puts back";
            FKeptPath.clear();
            CloseIfOpen(FOldFd);
            throw TExportError(Problem);
        }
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
            if (::rename(FPartPath.c_str(), FPlace.c_str()) != 0)
                return Stuck("cannot put the old " + FName + " back: " + Reason(Error) + "; " + FName +
                             " holds nothing now, and the old one is kept as " + ShownText(FKeptPath) +
                             ", which the next run on " + FName + " puts back");
            return KeptForTheNextRun(Error);
        }
    }
    FKeptPath.clear();
    CloseIfOpen(FOldFd);
    FReplaced = false;
    FPlaced = false;
    return {};
}

std::string TPartSwap::RetireWhereKept(int Error)
{
    if (FKind == TPartKind::File && ::unlink(FKeptPath.c_str()) == 0)
        return {};
    const std::string Problem = FName + " is written, but its old copy cannot be removed: ";
    // Marked as on its way out first, so that what is left of it is never
    // put back over the new one.
    const std::string Done = DoneNameFor(FKeptPath, FStem);
    const int Fd = ::open(Done.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0)
        return Problem + Reason(Error) + "; it is kept as " + ShownText(FKeptPath) +
               ", and cannot be marked as old (" + Reason(errno) + "): remove it, or the next run on " +
               FName + " puts it back";
    ::close(Fd);
    if (const int Left = RemovePart(FKind, FKeptPath); Left != 0)
        return Problem + Reason(Left) + "; it is left as " + ShownText(FKeptPath) +
               ", which the next run on " + FName + " removes";
    ::unlink(Done.c_str());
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
        const std::string Retired = FreeName(kPartMark);
        if (!Retired.empty() && RenameToFree(FKeptPath, Retired)) {
            if (const int Error = RemovePart(FKind, Retired); Error != 0)
                Problem = FName + " is written, but its old copy cannot be removed: " + Reason(Error) +
                          "; it is left as " + ShownText(Retired) + ", which the next run on " + FName +
                          " removes";
        } else {
            Problem = RetireWhereKept(Retired.empty() ? EEXIST : errno);
        }
    } else if (!FPlaced) {
        if (const int Error = RemovePart(FKind, FPartPath); Error != 0)
            Problem = FName + " is written, but its temporary copy cannot be removed: " + Reason(Error) +
                      "; it is left as " + ShownText(FPartPath);
    }
    CloseIfOpen(FOldFd);
    return Problem;
}
