// Loaded into torumika-export by the output safety tests (LD_PRELOAD) to
// give it the renames of file systems the tests cannot mount:
//   TORUMIKA_FAULT_NO_EXCHANGE=1   no exchange of two names in one step
//                                  (EINVAL, as on exFAT and FAT)
//   TORUMIKA_FAULT_RENAME_ONTO=N   the first rename onto N, or a name
//                                  ending in /N, fails with EIO
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>

namespace {

std::atomic<bool> FaultGiven{false};

bool FailsOnto(const char* Target)
{
    const char* Name = std::getenv("TORUMIKA_FAULT_RENAME_ONTO");
    if (!Name || !*Name || FaultGiven)
        return false;
    const std::size_t Length = std::strlen(Target), NameLength = std::strlen(Name);
    if (Length < NameLength || std::strcmp(Target + Length - NameLength, Name) != 0 ||
        (Length > NameLength && Target[Length - NameLength - 1] != '/'))
        return false;
    return !FaultGiven.exchange(true);
}

bool NoExchange()
{
    const char* Value = std::getenv("TORUMIKA_FAULT_NO_EXCHANGE");
    return Value && std::strcmp(Value, "1") == 0;
}

} // namespace

extern "C" int rename(const char* From, const char* To)
{
    if (FailsOnto(To)) {
        errno = EIO;
        return -1;
    }
    using TRename = int (*)(const char*, const char*);
    static const auto Next = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "rename"));
    return Next(From, To);
}

extern "C" int renameat2(int FromFolder, const char* From, int ToFolder, const char* To, unsigned int Flags)
{
    if (((Flags & RENAME_EXCHANGE) != 0 && NoExchange())) {
        errno = EINVAL;
        return -1;
    }
    if (FailsOnto(To)) {
        errno = EIO;
        return -1;
    }
    using TRenameAt2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto Next = reinterpret_cast<TRenameAt2>(::dlsym(RTLD_NEXT, "renameat2"));
    return Next(FromFolder, From, ToFolder, To, Flags);
}
