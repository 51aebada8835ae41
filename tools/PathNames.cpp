// Paths as bytes: their folder and name, and where their symbolic links lead.
#include "PathNames.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed in a row before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

} // namespace

TSplitPath SplitPath(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return {".", Path};
    return {Slash == 0 ? std::string("/") : Path.substr(0, Slash), Path.substr(Slash + 1)};
}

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
