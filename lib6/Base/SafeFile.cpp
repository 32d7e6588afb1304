#include "Base/SafeFile.h"

#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {
// The error number of a failed step (a step that failed without one counts as an I/O error).
int FailureCode() {
    return errno != 0 ? errno : EIO;
}
} // namespace

bool WriteFileSafely(const char* who, const char* path, const void* data, uint32_t length, int* error) {
    int failure = 0;
    if (error) *error = 0;
    if (!path || !*path) {
        if (error) *error = EINVAL;
        return false;
    }
    if (!who) who = "WriteFileSafely";
    const std::string tmp = std::string(path) + ".tmp";
    errno = 0;
    const int fd = plat::FileOpen(tmp.c_str(), BL_OPEN_NEW);
    if (fd < 0) {
        failure = FailureCode();
        LogError("%s: cannot create '%s' (%s).", who, tmp.c_str(), std::strerror(failure));
        if (error) *error = failure;
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; failure == 0 && done < length;) {
        errno = 0;
        const long n = plat::FileWrite(fd, bytes + done, length - done);
        if (n <= 0)
            failure = n < 0 ? FailureCode() : ENOSPC; // nothing written: the disk took no more
        else
            done += static_cast<uint32_t>(n);
    }
    if (failure != 0) LogError("%s: cannot write '%s' (%s).", who, tmp.c_str(), std::strerror(failure));
    errno = 0;
    if (failure == 0 && !plat::FileSync(fd)) {
        failure = FailureCode();
        LogError("%s: cannot flush '%s' to disk (%s).", who, tmp.c_str(), std::strerror(failure));
    }
    errno = 0;
    if (plat::FileClose(fd) != 0 && failure == 0) {
        failure = FailureCode();
        LogError("%s: cannot close '%s' (%s).", who, tmp.c_str(), std::strerror(failure));
    }
    // A file that is replaced keeps its mode (a new one gets the umask's): the player may have
    // made it readable to others, or private.
    const int mode = plat::FileMode(path);
    if (failure == 0 && mode >= 0 && !plat::SetFileMode(tmp.c_str(), mode))
        LogError("%s: cannot keep the mode of '%s'.", who, path);
    errno = 0;
    if (failure == 0 && !plat::RenameFile(tmp.c_str(), path)) {
        failure = FailureCode();
        LogError("%s: cannot replace '%s' (%s).", who, path, std::strerror(failure));
    }
    if (failure != 0) {
        plat::RemoveFile(tmp.c_str());
        if (error) *error = failure;
        return false;
    }
    // Make the rename itself durable: flush the directory entry. The new file is complete
    // either way, so a failure here is only reported.
    std::string dir(path);
    const size_t cut = dir.find_last_of("/\\");
    dir = cut == std::string::npos ? std::string(".") : dir.substr(0, cut == 0 ? 1 : cut);
    if (!plat::DirSync(dir.c_str())) LogError("%s: cannot flush the directory of '%s'.", who, path);
    return true;
}

bool ReplaceDamagedFile(const char* who, const char* path, const void* data, uint32_t length,
                        std::string* keptAs) {
    if (keptAs) keptAs->clear();
    if (!path || !*path) return false;
    if (!who) who = "ReplaceDamagedFile";
    std::string aside;
    const int mode = plat::FileMode(path);
    if (plat::IsRegularFile(path)) {
        const std::string base = std::string(path) + ".damaged";
        aside = base;
        for (int n = 2; plat::IsRegularFile(aside.c_str()) && n < 1000; ++n)
            aside = base + std::to_string(n);
        if (plat::IsRegularFile(aside.c_str()) || !plat::RenameFile(path, aside.c_str())) {
            LogError("%s: cannot keep the damaged '%s' aside.", who, path);
            return false;
        }
    }
    if (!WriteFileSafely(who, path, data, length)) {
        if (!aside.empty() && !plat::RenameFile(aside.c_str(), path))
            LogError("%s: the damaged file stays as '%s'.", who, aside.c_str());
        return false;
    }
    if (mode >= 0) plat::SetFileMode(path, mode); // the new file in the place of the old one
    if (!aside.empty()) LogInfo("%s: the damaged file is kept as '%s'.", who, aside.c_str());
    if (keptAs) *keptAs = aside;
    return true;
}
