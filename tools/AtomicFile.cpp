// Outputs that appear whole or not at all: a file or a folder made beside
// its target and swapped in, or a stream written into once it is complete.
#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportError.h"
#include "PathNames.h"
#include "ShownText.h"

namespace fs = std::filesystem;

namespace {

// How the temporary file of an output written into a stream is named.
constexpr const char* kStreamTempStem = ".torumika-export";
// One mebibyte at a time, so copying a part into a stream needs the same small memory however
// large the output is.
constexpr std::size_t kCopyChunkBytes = 1 << 20;

// The mode a file or folder would get if created the ordinary way:
// mkstemp and mkdtemp make them private to the owner.
mode_t OrdinaryMode(mode_t Full)
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. The static
    // does this on the first call alone; a later change of the process's mask is not seen here.
    // With a mask of 022, 0666 gives 0644 and 0777 gives 0755.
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

// True when Path is the root of a mounted file system, which no rename can
// move or replace.
bool IsMountPoint(const std::string& Path)
{
    struct statx Info {};
    // The attributes mask says whether the kernel reports this attribute at all. Without that
    // check, an unsupported bit would read as "not a mount point"; instead the device numbers of
    // the path and its parent are compared below.
    if (::statx(AT_FDCWD, Path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &Info) == 0 &&
        (Info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (Info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat Own {}, Parent{};
    return ::lstat(Path.c_str(), &Own) == 0 && ::stat((Path + "/..").c_str(), &Parent) == 0 &&
           Own.st_dev != Parent.st_dev;
}

// The temporary folder, and how messages name it.
std::pair<std::string, std::string> TempFolderForStreams()
{
    // An empty TMPDIR counts as unset.
    const char* Folder = std::getenv("TMPDIR");
    if (Folder && *Folder)
        return {Folder, "the temporary folder " + ShownText(Folder) + " (TMPDIR)"};
    return {"/tmp", "the temporary folder /tmp"};
}

} // namespace

// Returns 0 once every byte is written, otherwise the errno value. A write may take fewer bytes
// than asked, so the loop moves on by what was taken: of 100 bytes with 60 taken, the next call
// offers the last 40.
int WriteFully(int Fd, const void* Bytes, std::size_t Size)
{
    const auto* Next = static_cast<const char*>(Bytes);
    while (Size > 0) {
        const ssize_t Written = ::write(Fd, Next, Size);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written < 0)
            return errno;
        // Nothing taken and no error set: trying again could loop forever, so this is reported as
        // a full disk.
        if (Written == 0)
            return ENOSPC;
        Next += Written;
        Size -= static_cast<std::size_t>(Written);
    }
    return 0;
}

void WriteNewFile(const std::string& File, const void* Bytes, std::size_t Size, const std::string& Name)
{
    // With O_EXCL an existing name, even a dangling link, makes the open fail, so nothing already
    // there is overwritten.
    const int Fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd < 0)
        throw TExportError(CannotWrite(Name, Reason(errno)));
    const int Error = WriteFully(Fd, Bytes, Size);
    // Closed even after a failed write, so the descriptor does not leak. Some file systems report
    // a write error only at close; the earlier error wins in the message.
    const int CloseError = ::close(Fd) == 0 ? 0 : errno;
    if (Error != 0 || CloseError != 0)
        throw TExportError(CannotWrite(Name, Reason(Error != 0 ? Error : CloseError)));
}

TAtomicFile::TAtomicFile(std::string Path) : FPath(std::move(Path)), FPart(TPartKind::File, FPath)
{
    struct stat Info {};
    // This follows links, so a link to a device counts as the device. ENOENT is no error: the
    // output is simply new.
    if (::stat(FPath.c_str(), &Info) == 0) {
        if (S_ISDIR(Info.st_mode))
            throw TExportError(CannotWrite(FPath, "it is a folder"));
        if (S_ISSOCK(Info.st_mode))
            throw TExportError(CannotWrite(FPath, "it is a socket, not a file"));
        // Whatever exists and is neither folder, socket nor regular file, such as a pipe or a
        // terminal, is written into rather than replaced.
        FStream = !S_ISREG(Info.st_mode);
    } else if (errno != ENOENT) {
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    }

    if (FStream) {
        FPlace = FPath;
        const auto [Folder, Where] = TempFolderForStreams();
        FPart.MakePart(Folder, kStreamTempStem, Where);
        return;
    }

    if (FPath.ends_with('/'))
        throw TExportError(CannotWrite(FPath, "the name is a folder, not a file"));
    int Error = 0;
    FPlace = ResolveLinks(FPath, Error);
    if (Error != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error)));
    // Remembered now for Place, which gives them to the new file. A mode of 0104755 is kept as
    // 0755: the mask drops both the file type and the set-user bit.
    if (::lstat(FPlace.c_str(), &Info) == 0 && S_ISREG(Info.st_mode)) {
        FReplacing = true;
        FMode = Info.st_mode & kKeptModeBits;
        FOwner = Info.st_uid;
        FGroup = Info.st_gid;
    }
    FPart.MakePartBeside(FPlace);
}

// Replaces the part's whole content: emptying and rewinding first means a second call leaves no
// tail of a longer earlier one.
void TAtomicFile::WriteAll(const void* Bytes, std::size_t Size)
{
    if (::ftruncate(FPart.Fd(), 0) != 0 || ::lseek(FPart.Fd(), 0, SEEK_SET) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    if (const int Error = WriteFully(FPart.Fd(), Bytes, Size); Error != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error)));
}

void TAtomicFile::Verify()
{
    if (FVerified)
        return;
    // The data must reach the disk before the part takes the target's name; otherwise a crash
    // could leave that name on an incomplete file.
    if (::fsync(FPart.Fd()) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    FVerified = true;
}

void TAtomicFile::CommitStream()
{
    // No O_CREAT: if the stream has vanished since the constructor, this fails instead of leaving
    // an ordinary file there. O_NOCTTY keeps a terminal from becoming the process's controlling
    // one.
    const int Out = ::open(FPlace.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (Out < 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    std::vector<char> Chunk(kCopyChunkBytes);
    off_t Offset = 0;
    int Error = 0;
    for (;;) {
        // Reads at its own offset, since WriteAll leaves the descriptor's position at the end of
        // the data.
        const ssize_t Read = ::pread(FPart.Fd(), Chunk.data(), Chunk.size(), Offset);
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

void TAtomicFile::Place()
{
    // A repeated call does nothing. For a stream this matters most, as its bytes would otherwise
    // be sent twice; the flag is set only after the whole copy succeeded.
    if (FPart.Placed() || FPart.Settled() || FStreamWritten)
        return;
    Verify();
    if (FStream) {
        CommitStream();
        FStreamWritten = true;
        return;
    }
    // The owner first: changing it may clear mode bits.
    if (FReplacing && ::fchown(FPart.Fd(), FOwner, FGroup) != 0)
        ::fchown(FPart.Fd(), static_cast<uid_t>(-1), FGroup);
    if (::fchmod(FPart.Fd(), FReplacing ? FMode : OrdinaryMode(0666)) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    // Looked at again because a folder may have appeared under this name since the constructor
    // ran.
    struct stat Info {};
    if (::lstat(FPlace.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode))
        throw TExportError(CannotWrite(FPath, "it is a folder"));
    FPart.Place(FReplacing);
}

// A stream's part is never put in place: what went into the stream stays.
std::string TAtomicFile::RollBack() noexcept { return FPart.RollBack(); }

std::string TAtomicFile::Settle() { return FPart.Settle(); }

TAtomicFolder::TAtomicFolder(std::string Path, bool (*IsOwnFile)(const std::string& Name))
    : FPath(std::move(Path)), FIsOwnFile(IsOwnFile), FPart(TPartKind::Folder, FPath)
{
    // "out//" becomes "out", while "/" keeps its one slash.
    std::string Trimmed = FPath;
    while (Trimmed.size() > 1 && Trimmed.back() == '/')
        Trimmed.pop_back();
    int Error = 0;
    FPlace = ResolveLinks(Trimmed, Error);
    if (Error != 0)
        throw TExportError(CannotWrite(FPath, Reason(Error)));
    CheckReplaceable();
    if (const std::string Name = SplitPath(FPlace).Name; Name.empty() || Name == "." || Name == "..")
        throw TExportError(CannotWrite(FPath, "name the folder itself, not . or .."));
    FPart.MakePartBeside(FPlace);
    struct stat Old {};
    if (::stat(FPlace.c_str(), &Old) == 0 && S_ISDIR(Old.st_mode))
        FPart.ProbeExchange();
}

// A missing target passes. An existing one must be a folder, not a link or a mount point, holding
// nothing but regular files whose names FIsOwnFile accepts; an empty folder passes too.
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
    // If the folder cannot be opened, the iterator starts at its end, the loop is skipped and the
    // check of Error after it throws.
    for (const fs::directory_entry& Entry : fs::directory_iterator(FPlace, Error)) {
        if (!Entry.is_regular_file() || !FIsOwnFile(Entry.path().filename().string()))
            throw TExportError(CannotWrite(FPath, "the folder holds other files (" +
                                                      ShownText(Entry.path().filename().string()) +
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
    if (::syncfs(FPart.Fd()) != 0 || ::fsync(FPart.Fd()) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    // Checked a second time, as other files may have been put into the old folder while the new
    // one was being filled.
    CheckReplaceable();
    FVerified = true;
}

void TAtomicFolder::Place()
{
    if (FPart.Placed() || FPart.Settled())
        return;
    Verify();
    struct stat Old {};
    // Decided afresh at this point, so a target that came or went since the constructor is handled
    // as it is now. An existing folder hands on its permission bits; a new one gets the ordinary
    // mode.
    const bool Replacing = ::stat(FPlace.c_str(), &Old) == 0 && S_ISDIR(Old.st_mode);
    if (::fchmod(FPart.Fd(), Replacing ? (Old.st_mode & kKeptModeBits) : OrdinaryMode(0777)) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    FPart.Place(Replacing);
}

std::string TAtomicFolder::RollBack() noexcept { return FPart.RollBack(); }

std::string TAtomicFolder::Settle() { return FPart.Settle(); }
