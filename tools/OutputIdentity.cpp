// Telling whether two output names lead to one file: by device and inode
// where the file exists, and by where it is or would be created.
#include "OutputIdentity.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "ExportError.h"
#include "PathNames.h"
#include "ShownText.h"

namespace {

// What an output's name leads to: the file's identity when it exists, and
// where it is or would be created with links and "." and ".." resolved.
struct TOutputIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Where;

    bool SameAs(const TOutputIdentity& Other) const
    {
        // An inode number is unique only within one device, so both are compared. This catches two
        // hard links to one file, whose places differ.
        if (Exists && Other.Exists && Device == Other.Device && Inode == Other.Inode)
            return true;
        // Outputs not made yet have no inode, so only their places can show that they are one.
        return Where == Other.Where;
    }
    // True when this lies inside the folder Folder.
    bool Inside(const TOutputIdentity& Folder) const
    {
        // The added slash keeps /out/frames2/a.png from counting as inside /out/frames; the root
        // already ends in one.
        return Where.starts_with(Folder.Where == "/" ? Folder.Where : Folder.Where + "/");
    }
};

TOutputIdentity IdentifyOutput(const std::string& Path)
{
    TOutputIdentity Identity;
    struct stat Info {};
    std::string Place = Path;
    // stat follows links, so a link takes the identity of its target, and one whose target is
    // missing counts as not existing.
    if (::stat(Path.c_str(), &Info) == 0) {
        Identity.Exists = true;
        Identity.Device = Info.st_dev;
        Identity.Inode = Info.st_ino;
    }
    // An existing pipe or device keeps its name as given, and is matched by device and inode.
    if (!Identity.Exists || S_ISREG(Info.st_mode) || S_ISDIR(Info.st_mode)) {
        int Error = 0;
        Place = ResolveLinks(Path, Error);
    }
    // Makes "frames/" and "frames" one place, while "/" itself stays.
    while (Place.size() > 1 && Place.back() == '/')
        Place.pop_back();
    auto [Folder, Name] = SplitPath(Place);
    // These name a folder rather than an entry in one, so the whole path is resolved below and no
    // name is added.
    if (Name == "." || Name == "..") {
        Folder = Place;
        Name.clear();
    }
    // realpath fails on a missing file, so only the folder goes through it and the name is put
    // back after: with /tmp a real folder, /tmp/../out/a.gif gives /out/a.gif.
    if (char* Real = ::realpath(Folder.c_str(), nullptr)) {
        const std::string Resolved = Real;
        std::free(Real);
        Identity.Where = Name.empty() ? Resolved : (Resolved == "/" ? "/" : Resolved + "/") + Name;
    } else {
        Identity.Where = Place;
    }
    return Identity;
}

} // namespace

void CheckOutputsDistinct(const TExportOptions& Options)
{
    struct TNamed {
        const char* Option;
        const std::string& Path;
        bool Folder;
    };
    // The frames folder must stay last: the pair check below looks for a folder only in the later
    // entry of a pair.
    const TNamed All[] = {{"--png", Options.PngPath, false},     {"--gif", Options.GifPath, false},
                          {"--video", Options.VideoPath, false}, {"--pdf", Options.PdfPath, false},
                          {"--wav", Options.WavPath, false},     {"--frames", Options.FramesDir, true}};
    std::vector<std::pair<const TNamed*, TOutputIdentity>> Asked;
    for (const TNamed& Output : All)
        if (!Output.Path.empty())
            Asked.emplace_back(&Output, IdentifyOutput(Output.Path));
    const auto Named = [](const TNamed& Output) {
        return std::string(Output.Option) + " " + ShownText(Output.Path);
    };
    for (std::size_t I = 0; I < Asked.size(); ++I)
        for (std::size_t J = I + 1; J < Asked.size(); ++J) {
            const auto& [First, FirstIdentity] = Asked[I];
            const auto& [Second, SecondIdentity] = Asked[J];
            if (FirstIdentity.SameAs(SecondIdentity))
                throw TExportRefused(Named(*First) + " and " + Named(*Second) +
                                     " are the same file: give each output its own");
            if (Second->Folder && FirstIdentity.Inside(SecondIdentity))
                throw TExportRefused(Named(*First) + " lies inside the folder of " + Named(*Second) +
                                     ": give each output its own place");
        }
}
