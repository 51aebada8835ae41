#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportError.h"
#include "ShownName.h"

namespace fs = std::filesystem;

namespace {

// Symbolic links followed in a row before giving up, as the kernel does.
constexpr int kMaxLinks = 40;
// The longest file name when the file system does not say.
constexpr long kDefaultNameMax = 255;
// What mkstemp and mkdtemp put in place of the template's Xs.
constexpr const char* kUniqueTail = "XXXXXX";
constexpr std::size_t kUniqueLength = 6;
// Marks a temporary file as an unfinished output.
constexpr const char* kPartMark = ".part-";
// The temporary file of an output written into a stream lives here.
constexpr const char* kStreamTempPrefix = ".torumika-export.part-";
constexpr std::size_t kCopyChunkBytes = 1 << 20;
// Tries at a temporary name before giving up; a clash needs another run
// cleaning up the same place at the same moment.
constexpr int kTempTries = 8;

// The mode a file or folder would get if created the ordinary way:
// mkstemp and mkdtemp make them private to the owner.
mode_t OrdinaryMode(mode_t Full)
{
    static const mode_t Mask = [] {
        const mode_t Old = ::umask(0);
        ::umask(Old);
        return Old;
    }();
    return Full & ~Mask;
}

// The permission bits a replacement keeps; set-user and set-group bits are
// not carried over to a file this program wrote.
constexpr mode_t kKeptModeBits = 01777;

std::string Reason(int Error) { return std::strerror(Error); }

// The folder part and the name part of a path, as bytes.
struct TSplitPath {
    std::string Folder;
    std::string Name;
};

TSplitPath SplitPath(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return {".", Path};
    return {Slash == 0 ? std::string("/") : Path.substr(0, Slash), Path.substr(Slash + 1)};
}

// Follows symbolic links at Path until it reaches something that is not
// one, or a name that does not exist yet. Error is set on a loop.
std::string ResolveLinks(std::string Path, int& Error)
{
    Error = 0;
    for (int Followed = 0; Followed <= kMaxLinks; ++Followed) {
        struct stat Info {};
        if (::lstat(Path.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
            return Path;
        std::vector<char> Target(static_cast<std::size_t>(Info.st_size > 0 ? Info.st_size : PATH_MAX) + 1);
        const ssize_t Length = ::readlink(Path.c_str(), Target.data(), Target.size());
        if (Length < 0 || static_cast<std::size_t>(Length) >= Target.size())
            return Path;
        const std::string To(Target.data(), static_cast<std::size_t>(Length));
        if (To.starts_with('/')) {
            Path = To;
        } else {
            Path = SplitPath(Path).Folder + "/" + To;
        }
    }
    Error = ELOOP;
    return Path;
}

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

// True when Path is the root of a mounted file system, which no rename can
// move or replace.
bool IsMountPoint(const std::string& Path)
{
    struct statx Info {};
    if (::statx(AT_FDCWD, Path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &Info) == 0 &&
        (Info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (Info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat Own {}, Parent{};
    return ::lstat(Path.c_str(), &Own) == 0 && ::stat((Path + "/..").c_str(), &Parent) == 0 &&
           Own.st_dev != Parent.st_dev;
}

// The errors of a file system that cannot exchange two names in one step.
bool SwapUnsupported(int Error) { return Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP; }

bool Exchange(const std::string& First, const std::string& Second)
{
    return ::renameat2(AT_FDCWD, First.c_str(), AT_FDCWD, Second.c_str(), RENAME_EXCHANGE) == 0;
}

// Holds a lock on what Path names, so that no other run takes it for a
// left-over while it waits aside under a temporary name; -1 when it cannot
// be opened.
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

// The start of the temporary names for an output called Name in Folder:
// hidden, marked as unfinished, and short enough that the whole name stays
// within the file system's limit. A long name is cut, but never inside a
// UTF-8 character.
std::string TempPrefix(const std::string& Folder, const std::string& Name)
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

bool IsTempName(const std::string& Name, const std::string& Prefix)
{
    return Name.size() == Prefix.size() + kUniqueLength && Name.starts_with(Prefix);
}

// Removes what killed runs left in Folder under Prefix. A run holds a lock
// on its temporary file or folder for as long as it lives, so one whose lock
// can be taken is left over.
void RemoveStaleTemporaries(const std::string& Folder, const std::string& Prefix)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> Dir(::opendir(Folder.c_str()), &::closedir);
    if (!Dir)
        return;
    std::vector<std::string> Stale;
    while (const dirent* Entry = ::readdir(Dir.get())) {
        const std::string Name = Entry->d_name;
        if (!IsTempName(Name, Prefix))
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

// Creates a temporary file (or folder) named Prefix and six characters in
// Folder, and locks it for the life of the returned descriptor.
int CreateLockedTemp(const std::string& Folder, const std::string& Prefix, bool IsFolder, std::string& Path,
                     const std::string& Name)
{
    for (int Try = 0; Try < kTempTries; ++Try) {
        const std::string Template = Folder + "/" + Prefix + kUniqueTail;
        std::vector<char> Buffer(Template.begin(), Template.end());
        Buffer.push_back('\0');
        int Fd = -1;
        if (IsFolder) {
            if (::mkdtemp(Buffer.data()) == nullptr)
                throw TExportError(CannotWrite(Name, Reason(errno)));
            Fd = ::open(Buffer.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            Fd = ::mkostemp(Buffer.data(), O_CLOEXEC);
            if (Fd < 0)
                throw TExportError(CannotWrite(Name, Reason(errno)));
        }
        if (Fd < 0)
            throw TExportError(CannotWrite(Name, Reason(errno)));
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
    throw TExportError(CannotWrite(Name, "no temporary name could be had beside it"));
}

std::string TempFolderForStreams()
{
    const char* Folder = std::getenv("TMPDIR");
    return Folder && *Folder ? Folder : "/tmp";
}

} // namespace

int WriteFully(int Fd, const void* Bytes, std::size_t Size)
{
    const auto* Next = static_cast<const char*>(Bytes);
    while (Size > 0) {
        const ssize_t Written = ::write(Fd, Next, Size);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written < 0)
            return errno;
        if (Written == 0)
            return ENOSPC;
        Next += Written;
        Size -= static_cast<std::size_t>(Written);
    }
    return 0;
}

void WriteNewFile(const std::string& File, const void* Bytes, std::size_t Size, const std::string& Name)
{
    const int Fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd < 0)
        throw TExportError(CannotWrite(Name, Reason(errno)));
    const int Error = WriteFully(Fd, Bytes, Size);
    const int CloseError = ::close(Fd) == 0 ? 0 : errno;
    if (Error != 0 || CloseError != 0)
        throw TExportError(CannotWrite(Name, Reason(Error != 0 ? Error : CloseError)));
}

bool TOutputIdentity::SameAs(const TOutputIdentity& Other) const
{
    if (Exists && Other.Exists && Device == Other.Device && Inode == Other.Inode)
        return true;
    return Where == Other.Where;
}

bool TOutputIdentity::Inside(const TOutputIdentity& Folder) const
{
    return Where.starts_with(Folder.Where == "/" ? Folder.Where : Folder.Where + "/");
}

TOutputIdentity IdentifyOutput(const std::string& Path)
{
    TOutputIdentity Identity;
    struct stat Info {};
    std::string Place = Path;
    if (::stat(Path.c_str(), &Info) == 0) {
        Identity.Exists = true;
        Identity.Device = Info.st_dev;
        Identity.Inode = Info.st_ino;
    }
    if (!Identity.Exists || S_ISREG(Info.st_mode) || S_ISDIR(Info.st_mode)) {
        int Error = 0;
        Place = ResolveLinks(Path, Error);
    }
    while (Place.size() > 1 && Place.back() == '/')
        Place.pop_back();
    auto [Folder, Name] = SplitPath(Place);
    if (Name == "." || Name == "..") {
        Folder = Place;
        Name.clear();
    }
    if (char* Real = ::realpath(Folder.c_str(), nullptr)) {
        const std::string Resolved = Real;
        std::free(Real);
        Identity.Where = Name.empty() ? Resolved : (Resolved == "/" ? "/" : Resolved + "/") + Name;
    } else {
        Identity.Where = Place;
    }
    return Identity;
}

TAtomicFile::TAtomicFile(std::string Path) : FPath(std::move(Path))
{
    struct stat Info {};
    if (::stat(FPath.c_str(), &Info) == 0) {
        if (S_ISDIR(Info.st_mode))
            throw TExportError(CannotWrite(FPath, "it is a folder"));
        if (S_ISSOCK(Info.st_mode))
            throw TExportError(CannotWrite(FPath, "it is a socket, not a file"));
        FStream = !S_ISREG(Info.st_mode);
    } else if (errno != ENOENT) {
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    }

    if (FStream) {
        FPlace = FPath;
        const std::string Folder = TempFolderForStreams();
        RemoveStaleTemporaries(Folder, kStreamTempPrefix);
        FFd = CreateLockedTemp(Folder, kStreamTempPrefix, false, FTempPath, FPath);
        return;
    }

    if (FPath.ends_with('/'))
        throw TExportError(CannotWrite(FPath, "the name is a folder, not a file"));
    int Error = 0;
    FPlace = ResolveLinks(FPath, Error);
    if (Error != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error)));
    if (::lstat(FPlace.c_str(), &Info) == 0 && S_ISREG(Info.st_mode)) {
        FReplacing = true;
        FMode = Info.st_mode & kKeptModeBits;
        FOwner = Info.st_uid;
        FGroup = Info.st_gid;
    }
    const auto [Folder, Name] = SplitPath(FPlace);
    CheckNameLength(Folder, Name, FPath);
    const std::string Prefix = TempPrefix(Folder, Name);
    RemoveStaleTemporaries(Folder, Prefix);
    FFd = CreateLockedTemp(Folder, Prefix, false, FTempPath, FPath);
}

TAtomicFile::~TAtomicFile()
{
    RollBack();
    if (!FCommitted && !FTempPath.empty())
        ::unlink(FTempPath.c_str());
    CloseIfOpen(FOldFd);
    if (FFd >= 0)
        ::close(FFd);
}

void TAtomicFile::WriteAll(const void* Bytes, std::size_t Size)
{
    if (::ftruncate(FFd, 0) != 0 || ::lseek(FFd, 0, SEEK_SET) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    if (const int Error = WriteFully(FFd, Bytes, Size); Error != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error)));
}

void TAtomicFile::Verify()
{
    if (FVerified)
        return;
    if (::fsync(FFd) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    FVerified = true;
}

void TAtomicFile::CommitStream()
{
    const int Out = ::open(FPlace.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (Out < 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    std::vector<char> Chunk(kCopyChunkBytes);
    off_t Offset = 0;
    int Error = 0;
    for (;;) {
        const ssize_t Read = ::pread(FFd, Chunk.data(), Chunk.size(), Offset);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0) {
            Error = Read < 0 ? errno : 0;
            break;
        }
        Offset += Read;
        if ((Error = WriteFully(Out, Chunk.data(), static_cast<std::size_t>(Read))) != 0)
            break;
    }
    const int CloseError = ::close(Out) == 0 ? 0 : errno;
    if (Error != 0 || CloseError != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error != 0 ? Error : CloseError)));
}

void TAtomicFile::Commit()
{
    Place();
    Settle();
}

void TAtomicFile::Place()
{
    if (FPlaced || FCommitted)
        return;
    Verify();
    if (FStream) {
        CommitStream();
        FPlaced = true;
        return;
    }
    // The owner first: changing it may clear mode bits.
    if (FReplacing && ::fchown(FFd, FOwner, FGroup) != 0)
        ::fchown(FFd, static_cast<uid_t>(-1), FGroup);
    if (::fchmod(FFd, FReplacing ? FMode : OrdinaryMode(0666)) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    struct stat Info {};
    if (::lstat(FPlace.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode))
        throw TExportError(CannotWrite(FPath, "it is a folder"));
    if (FReplacing) {
        FOldFd = LockInPlace(FPlace);
        if (Exchange(FTempPath, FPlace)) {
            FOldAside = true;
            FPlaced = true;
            return;
        }
        int Error = errno;
        if (!SwapUnsupported(Error)) {
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FPath, Reason(Error)));
        }
        // Where names cannot be exchanged (exFAT, FAT) the old file moves
        // aside to a temporary name first, the new one into its place.
        const auto [Folder, Name] = SplitPath(FPlace);
        ::close(CreateLockedTemp(Folder, TempPrefix(Folder, Name), false, FAsidePath, FPath));
        Error = 0;
        if (::rename(FPlace.c_str(), FAsidePath.c_str()) != 0) {
            Error = errno;
            ::unlink(FAsidePath.c_str());
        } else if (::rename(FTempPath.c_str(), FPlace.c_str()) != 0) {
            Error = errno;
            ::rename(FAsidePath.c_str(), FPlace.c_str());
        }
        if (Error != 0) {
            CloseIfOpen(FOldFd);
            FAsidePath.clear();
            throw TExportError(CannotWrite(FPath, Reason(Error)));
        }
        FOldAside = true;
        FPlaced = true;
        return;
    }
    if (::rename(FTempPath.c_str(), FPlace.c_str()) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    FPlaced = true;
}

void TAtomicFile::RollBack() noexcept
{
    if (!FPlaced || FCommitted || FStream)
        return;
    if (FOldAside && !FAsidePath.empty()) {
        if (::rename(FPlace.c_str(), FTempPath.c_str()) == 0 && ::rename(FAsidePath.c_str(), FPlace.c_str()) == 0)
            FOldAside = false;
    } else if (FOldAside) {
        // The old file is kept where it waits, rather than lost, if it
        // cannot be put back.
        if (Exchange(FTempPath, FPlace))
            FOldAside = false;
        else
            FTempPath.clear();
    } else if (!FReplacing) {
        ::rename(FPlace.c_str(), FTempPath.c_str());
    }
    CloseIfOpen(FOldFd);
    FPlaced = false;
}

void TAtomicFile::Settle()
{
    if (FCommitted)
        return;
    if (FOldAside || FStream)
        ::unlink((FAsidePath.empty() ? FTempPath : FAsidePath).c_str());
    CloseIfOpen(FOldFd);
    FCommitted = true;
}

TAtomicFolder::TAtomicFolder(std::string Path, bool (*IsOwnFile)(const std::string& Name))
    : FPath(std::move(Path)), FIsOwnFile(IsOwnFile)
{
    std::string Trimmed = FPath;
    while (Trimmed.size() > 1 && Trimmed.back() == '/')
        Trimmed.pop_back();
    int Error = 0;
    FPlace = ResolveLinks(Trimmed, Error);
    if (Error != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error)));
    const auto [Folder, Name] = SplitPath(FPlace);
    CheckNameLength(Folder, Name, FPath);
    CheckReplaceable();
    if (Name.empty() || Name == "." || Name == "..")
        throw TExportError(CannotWrite(FPath, "name the folder itself, not . or .."));
    const std::string Prefix = TempPrefix(Folder, Name);
    RemoveStaleTemporaries(Folder, Prefix);
    FFd = CreateLockedTemp(Folder, Prefix, true, FTempPath, FPath);
    struct stat Old {};
    if (::stat(FPlace.c_str(), &Old) == 0 && S_ISDIR(Old.st_mode))
        ProbeSwap();
}

TAtomicFolder::~TAtomicFolder()
{
    RollBack();
    if (!FCommitted && !FTempPath.empty()) {
        std::error_code Ignored;
        fs::remove_all(FTempPath, Ignored);
    }
    CloseIfOpen(FOldFd);
    if (FFd >= 0)
        ::close(FFd);
}

void TAtomicFolder::ProbeSwap()
{
    const auto [Folder, Name] = SplitPath(FPlace);
    std::string ProbePath;
    const int ProbeFd = CreateLockedTemp(Folder, TempPrefix(Folder, Name), true, ProbePath, FPath);
    int Error = 0;
    if (Exchange(FTempPath, ProbePath)) {
        // Both are empty: swapped back or not, this run's folder is the one
        // its descriptor holds.
        if (!Exchange(FTempPath, ProbePath))
            std::swap(FTempPath, ProbePath);
    } else {
        Error = errno;
    }
    ::rmdir(ProbePath.c_str());
    ::close(ProbeFd);
    if (Error == 0)
        return;
    if (!SwapUnsupported(Error))
        throw TExportError(CannotWrite(FPath, Reason(Error)));
    FSwapInOneStep = false;
}

void TAtomicFolder::CheckReplaceable() const
{
    std::error_code Error;
    const fs::file_status Status = fs::symlink_status(FPlace, Error);
    if (!fs::exists(Status))
        return;
    if (!fs::is_directory(Status))
        throw TExportError(CannotWrite(FPath, "it exists and is not a folder"));
    if (IsMountPoint(FPlace))
        throw TExportError(CannotWrite(FPath, "it is a mount point, which cannot be replaced"));
    for (const fs::directory_entry& Entry : fs::directory_iterator(FPlace, Error)) {
        if (!Entry.is_regular_file() || !FIsOwnFile(Entry.path().filename().string()))
            throw TExportError(CannotWrite(FPath, "the folder holds other files (" +
                                                      ShownName(Entry.path().filename().string()) +
                                                      "); not replacing it"));
    }
    if (Error)
        throw TExportError(CannotWrite(FPath, Error.message()));
}

void TAtomicFolder::Verify()
{
    if (FVerified)
        return;
    // One call flushes every file written into the folder; each frame on its
    // own would cost a disk round trip per frame.
    if (::syncfs(FFd) != 0 || ::fsync(FFd) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    CheckReplaceable();
    FVerified = true;
}

void TAtomicFolder::Commit()
{
    Place();
    Settle();
}

void TAtomicFolder::Place()
{
    if (FPlaced || FCommitted)
        return;
    Verify();
    struct stat Old {};
    const bool Replacing = ::stat(FPlace.c_str(), &Old) == 0 && S_ISDIR(Old.st_mode);
    if (::fchmod(FFd, Replacing ? (Old.st_mode & kKeptModeBits) : OrdinaryMode(0777)) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    if (!Replacing) {
        if (::rename(FTempPath.c_str(), FPlace.c_str()) != 0)
            throw TExportError(CannotWrite(FPath, Reason(errno)));
        FPlaced = true;
        return;
    }
    FOldFd = LockInPlace(FPlace);
    if (FSwapInOneStep) {
        // Swap the two folders in one step; the old one then sits at the
        // temporary name.
        if (!Exchange(FTempPath, FPlace)) {
            const int Error = errno;
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FPath, Reason(Error)));
        }
        FAsidePath = FTempPath;
    } else {
        // The old folder moves aside to a free temporary name, the new one
        // into its place.
        const auto [Folder, Name] = SplitPath(FPlace);
        const int AsideFd = CreateLockedTemp(Folder, TempPrefix(Folder, Name), true, FAsidePath, FPath);
        ::rmdir(FAsidePath.c_str());
        ::close(AsideFd);
        int Error = 0;
        if (::rename(FPlace.c_str(), FAsidePath.c_str()) != 0) {
            Error = errno;
        } else if (::rename(FTempPath.c_str(), FPlace.c_str()) != 0) {
            Error = errno;
            ::rename(FAsidePath.c_str(), FPlace.c_str());
        }
        if (Error != 0) {
            CloseIfOpen(FOldFd);
            throw TExportError(CannotWrite(FPath, Reason(Error)));
        }
    }
    FReplaced = true;
    FPlaced = true;
}

void TAtomicFolder::RollBack() noexcept
{
    if (!FPlaced || FCommitted)
        return;
    if (!FReplaced) {
        ::rename(FPlace.c_str(), FTempPath.c_str());
    } else if (FSwapInOneStep) {
        if (!Exchange(FTempPath, FPlace))
            FTempPath.clear();
    } else if (::rename(FPlace.c_str(), FTempPath.c_str()) == 0) {
        ::rename(FAsidePath.c_str(), FPlace.c_str());
    }
    CloseIfOpen(FOldFd);
    FReplaced = false;
    FPlaced = false;
}

void TAtomicFolder::Settle()
{
    if (FCommitted)
        return;
    if (FReplaced) {
        std::error_code Ignored;
        fs::remove_all(FAsidePath, Ignored);
    }
    CloseIfOpen(FOldFd);
    FCommitted = true;
}
