#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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

std::string Reason(int Error) { return std::strerror(Error); }

// The temporary name beside Path: hidden, and marked as unfinished.
std::string TempTemplate(const std::string& Path)
{
    const fs::path Target(Path);
    if (!Target.has_filename())
        throw TExportError(CannotWrite(Path, "the name is a folder, not a file"));
    const fs::path Parent = Target.has_parent_path() ? Target.parent_path() : fs::path(".");
    return (Parent / ("." + Target.filename().string() + ".part-XXXXXX")).string();
}

bool IsFolder(const std::string& Path)
{
    struct stat Info {};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

} // namespace

std::string CannotWrite(const std::string& Path, const std::string& Reason)
{
    return "cannot write " + Path + ": " + Reason;
}

TAtomicFile::TAtomicFile(std::string Path) : FPath(std::move(Path))
{
    if (IsFolder(FPath))
        throw TExportError(CannotWrite(FPath, "it is a folder"));
    const std::string Template = TempTemplate(FPath);
    std::vector<char> Name(Template.begin(), Template.end());
    Name.push_back('\0');
    const int Fd = ::mkstemp(Name.data());
    if (Fd < 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    ::fchmod(Fd, OrdinaryMode(0666));
    ::close(Fd);
    FTempPath = Name.data();
}

TAtomicFile::~TAtomicFile()
{
    if (!FCommitted)
        ::unlink(FTempPath.c_str());
}

void TAtomicFile::WriteAll(const void* Bytes, std::size_t Size)
{
    const int Fd = ::open(FTempPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (Fd < 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    const auto* Next = static_cast<const char*>(Bytes);
    while (Size > 0) {
        const ssize_t Written = ::write(Fd, Next, Size);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            const int Error = Written < 0 ? errno : ENOSPC;
            ::close(Fd);
            throw TExportError(CannotWrite(FPath, Reason(Error)));
        }
        Next += Written;
        Size -= static_cast<std::size_t>(Written);
    }
    if (::close(Fd) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
}

void TAtomicFile::Commit()
{
    // A full disk or a broken device shows at the latest here, while the old
    // file is still in place.
    const int Fd = ::open(FTempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    const bool Synced = ::fsync(Fd) == 0;
    const int SyncError = errno;
    ::close(Fd);
    if (!Synced)
        throw TExportError(CannotWrite(FPath, Reason(SyncError)));
    if (IsFolder(FPath))
        throw TExportError(CannotWrite(FPath, "it is a folder"));
    if (::rename(FTempPath.c_str(), FPath.c_str()) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    FCommitted = true;
}

TAtomicFolder::TAtomicFolder(std::string Path, bool (*IsOwnFile)(const std::string& Name))
    : FPath(std::move(Path)), FIsOwnFile(IsOwnFile)
{
    while (FPath.size() > 1 && FPath.back() == '/')
        FPath.pop_back();
    CheckReplaceable();
    const std::string Template = TempTemplate(FPath);
    std::vector<char> Name(Template.begin(), Template.end());
    Name.push_back('\0');
    if (::mkdtemp(Name.data()) == nullptr)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    ::chmod(Name.data(), OrdinaryMode(0777));
    FTempPath = Name.data();
}

TAtomicFolder::~TAtomicFolder()
{
    if (!FCommitted) {
        std::error_code Ignored;
        fs::remove_all(FTempPath, Ignored);
    }
}

void TAtomicFolder::CheckReplaceable() const
{
    std::error_code Error;
    const fs::file_status Status = fs::symlink_status(FPath, Error);
    if (!fs::exists(Status))
        return;
    if (!fs::is_directory(Status))
        throw TExportError(CannotWrite(FPath, "it exists and is not a folder"));
    for (const fs::directory_entry& Entry : fs::directory_iterator(FPath, Error)) {
        if (!Entry.is_regular_file() || !FIsOwnFile(Entry.path().filename().string()))
            throw TExportError(CannotWrite(FPath, "the folder holds other files (" +
                                                      Entry.path().filename().string() +
                                                      "); not replacing it"));
    }
    if (Error)
        throw TExportError(CannotWrite(FPath, Error.message()));
}

void TAtomicFolder::Commit()
{
    CheckReplaceable();
    if (!IsFolder(FPath)) {
        if (::rename(FTempPath.c_str(), FPath.c_str()) != 0)
            throw TExportError(CannotWrite(FPath, Reason(errno)));
        FCommitted = true;
        return;
    }
    // Swap the two folders in one step, then remove the old one, which now
    // sits at the temporary name.
    if (::renameat2(AT_FDCWD, FTempPath.c_str(), AT_FDCWD, FPath.c_str(), RENAME_EXCHANGE) != 0)
        throw TExportError(CannotWrite(FPath, Reason(errno)));
    FCommitted = true;
    std::error_code Ignored;
    fs::remove_all(FTempPath, Ignored);
}
