// Replacing a name with a part prepared beside it, in a way that can be
// taken back until the whole set of outputs is in place.
#include "PartSwap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportError.h"
#include "PathNames.h"

namespace fs = std::filesystem;

namespace {

// The longest file name when the file system does not say.
constexpr long kDefaultNameMax = 255;
// What mkstemp and mkdtemp put in place of the template's Xs.
constexpr const char* kUniqueTail = "XXXXXX";
constexpr std::size_t kUniqueLength = 6;
// Marks a part as an unfinished output.
constexpr const char* kPartMark = ".part-";
// Tries at a part name before giving up; a clash needs another run cleaning
// up the same place at the same moment.
constexpr int kTempTries = 8;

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

// Holds a lock on what Path names, so that no other run takes it for a
// left-over while it waits aside under a part name; -1 when it cannot be
// opened.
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

// Removes a part with whatever it holds.
void RemovePart(TPartKind Kind, const std::string& Path)
{
    if (Kind == TPartKind::Folder) {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    } else {
        ::unlink(Path.c_str());
    }
}

// Removes a part that holds nothing.
void RemoveEmptyPart(TPartKind Kind, const std::string& Path)
{
    if (Kind == TPartKind::Folder)
        ::rmdir(Path.c_str());
    else
        ::unlink(Path.c_str());
}

// The start of the part names for an output called Name in Folder: hidden,
// marked as unfinished, and short enough that the whole name stays within
// the file system's limit. A long name is cut, but never inside a UTF-8
// character.
std::string PartPrefix(const std::string& Folder, const std::string& Name)
{
    const std::size_t Room =
        static_cast<std::size_t>(NameMax(Folder)) - 1 - std::strlen(kPartMark) - kUniqueLength;
    std::size_t Keep = std::min(Name.size(), Room);
    while (Keep > 0 && Keep < Name.size() && (static_cast<unsigned char>(Name[Keep]) & 0xC0u) == 0x80u)
        --Keep;
    std::string Prefix(".");
    Prefix.append(Name, 0, Keep);
    Prefix += kPartMark;
    return Prefix;
}

bool IsPartName(const std::string& Name, const std::string& Prefix)
{
    return Name.size() == Prefix.size() + kUniqueLength && Name.starts_with(Prefix);
}

// Removes what killed runs left in Folder under Prefix. A run holds a lock
// on its part for as long as it lives, so one whose lock can be taken is
// left over.
void RemoveStaleParts(const std::string& Folder, const std::string& Prefix)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> Dir(::opendir(Folder.c_str()), &::closedir);
    if (!Dir)
        return;
    while (const dirent* Entry = ::readdir(Dir.get())) {
        const std::string Name = Entry->d_name;
        if (!IsPartName(Name, Prefix))
            continue;
        const int Fd =
            ::openat(::dirfd(Dir.get()), Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (Fd < 0)
            continue;
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat Info {};
            if (::fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode)) {
                std::error_code Ignored;
                fs::remove_all(Folder + "/" + Name, Ignored);
            } else {
                ::unlinkat(::dirfd(Dir.get()), Name.c_str(), 0);
            }
        }
        ::close(Fd);
    }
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
        } else {
            Fd = ::mkostemp(Buffer.data(), O_CLOEXEC);
            if (Fd < 0)
                throw TExportError(CannotWrite(Shown, Reason(errno)));
        }
        if (Fd < 0)
            throw TExportError(CannotWrite(Shown, Reason(errno)));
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

} // namespace

TPartSwap::TPartSwap(TPartKind Kind, const std::string& Shown)
    : FKind(Kind), FShown(Shown),
      FExchange(Kind == TPartKind::Folder ? TExchange::InOneStep : TExchange::TryFirst)
{
}

TPartSwap::~TPartSwap()
{
    RollBack();
    if (!FSettled && !FPartPath.empty())
        RemovePart(FKind, FPartPath);
    CloseIfOpen(FOldFd);
    CloseIfOpen(FFd);
}

void TPartSwap::MakePartBeside(std::string Place)
{
    FPlace = std::move(Place);
    const auto [Folder, Name] = SplitPath(FPlace);
    CheckNameLength(Folder, Name, FShown);
    MakePart(Folder, PartPrefix(Folder, Name));
}

void TPartSwap::MakePart(const std::string& Folder, const std::string& Prefix)
{
    FFolder = Folder;
    FPrefix = Prefix;
    RemoveStaleParts(FFolder, FPrefix);
    FFd = CreateLockedPart(FKind, FFolder, FPrefix, FPartPath, FShown);
}

void TPartSwap::ProbeExchange()
{
    std::string ProbePath;
    const int ProbeFd = CreateLockedPart(FKind, FFolder, FPrefix, ProbePath, FShown);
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

void TPartSwap::TakeAsideName()
{
    const int Fd = CreateLockedPart(FKind, FFolder, FPrefix, FAsidePath, FShown);
    // A file is renamed onto the empty file that holds the name; a folder
    // onto a free name.
    if (FKind == TPartKind::Folder)
        ::rmdir(FAsidePath.c_str());
    ::close(Fd);
}

void TPartSwap::Place(bool Replacing)
{
    if (!Replacing) {
        if (::rename(FPartPath.c_str(), FPlace.c_str()) != 0)
            throw TExportError(CannotWrite(FShown, Reason(errno)));
        FPlaced = true;
        return;
    }
    FOldFd = LockInPlace(FPlace);
    if (FExchange != TExchange::InTwoSteps) {
        // The two swap names in one step; the old one then waits at the
        // part's name.
        if (Exchange(FPartPath, FPlace)) {
            FReplaced = true;
            FPlaced = true;
            return;
        }
        const int Error = errno;
        if (FExchange == TExchange::InOneStep || !SwapUnsupported(Error)) {
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FShown, Reason(Error)));
        }
    }
    // The old one moves aside to a free part name, the new one into its
    // place.
    TakeAsideName();
    int Error = 0;
    if (::rename(FPlace.c_str(), FAsidePath.c_str()) != 0) {
        Error = errno;
        if (FKind == TPartKind::File)
            ::unlink(FAsidePath.c_str());
    } else if (::rename(FPartPath.c_str(), FPlace.c_str()) != 0) {
        Error = errno;
        ::rename(FAsidePath.c_str(), FPlace.c_str());
    }
    if (Error != 0) {
        CloseIfOpen(FOldFd);
        FAsidePath.clear();
        throw TExportError(CannotWrite(FShown, Reason(Error)));
    }
    FReplaced = true;
    FPlaced = true;
}

void TPartSwap::RollBack() noexcept
{
    if (!FPlaced || FSettled)
        return;
    if (!FReplaced) {
        ::rename(FPlace.c_str(), FPartPath.c_str());
    } else if (FAsidePath.empty()) {
        // The old one is kept where it waits, rather than lost, if the two
        // cannot swap back.
        if (!Exchange(FPartPath, FPlace))
            FPartPath.clear();
    } else if (::rename(FPlace.c_str(), FPartPath.c_str()) == 0) {
        ::rename(FAsidePath.c_str(), FPlace.c_str());
    }
    CloseIfOpen(FOldFd);
    FReplaced = false;
    FPlaced = false;
}

void TPartSwap::Settle()
{
    if (FSettled)
        return;
    if (FReplaced)
        RemovePart(FKind, FAsidePath.empty() ? FPartPath : FAsidePath);
    else if (!FPlaced)
        RemovePart(FKind, FPartPath);
    CloseIfOpen(FOldFd);
    FSettled = true;
}
