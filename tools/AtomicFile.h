#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

#include "PartSwap.h"

// Writing the outputs: every write checked, and each output appearing whole
// or not at all.

// Writes all of Bytes to Fd; returns 0 or the error number.
int WriteFully(int Fd, const void* Bytes, std::size_t Size);

// Creates File (which must not exist) with Bytes as its content, checking
// every write and the close. Throws TExportError naming Name.
void WriteNewFile(const std::string& File, const void* Bytes, std::size_t Size, const std::string& Name);

// An output file that appears whole or not at all.
//
// A name that leads to a regular file, or to nothing yet, is written to a
// temporary file beside the place (after following symbolic links, so that
// a link stays a link), which Place() renames into place with the old
// file's permission bits and, where allowed, its owner and group. Another
// name linked to the old file keeps the old content. A name that leads to a
// device or a FIFO is written into as a stream at Place(), from a
// temporary file in the temporary folder. A socket or a folder is refused.
class TAtomicFile {
public:
    // Creates the temporary file, so that an unwritable place is found before
    // any work is done. Throws TExportError.
    explicit TAtomicFile(std::string Path);
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // The name as given, for messages.
    const std::string& Path() const { return FPath; }
    // Where the content is to be written until Place(), as bytes.
    const std::string& TempPath() const { return FPart.PartPath(); }
    bool IsStream() const { return FStream; }
    // Writes Bytes as the whole content of the temporary file.
    void WriteAll(const void* Bytes, std::size_t Size);
    // Flushes the temporary file to disk; a full disk or a broken device
    // shows here at the latest, while the old file is still in place.
    void Verify();
    // Verifies and puts the new content in place, keeping the old file aside
    // under the temporary name so that RollBack() can put it back. A stream
    // is written into and cannot be taken back.
    void Place();
    // Puts back what Place() replaced; the new content is dropped. Returns
    // what could not be done, on one line, or nothing.
    std::string RollBack() noexcept;
    // Removes the old file that Place() kept aside. Returns what could not
    // be done, on one line, or nothing.
    std::string Settle();

private:
    void CommitStream();

    std::string FPath;
    // The place after symbolic links.
    std::string FPlace;
    bool FStream = false;
    bool FReplacing = false;
    mode_t FMode = 0;
    uid_t FOwner = 0;
    gid_t FGroup = 0;
    bool FVerified = false;
    // The stream has been written into, which happens once.
    bool FStreamWritten = false;
    TPartSwap FPart;
};

// A folder of outputs that appears whole or not at all, built as a temporary
// folder beside the target. An existing target is replaced only when it is
// empty or holds nothing but an earlier export's files, so that a mistyped
// name cannot wipe out a folder of other things. A symbolic link to a folder
// stays a link; the folder it leads to is replaced.
class TAtomicFolder {
public:
    // IsOwnFile tells the names an earlier export of this kind leaves.
    TAtomicFolder(std::string Path, bool (*IsOwnFile)(const std::string& Name));
    TAtomicFolder(const TAtomicFolder&) = delete;
    TAtomicFolder& operator=(const TAtomicFolder&) = delete;

    const std::string& Path() const { return FPath; }
    const std::string& TempPath() const { return FPart.PartPath(); }
    // Flushes the folder's files to disk and checks that the target may
    // still be replaced.
    void Verify();
    // Verifies and puts the finished folder in place, keeping the old one
    // aside so that RollBack() can put it back.
    void Place();
    // As TAtomicFile's.
    std::string RollBack() noexcept;
    // Removes the old folder that Place() kept aside.
    std::string Settle();

private:
    void CheckReplaceable() const;

    std::string FPath;
    std::string FPlace;
    bool (*FIsOwnFile)(const std::string& Name);
    bool FVerified = false;
    TPartSwap FPart;
};
