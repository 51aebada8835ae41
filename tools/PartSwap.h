#pragma once

#include <string>

// The one way an output takes the place of what its name held, for files
// and folders alike: the new content is made as a part (a hidden temporary
// file or folder marked as unfinished) beside the place, then put in place
// with the old one kept aside, locked, so that a whole set of outputs can
// be taken back until every one of them is in place; only then do the old
// ones go.
//
// What sits beside a place is named for what it holds, so that a run that
// is killed outright never costs an old file:
//   .NAME.part-XXXXXX   unfinished new content, or an old copy on its way
//                       out: the next run on the place removes it;
//   .NAME.kept-XXXXXX   the place's old file or folder, kept while the new
//                       one goes in: the next run puts it back;
//   .NAME.swap-INODE    a folder swapped with the place in one step: the
//                       new one while its inode is INODE (removed by the
//                       next run), the old one otherwise (put back);
//   .NAME.done-TAIL     beside .NAME.kept-TAIL or .NAME.swap-TAIL: that
//                       old one is on its way out, every output of its
//                       run being in place, and could not be renamed a
//                       part: the next run removes both.
// A NAME too long for these is cut and ends in "~" and a hash of the whole
// name. Where the folder folds case (FAT, exFAT), the next run on a name
// spelled in another case finds them too.
// An old file never leaves its name before it has a kept name too (a
// second link, or a copy where the file system has no links), so a kill
// never finds a file's place empty. A folder where two names cannot be
// swapped in one step (FAT, exFAT) must leave its place for a moment; a
// kill at that moment leaves the place empty, and the next run puts the
// old one back.
//
// Every part is locked while its run lives, so that one left by a killed
// run is known as such.

// A part is made, emptied and removed as a file or as a folder.
enum class TPartKind { File, Folder };

class TPartSwap {
public:
    // Shown is the output's name as given, for messages.
    TPartSwap(TPartKind Kind, const std::string& Shown);
    // Takes back a part in place, and removes the part unless settled.
    ~TPartSwap();
    TPartSwap(const TPartSwap&) = delete;
    TPartSwap& operator=(const TPartSwap&) = delete;

    // Makes this run's part beside Place, which Place() is to replace, after
    // putting back the old ones that killed runs kept there and removing
    // their parts. Throws TExportError.
    void MakePartBeside(std::string Place);
    // Makes this run's part in Folder, named Stem, ".part-" and six
    // characters, for content that is copied out rather than put in place;
    // Where says what Folder is, for messages.
    void MakePart(const std::string& Folder, const std::string& Stem, const std::string& Where);
    // Finds out before the run whether the file system can swap two folders
    // in one step; where it cannot (exFAT, FAT), Place() moves the old one
    // aside first and the new one into its place. Any other failure throws
    // TExportError. Without a probe a folder is swapped in one step.
    void ProbeExchange();

    int Fd() const { return FFd; }
    const std::string& PartPath() const { return FPartPath; }
    bool Placed() const { return FPlaced; }
    bool Settled() const { return FSettled; }

    // Puts the part in place; when Replacing, the old one waits aside,
    // locked, for RollBack() to put back. Throws TExportError.
    void Place(bool Replacing);
    // Puts back what Place() replaced, and the new content goes. Returns
    // what could not be done, on one line naming the output and the state
    // it is left in, or nothing.
    std::string RollBack() noexcept;
    // Every output is in place: the old one kept aside goes, and so does a
    // part that was copied out rather than put in place. Returns what could
    // not be done, on one line, or nothing.
    std::string Settle();

private:
    enum class TExchange { InOneStep, InTwoSteps };

    void PlaceFile();
    void PlaceFolder();
    // The old one moves to its kept name, the new one into its place; the
    // old one goes back if the new one cannot.
    void KeepOldAndPlaceNew();
    // Keeps the old file under a kept name: a second link, or a copy.
    bool LinkAside();
    bool CopyAside();
    // A free name beside the place with Mark.
    std::string FreeName(const char* Mark);
    // The old one cannot be renamed a part (Error): marks it as one to go
    // and removes it where it is. Returns what could not be done, or
    // nothing.
    std::string RetireWhereKept(int Error);

    TPartKind FKind;
    std::string FShown;
    // The name as messages show it: escaped, on one line.
    std::string FName;
    std::string FPlace;
    // Where the parts are made, and how their names start before the mark.
    std::string FFolder;
    std::string FStem;
    // Names in the folder that differ only in case are one.
    bool FFoldsCase = false;
    std::string FPartPath;
    int FFd = -1;
    TExchange FExchange = TExchange::InOneStep;
    bool FPlaced = false;
    // The old one waits, locked through FOldFd, at FKeptPath.
    bool FReplaced = false;
    std::string FKeptPath;
    int FOldFd = -1;
    bool FSettled = false;
    // Taking it back failed, and was said: it stays as it is.
    bool FStuck = false;
};
