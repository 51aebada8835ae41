#pragma once

#include <string>

// The one way an output takes the place of what its name held, for files
// and folders alike: the new content is made as a part (a hidden temporary
// file or folder marked as unfinished) beside the place, then put in place
// with the old one kept aside, locked, so that a whole set of outputs can
// be taken back until every one of them is in place; only then do the old
// ones go.
//
// A part is locked while its run lives, so that one left by a killed run is
// known as such and removed by the next run on that place.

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
    // removing what killed runs left there. Throws TExportError.
    void MakePartBeside(std::string Place);
    // Makes this run's part in Folder, named Prefix and six characters, for
    // content that is copied out rather than put in place.
    void MakePart(const std::string& Folder, const std::string& Prefix);
    // Finds out before the run whether the file system can swap two names in
    // one step; where it cannot (exFAT, FAT), Place() moves the old one aside
    // first and the new one into its place. Any other failure throws
    // TExportError. Without a probe a file tries the swap and falls back; a
    // folder is swapped in one step.
    void ProbeExchange();

    int Fd() const { return FFd; }
    const std::string& PartPath() const { return FPartPath; }
    bool Placed() const { return FPlaced; }
    bool Settled() const { return FSettled; }

    // Puts the part in place; when Replacing, the old one waits aside,
    // locked, for RollBack() to put back. Throws TExportError.
    void Place(bool Replacing);
    // Puts back what Place() replaced; the new content goes back to the
    // part, to be removed with it.
    void RollBack() noexcept;
    // Every output is in place: the old one kept aside goes, and so does a
    // part that was copied out rather than put in place.
    void Settle();

private:
    enum class TExchange { TryFirst, InOneStep, InTwoSteps };

    // Takes a free part name for the old one to wait at.
    void TakeAsideName();

    TPartKind FKind;
    std::string FShown;
    std::string FPlace;
    // Where the parts are made, and how their names start.
    std::string FFolder;
    std::string FPrefix;
    std::string FPartPath;
    int FFd = -1;
    TExchange FExchange;
    bool FPlaced = false;
    // The old one waits aside, locked through FOldFd: at FAsidePath, or at
    // the part's name when the two swapped names in one step.
    bool FReplaced = false;
    std::string FAsidePath;
    int FOldFd = -1;
    bool FSettled = false;
};
