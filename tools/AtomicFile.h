#pragma once

#include <stdexcept>
#include <string>

// A failure that ends the export: the message names what failed and why.
class TExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "cannot write PATH: REASON", the one way an output's failure is worded.
std::string CannotWrite(const std::string& Path, const std::string& Reason);

// An output file that appears whole or not at all. Everything is written to
// a temporary file beside the target, which Commit() renames into place; a
// failed or interrupted export removes the temporary file and leaves an older
// file at the target as it was.
class TAtomicFile {
public:
    // Creates the temporary file, so that an unwritable place is found before
    // any work is done. Throws TExportError.
    explicit TAtomicFile(std::string Path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    const std::string& Path() const { return FPath; }
    // Where the content is to be written until Commit().
    const std::string& TempPath() const { return FTempPath; }
    // Writes Bytes as the whole content of the temporary file.
    void WriteAll(const void* Bytes, std::size_t Size);
    // Flushes the temporary file to disk and renames it onto the target.
    void Commit();

private:
    std::string FPath;
    std::string FTempPath;
    bool FCommitted = false;
};

// A folder of outputs that appears whole or not at all, built as a temporary
// folder beside the target. An existing target is replaced only when it is
// empty or holds nothing but an earlier export's files, so that a mistyped
// name cannot wipe out a folder of other things.
class TAtomicFolder {
public:
    // IsOwnFile tells the names an earlier export of this kind leaves.
    TAtomicFolder(std::string Path, bool (*IsOwnFile)(const std::string& Name));
    ~TAtomicFolder();
    TAtomicFolder(const TAtomicFolder&) = delete;
    TAtomicFolder& operator=(const TAtomicFolder&) = delete;

    const std::string& Path() const { return FPath; }
    const std::string& TempPath() const { return FTempPath; }
    // Swaps the finished folder into place and removes the one it replaces.
    void Commit();

private:
    void CheckReplaceable() const;

    std::string FPath;
    std::string FTempPath;
    bool (*FIsOwnFile)(const std::string& Name);
    bool FCommitted = false;
};
