// Loaded into torumika-export by the output safety tests (LD_PRELOAD) to
// give it the file systems the tests cannot mount, and deaths at chosen
// moments:
//   TORUMIKA_FAULT_NO_EXCHANGE=1   no exchange of two names in one step
//                                  (EINVAL, as on exFAT and FAT)
//   TORUMIKA_FAULT_NO_LINK=1       no second link to a file (EPERM, as on
//                                  exFAT and FAT)
//   TORUMIKA_FAULT_RENAME_ONTO=N[:K[+]][,...]
//                                  the K-th rename (the first if K is not
//                                  given; with +, every one from the K-th
//                                  on) onto N, or onto a name ending in /N,
//                                  fails with EIO; N ending in * stands for
//                                  every name that starts so (* alone for
//                                  every name); several such, comma
//                                  separated
//   TORUMIKA_FAULT_REMOVE=P[:K]    removing a name that starts with P fails
//                                  with EIO: every time, or only the K-th
//   TORUMIKA_FAULT_SIGNAL_AFTER_MOVE=K:S[:F]
//                                  signal S comes right after the K-th
//                                  rename or link that succeeded, and the
//                                  file F is made just before it
//   TORUMIKA_FAULT_FOLD_CASE=1     names that differ only in the case of
//                                  their ASCII letters are one, as on FAT
//                                  and exFAT: looking up, renaming and
//                                  linking by a name not there finds the
//                                  one there spelled in another case
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxFaults = 8;

std::atomic<int> RenamesOnto[kMaxFaults];
std::atomic<int> Moves{0};
std::atomic<int> Removals{0};

// Name ending in * stands for every name that starts so.
bool EndsWithName(const char* Path, std::string Name)
{
    const char* Slash = std::strrchr(Path, '/');
    const char* Last = Slash ? Slash + 1 : Path;
    if (Name.ends_with('*')) {
        Name.pop_back();
        return std::strncmp(Last, Name.c_str(), Name.size()) == 0;
    }
    const std::size_t Length = std::strlen(Path);
    return Length >= Name.size() && Name.compare(0, std::string::npos, Path + Length - Name.size()) == 0 &&
           (Length == Name.size() || Path[Length - Name.size() - 1] == '/');
}

// True when this rename onto Target is one the variable fails.
bool FailsOnto(const char* Target)
{
    const char* Asked = std::getenv("TORUMIKA_FAULT_RENAME_ONTO");
    if (!Asked || !*Asked)
        return false;
    std::string Rest = Asked;
    for (int Fault = 0; Fault < kMaxFaults && !Rest.empty(); ++Fault) {
        const std::size_t Comma = Rest.find(',');
        std::string Item = Rest.substr(0, Comma);
        Rest = Comma == std::string::npos ? std::string() : Rest.substr(Comma + 1);
        int Nth = 1;
        bool Onwards = false;
        if (const std::size_t Colon = Item.rfind(':'); Colon != std::string::npos) {
            Nth = std::atoi(Item.c_str() + Colon + 1);
            Onwards = Item.ends_with('+');
            Item.resize(Colon);
        }
        if (!EndsWithName(Target, Item))
            continue;
        if (const int Count = ++RenamesOnto[Fault]; Count == Nth || (Onwards && Count > Nth))
            return true;
    }
    return false;
}

bool Set(const char* Variable)
{
    const char* Value = std::getenv(Variable);
    return Value && std::strcmp(Value, "1") == 0;
}

bool FailsRemoving(const char* Path)
{
    const char* Asked = std::getenv("TORUMIKA_FAULT_REMOVE");
    if (!Asked || !*Asked)
        return false;
    std::string Prefix = Asked;
    int Nth = 0;
    if (const std::size_t Colon = Prefix.rfind(':'); Colon != std::string::npos) {
        Nth = std::atoi(Prefix.c_str() + Colon + 1);
        Prefix.resize(Colon);
    }
    const char* Slash = std::strrchr(Path, '/');
    const char* Name = Slash ? Slash + 1 : Path;
    if (std::strncmp(Name, Prefix.c_str(), Prefix.size()) != 0)
        return false;
    return ++Removals == Nth || Nth == 0;
}

// Counts a move that succeeded, and sends the signal after the one asked.
int Moved(int Result)
{
    const char* Asked = std::getenv("TORUMIKA_FAULT_SIGNAL_AFTER_MOVE");
    if (Result != 0 || !Asked || !*Asked)
        return Result;
    const int Nth = std::atoi(Asked);
    const char* Colon = std::strchr(Asked, ':');
    if (++Moves != Nth || !Colon)
        return Result;
    if (const char* Note = std::strchr(Colon + 1, ':'))
        ::close(::open(Note + 1, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ::kill(::getpid(), std::atoi(Colon + 1));
    return Result;
}

template <typename TFunction> TFunction Next(const char* Name)
{
    return reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, Name));
}

int RealLstat(const char* Path, struct stat* Info)
{
    static const auto Real = Next<int (*)(const char*, struct stat*)>("lstat");
    return Real(Path, Info);
}

// Where case is folded: Path, or the name in its folder that differs from
// its last part only in case when Path itself is not there.
std::string Folded(const char* Path)
{
    struct stat Info {};
    if (!Set("TORUMIKA_FAULT_FOLD_CASE") || RealLstat(Path, &Info) == 0)
        return Path;
    const char* Slash = std::strrchr(Path, '/');
    const std::string Folder = Slash ? std::string(Path, Slash == Path ? 1 : Slash - Path) : ".";
    const char* Name = Slash ? Slash + 1 : Path;
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir)
        return Path;
    std::string Found = Path;
    while (const dirent* Entry = ::readdir(Dir))
        if (::strcasecmp(Entry->d_name, Name) == 0) {
            Found = std::string(Path, Name - Path) + Entry->d_name;
            break;
        }
    ::closedir(Dir);
    return Found;
}

int Failing(int Error)
{
    errno = Error;
    return -1;
}

} // namespace

extern "C" int rename(const char* From, const char* To)
{
    if (FailsOnto(To))
        return Failing(EIO);
    static const auto Real = Next<int (*)(const char*, const char*)>("rename");
    return Moved(Real(Folded(From).c_str(), Folded(To).c_str()));
}

extern "C" int renameat2(int FromFolder, const char* From, int ToFolder, const char* To, unsigned int Flags)
{
    if ((Flags & RENAME_EXCHANGE) != 0 && Set("TORUMIKA_FAULT_NO_EXCHANGE"))
        return Failing(EINVAL);
    if (FailsOnto(To))
        return Failing(EIO);
    static const auto Real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (FromFolder == AT_FDCWD && ToFolder == AT_FDCWD)
        return Moved(Real(FromFolder, Folded(From).c_str(), ToFolder, Folded(To).c_str(), Flags));
    return Moved(Real(FromFolder, From, ToFolder, To, Flags));
}

extern "C" int link(const char* From, const char* To)
{
    if (Set("TORUMIKA_FAULT_NO_LINK"))
        return Failing(EPERM);
    static const auto Real = Next<int (*)(const char*, const char*)>("link");
    return Moved(Real(Folded(From).c_str(), Folded(To).c_str()));
}

extern "C" int linkat(int FromFolder, const char* From, int ToFolder, const char* To, int Flags)
{
    if (Set("TORUMIKA_FAULT_NO_LINK"))
        return Failing(EPERM);
    static const auto Real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return Moved(Real(FromFolder, From, ToFolder, To, Flags));
}

extern "C" int open(const char* Path, int Flags, ...)
{
    mode_t Mode = 0;
    if ((Flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list Arguments;
        va_start(Arguments, Flags);
        Mode = static_cast<mode_t>(va_arg(Arguments, int));
        va_end(Arguments);
    }
    static const auto Real = Next<int (*)(const char*, int, ...)>("open");
    return Real(Folded(Path).c_str(), Flags, Mode);
}

extern "C" int lstat(const char* Path, struct stat* Info) { return RealLstat(Folded(Path).c_str(), Info); }

extern "C" int stat(const char* Path, struct stat* Info)
{
    static const auto Real = Next<int (*)(const char*, struct stat*)>("stat");
    return Real(Folded(Path).c_str(), Info);
}

extern "C" int unlink(const char* Path)
{
    if (FailsRemoving(Path))
        return Failing(EIO);
    static const auto Real = Next<int (*)(const char*)>("unlink");
    return Real(Path);
}

extern "C" int unlinkat(int Folder, const char* Path, int Flags)
{
    if (FailsRemoving(Path))
        return Failing(EIO);
    static const auto Real = Next<int (*)(int, const char*, int)>("unlinkat");
    return Real(Folder, Path, Flags);
}

extern "C" int rmdir(const char* Path)
{
    if (FailsRemoving(Path))
        return Failing(EIO);
    static const auto Real = Next<int (*)(const char*)>("rmdir");
    return Real(Path);
}

extern "C" int remove(const char* Path)
{
    if (FailsRemoving(Path))
        return Failing(EIO);
    static const auto Real = Next<int (*)(const char*)>("remove");
    return Real(Path);
}
