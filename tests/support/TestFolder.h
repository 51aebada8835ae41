#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include <QFile>
#include <QTemporaryDir>

// Removes Path and everything in it, each name taken as the bytes it is
// made of: a name that is not UTF-8 ("\xff\xfe.png") is removed like any
// other, where QDir, which reads names as text, stops at it. A folder a
// test made unwritable is opened up first. True once nothing is left.
inline bool RemoveTree(const std::filesystem::path& Path)
{
    namespace fs = std::filesystem;
    std::error_code Error;
    if (fs::remove_all(Path, Error) != static_cast<std::uintmax_t>(-1) && !Error)
        return true;
    std::error_code Ignored;
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, Ignored);
    std::error_code Walking;
    for (fs::recursive_directory_iterator It(Path, fs::directory_options::skip_permission_denied, Walking),
         End;
         !Walking && It != End; It.increment(Walking))
        if (It->is_directory(Ignored) && !It->is_symlink(Ignored))
            fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(Path, Ignored);
    return !fs::exists(fs::symlink_status(Path, Ignored));
}

// A temporary folder for one test, as QTemporaryDir makes it, removed with
// RemoveTree when the test is done with it, whatever names it holds.
class TTestFolder : public QTemporaryDir {
public:
    TTestFolder() { setAutoRemove(false); }
    ~TTestFolder()
    {
        if (isValid())
            RemoveTree(QFile::encodeName(path()).toStdString());
    }
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;
};
