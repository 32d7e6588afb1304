// Files, directories and the resolution of paths written the Windows way.
#include "Platform/Base/PlatBase.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// Folds A to Z only and ignores the locale, so the bytes of UTF-8 letters outside ASCII pass
// unchanged and must match exactly.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// Case-insensitive order, ties (names equal but for case) by their bytes.
bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not plain char
        // is signed.
        const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y;
    }
    // One name is the start of the other here: "ab" sorts before "ABC".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// lstat does not follow links, so a link whose target is missing still counts as an existing name.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Drive letters mapped to directories ("C:" → "/some/dir"), set by the program or a test.
struct DriveTable {
    // Guards dirs, which is indexed by letter - 'a'; an empty string there means the drive is not
    // mapped.
    std::mutex lock;
    std::string dirs[26];
};

// Built on the first call, so it can be used even while other static objects are still being
// constructed.
DriveTable& Drives() {
    static DriveTable table;
    return table;
}

// The entry of dir whose name equals name ignoring case; the smallest by bytes when several do.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    bool any = false;
    while (dirent* e = readdir(d)) {
        std::string n(e->d_name);
        // readdir gives entries in no fixed order; keeping the smallest match makes the result the
        // same on every run.
        if (EqualNoCase(n, name) && (!any || n < found)) {
            found = n;
            any = true;
        }
    }
    closedir(d);
    return any;
}

// Wildcard match, '*' any run, '?' one character, ASCII case-insensitive.
bool Match(const char* pat, const char* s) {
    // The place after the last '*' and the start of the text tried against it. On a mismatch the
    // star swallows one more character and matching restarts there. With "*ab" and "aab", 'b'
    // fails against the second 'a', starS moves on to "ab", and the rest fits. Going back to the
    // last star is enough, since the earlier ones have already matched as early as they could.
    const char* starPat = nullptr;
    const char* starS = nullptr;
    while (*s != '\0') {
        if (*pat == '*') {
            starPat = ++pat;
            starS = s;
        } else if (*pat == '?' || (*pat != '\0' && FoldAscii(*pat) == FoldAscii(*s))) {
            ++pat;
            ++s;
        } else if (starPat != nullptr) {
            pat = starPat;
            s = ++starS;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match an empty run, anything else in the pattern means
    // no match.
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

bool MatchPattern(const std::string& pattern, const std::string& name) {
    if (pattern.empty()) return false;
    if (Match(pattern.c_str(), name.c_str())) return true;
    // A pattern ending in ".*" also matches names without a dot ("*.*" matches everything,
    // "readme.*" matches "README"), as the file search the data code was written for does.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return Match(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

} // namespace

void SetDriveMapping(char drive, const char* directory) {
    // Upper and lower case share one slot: 'C' and 'c' both set index 2. Anything but a letter is
    // ignored.
    const char letter = FoldAscii(drive);
    if (letter < 'a' || letter > 'z') return;
    DriveTable& t = Drives();
    std::lock_guard<std::mutex> lk(t.lock);
    t.dirs[letter - 'a'] = directory != nullptr ? directory : "";
}

// Builds the result one component at a time, so each directory is searched under its real
// spelling. With C mapped to "/srv/game", "C:\DATA\x.txt" starts from "/srv/game"; if only "data"
// exists there, FindNoCase supplies it, and "x.txt" is then looked up in "/srv/game/data".
std::string ResolvePath(const char* path) {
    if (path == nullptr) return std::string();
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty()) return p;

    std::string root; // what the components are appended to
    size_t pos = 0;
    if (p.size() >= 2 && p[1] == ':' && FoldAscii(p[0]) >= 'a' && FoldAscii(p[0]) <= 'z') {
        std::string mapped;
        {
            DriveTable& t = Drives();
            std::lock_guard<std::mutex> lk(t.lock);
            // Copied under the lock, so the lock is not held during the directory searches below.
            mapped = t.dirs[FoldAscii(p[0]) - 'a'];
        }
        if (mapped.empty()) return p; // unknown drive: left as written, it names nothing
        root = mapped;
        pos = 2;
    } else if (p[0] == '/') {
        root = "/";
        pos = 1;
    }
    // Noted here because the loop skips empty components and would lose the final slash.
    const bool trailingSlash = p.back() == '/';

    // Stays empty for a relative path until the first component is added; FindNoCase then searches
    // the current directory.
    std::string out = root;
    bool resolving = true; // false once a component does not exist: the rest is kept as written
    while (pos < p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string comp = p.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty()) continue; // "a//b" and leading "/" after a drive
        if (!out.empty() && out.back() != '/') out += '/';
        // Taken over as they are, with no lookup and without collapsing "a/..", which could name
        // another directory when a is a link.
        if (comp == "." || comp == "..") {
            out += comp;
            continue;
        }
        std::string candidate = out + comp;
        // The directory is read only when the exact spelling is missing, so an exact match wins
        // and the usual case costs one lstat. Once a component is not found, the later ones are
        // not looked up.
        if (resolving && !Exists(candidate)) {
            std::string found;
            if (FindNoCase(out, comp, found))
                candidate = out + found;
            else
                resolving = false;
        }
        out = candidate;
    }
    if (trailingSlash && !out.empty() && out.back() != '/') out += '/';
    return out;
}

int FileOpen(const char* path, int mode) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int flags = 0;
    switch (mode) {
    case 1:
        flags = O_RDONLY;
        break;
    case 2:
        flags = O_WRONLY | O_CREAT;
        break;
    case 3:
        flags = O_RDWR;
        break;
    case 4:
        flags = O_RDWR | O_APPEND | O_CREAT;
        break;
    case 8:
        flags = O_RDWR | O_CREAT | O_TRUNC;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    // Comes after the argument checks, so a null path or unknown mode keeps its EINVAL and does
    // not use up a call counted by the fail point.
    if (FailPoint("file.open")) {
        errno = EIO;
        return -1;
    }
    const std::string real = ResolvePath(path);
    if (real.empty()) {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do {
        fd = open(real.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    // A directory opens read-only on this system; as a file it does not exist.
    struct stat st;
    // Asks the open descriptor rather than the path, so the answer is about the very file that was
    // opened. errno is set after close, which could otherwise overwrite it.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

int FileClose(int fd) {
    if (FailPoint("file.close")) {
        if (fd >= 0) close(fd); // the descriptor is gone either way, as with a real failed close
        errno = EIO;
        return -1;
    }
    // Not retried on EINTR: Linux has released the descriptor by then, and a second close could
    // hit one that another thread has just been given.
    return close(fd) == 0 ? 0 : -1;
}

// Goes on after short reads, so a result below n means the end of the file. A failure part way
// returns -1 and drops the count, though the file position has already moved.
long FileRead(int fd, void* buf, size_t n) {
    if (FailPoint("file.read")) {
        errno = EIO;
        return -1;
    }
    // The count is returned as a long, so a larger request could not be reported.
    if (n > static_cast<size_t>(LONG_MAX)) n = static_cast<size_t>(LONG_MAX);
    size_t done = 0;
    char* p = static_cast<char*>(buf);
    while (done < n) {
        const ssize_t r = read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break; // end of file
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(done);
}

// Goes on after short writes until all n bytes are out. After -1 some of the bytes may already be
// in the file.
long FileWrite(int fd, const void* buf, size_t n) {
    if (FailPoint("file.write")) {
        errno = EIO;
        return -1;
    }
    if (n > static_cast<size_t>(LONG_MAX)) n = static_cast<size_t>(LONG_MAX);
    size_t done = 0;
    const char* p = static_cast<const char*>(buf);
    while (done < n) {
        const ssize_t r = write(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // A write that makes no progress would keep this loop running forever, so it is turned
        // into an error.
        if (r == 0) {
            errno = EIO;
            return -1;
        }
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(done);
}

// A position past the end is accepted; writing there leaves a gap that reads as zeros.
long FileSeek(int fd, long pos) {
    if (FailPoint("file.seek")) {
        errno = EIO;
        return -1;
    }
    if (pos < 0) {
        errno = EINVAL;
        return -1;
    }
    const off_t r = lseek(fd, static_cast<off_t>(pos), SEEK_SET);
    return r < 0 ? -1 : static_cast<long>(r);
}

// Taken from fstat, so the file position is not disturbed.
long FileLength(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool FileSync(int fd) {
    if (FailPoint("file.sync")) {
        errno = EIO;
        return false;
    }
    int r;
    do {
        r = fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

// An empty path means the current directory. O_DIRECTORY makes the open fail for anything else
// than a directory, and going through FileSync puts this under the "file.sync" fail point too.
bool DirSync(const char* path) {
    if (path == nullptr) return false;
    const std::string real = ResolvePath(*path == '\0' ? "." : path);
    const int fd = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = FileSync(fd);
    close(fd);
    return ok;
}

// stat follows links: a link to a regular file counts, a link with a missing target does not.
bool IsRegularFile(const char* path) {
    if (path == nullptr) return false;
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const char* path) {
    if (path == nullptr) return false;
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates one level only; the parent must exist. EEXIST is also what a plain file of that name
// gives, hence the second check.
bool MakeDir(const char* path) {
    if (path == nullptr) return false;
    const std::string real = ResolvePath(path);
    if (mkdir(real.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsDirectory(path);
}

bool MakeDirs(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    const std::string real = ResolvePath(path);
    // Tries each prefix that ends before a slash: "a/b/c" gives "a", then "a/b", and the whole
    // path follows after the loop. Starting at 1 skips the slash of an absolute path. EEXIST is
    // accepted because another process may create the directory between stat and mkdir.
    for (size_t cut = real.find('/', 1); cut != std::string::npos; cut = real.find('/', cut + 1)) {
        const std::string part = real.substr(0, cut);
        struct stat st;
        if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // With a trailing slash the loop has already made the last directory, so mkdir fails here and
    // the stat below decides.
    if (mkdir(real.c_str(), 0777) == 0) return true;
    struct stat st;
    return stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int FileMode(const char* path) {
    if (path == nullptr) return -1;
    struct stat st;
    if (stat(ResolvePath(path).c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool SetFileMode(const char* path, int mode) {
    // Refusing negative modes keeps the -1 of a failed FileMode from being applied: masked with
    // 07777 it would set every permission bit.
    if (path == nullptr || mode < 0) return false;
    return chmod(ResolvePath(path).c_str(), static_cast<mode_t>(mode & 07777)) == 0;
}

bool SameFile(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    struct stat sa, sb;
    if (stat(ResolvePath(a).c_str(), &sa) != 0 || stat(ResolvePath(b).c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one file system, so the device has to match as well.
    // Hard links to one file compare equal.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Removes a link itself, not its target; directories are refused.
bool RemoveFile(const char* path) {
    if (path == nullptr) return false;
    return unlink(ResolvePath(path).c_str()) == 0;
}

// The target is resolved too, so writing "SAVE.DAT" replaces an existing "save.dat" instead of
// adding a second file beside it.
bool RenameFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return false;
    return rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

std::vector<DirEntry> ListDirEntries(const char* dir, const char* pattern) {
    std::vector<DirEntry> out;
    if (dir == nullptr || pattern == nullptr) return out;
    // An empty dir becomes ".", so real is not empty when back() is called below.
    std::string real = ResolvePath(*dir == '\0' ? "." : dir);
    DIR* d = opendir(real.c_str());
    if (d == nullptr) return out;
    if (real.back() != '/') real += '/';
    const std::string pat(pattern);
    while (dirent* e = readdir(d)) {
        std::string name(e->d_name);
        if (name == "." || name == ".." || !MatchPattern(pat, name)) continue;
        DirEntry entry;
        entry.name = name;
        struct stat st;
        // Follows links, so a link to a directory is listed as one. When stat fails, as for a link
        // with a missing target, the entry is still listed with size and time 0.
        if (stat((real + name).c_str(), &st) == 0) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
            entry.modified = static_cast<int64_t>(st.st_mtime);
        }
        out.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return LessNoCase(a.name, b.name); });
    return out;
}

// Shares the matching and the order of ListDirEntries, and with them the cost of one stat for each
// entry.
std::vector<std::string> ListDir(const char* dir, const char* pattern) {
    std::vector<std::string> names;
    for (DirEntry& e : ListDirEntries(dir, pattern))
        names.push_back(std::move(e.name));
    return names;
}

// Doubles the buffer from 256 bytes as long as getcwd reports ERANGE, and gives up with "" once a
// buffer above 1 MiB was too small.
std::string CurrentDir() {
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
        buf.resize(buf.size() * 2);
    }
}

bool ChangeDir(const char* path) {
    if (path == nullptr) return false;
    return chdir(ResolvePath(path).c_str()) == 0;
}

// Works on the text alone: no case lookup, no drive mapping, and ".." stays in the result.
std::string AbsolutePath(const char* path) {
    if (path == nullptr || *path == '\0') return CurrentDir();
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p[0] == '/') return p;
    std::string cwd = CurrentDir();
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    while (p.rfind("./", 0) == 0)
        p.erase(0, 2);
    // For "." or "./" the slash added above is taken off again: "/home/" gives "/home", while the
    // root stays "/".
    return p.empty() || p == "." ? cwd.substr(0, cwd.size() > 1 ? cwd.size() - 1 : 1) : cwd + p;
}

std::string EnvValue(const char* name) {
    const char* v = name != nullptr ? std::getenv(name) : nullptr;
    return v != nullptr ? std::string(v) : std::string();
}

std::string ExecutableDir() {
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        // readlink neither ends the text with a zero nor reports that it was cut, so a completely
        // filled buffer may hold a shortened path and is tried again at twice the size.
        if (static_cast<size_t>(n) < buf.size()) {
            std::string exe(buf.data(), static_cast<size_t>(n));
            const size_t slash = exe.rfind('/');
            if (slash == std::string::npos) return std::string(".");
            // "/opt/game/run" gives "/opt/game"; for a program directly in the root the slash
            // itself is kept.
            return slash == 0 ? std::string("/") : exe.substr(0, slash);
        }
        if (buf.size() > (1u << 20)) return std::string();
        buf.resize(buf.size() * 2);
    }
}

} // namespace plat
