// Processes over posix_spawn and waitpid, and the single-instance lock over flock.
#include "Platform/Base/PlatProcess.h"

#include "Platform/Base/PlatBase.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts child programs from argument lists or command lines, collects their exit codes, and
// offers a file lock that only one holder can have. StartProcess splits its line and hands over to
// StartProgram, which logs the request, finds the file with FindProgram and spawns it; the pid
// then stays in the caller's Process until Reap collects the child. Two environment variables
// steer this: CORV_EXEC_LOG names a log of starts, and CORV_EXEC=off makes a start succeed without
// running anything. The lock functions stand apart from the process functions.
extern char** environ;

namespace plat {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool EndsWithExe(const std::string& s) {
    // The name must be longer than the ending, so that a bare ".exe" isn't cut down to an empty
    // form.
    if (s.size() <= 4) return false;
    const char* e = s.c_str() + s.size() - 4;
    return e[0] == '.' && (e[1] == 'e' || e[1] == 'E') && (e[2] == 'x' || e[2] == 'X') &&
           (e[3] == 'e' || e[3] == 'E');
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // Directories usually carry the execute bit too, so access alone would accept them.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return access(path.c_str(), X_OK) == 0;
}

// The child changes its directory before exec, so a relative path would be taken from the new
// directory: every found path is made absolute against the current one.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    const std::string cwd = CurrentDir();
    if (cwd.empty()) return path;
    return cwd == "/" ? "/" + path : cwd + "/" + path;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A form of the name with '/' separators: a path (it has a directory part) or a bare name.
std::string FindForm(const std::string& form, const std::string& baseDir) {
    if (form.find('/') != std::string::npos) {
        const std::string p = ResolvePath(form[0] == '/' ? form.c_str() : Join(baseDir, form).c_str());
        return IsExecutableFile(p) ? Absolute(p) : std::string();
    }
    // A bare name is tried in the base directory, or else the current one, before PATH. Here case
    // doesn't matter, while names in PATH directories need the exact spelling.
    const std::string local = ResolvePath(Join(baseDir.empty() ? std::string(".") : baseDir, form).c_str());
    if (IsExecutableFile(local)) return Absolute(local);
    const char* pathVar = getenv("PATH");
    if (pathVar == nullptr) return std::string();
    std::string paths(pathVar);
    size_t pos = 0;
    while (pos <= paths.size()) {
        size_t end = paths.find(':', pos);
        if (end == std::string::npos) end = paths.size();
        const std::string dir = paths.substr(pos, end - pos);
        pos = end + 1;
        if (dir.empty()) continue; // an empty PATH entry would mean the current directory, already tried
        const std::string p = Join(dir, form);
        if (IsExecutableFile(p)) return Absolute(p);
    }
    return std::string();
}

std::mutex& ExecLogLock() {
    static std::mutex m;
    return m;
}

void RecordStart(const std::string& line) {
    const char* logName = getenv("CORV_EXEC_LOG");
    if (logName == nullptr || *logName == '\0') return;
    // A line may take several writes, and the lock keeps those of two threads from mixing. Errors
    // are swallowed, so a failing log never stops a start.
    std::lock_guard<std::mutex> lk(ExecLogLock());
    const int fd = open(logName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}

bool ExecOff() {
    const char* v = getenv("CORV_EXEC");
    return v != nullptr && strcmp(v, "off") == 0;
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137, the way shells report it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int Reap(Process* p, bool block) {
    if (p == nullptr) return -1;
    // A child can be collected only once. After that its pid may belong to another process, so
    // later calls answer from the stored code.
    if (p->ended) return p->exitCode;
    // waitpid reads 0 and negative values as a process group or any child, so it must not see
    // them.
    if (p->pid <= 0) return -1;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(p->pid, &status, block ? 0 : WNOHANG);
        if (r == 0) return ProcessStillActive;
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) continue; // stopped or continued: still running
        p->ended = true;
        p->exitCode = DecodeStatus(status);
        return p->exitCode;
    }
}

} // namespace

// Inside quotes a doubled quote stands for one, and a backslash is an ordinary character. From a
// "b ""c""" d the arguments are a, then b "c", then d. An unclosed quote runs to the end of the
// line.
std::vector<std::string> SplitCommandLine(const char* commandLine) {
    std::vector<std::string> out;
    if (commandLine == nullptr) return out;
    std::string cur;
    bool inToken = false;
    bool quoted = false;
    for (const char* s = commandLine; *s != '\0'; ++s) {
        const char c = *s;
        if (c == '"') {
            if (quoted && s[1] == '"') {
                cur += '"';
                ++s;
            } else {
                quoted = !quoted;
            }
            // The quote itself starts an argument, so "" yields an empty one instead of vanishing.
            inToken = true;
        } else if (!quoted && IsBlank(c)) {
            if (inToken) out.push_back(cur);
            cur.clear();
            inToken = false;
        } else if (c == '\r' || c == '\n') {
            // line ends of a value read from a text file never belong to an argument
            if (!quoted && inToken) {
                out.push_back(cur);
                cur.clear();
                inToken = false;
            }
        } else {
            cur += c;
            inToken = true;
        }
    }
    if (inToken) out.push_back(cur);
    return out;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i > 0) line += ' ';
        // An empty argument needs quotes to survive the way back through SplitCommandLine. With
        // the doubling below, say "hi" becomes "say ""hi""". Line ends are not protected, so
        // arguments holding them don't come back unchanged.
        const bool quote = a.empty() || a.find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            line += a;
            continue;
        }
        line += '"';
        for (char c : a) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::string FindProgram(const char* name, const char* workDir) {
    if (name == nullptr || *name == '\0') return std::string();
    std::string given(name);
    for (char& c : given)
        if (c == '\\') c = '/';
    // "Tool.exe" gives the forms "Tool.exe" and "Tool", so a program stored without the ending is
    // found too. The first form runs through the base directory and PATH before the second is
    // tried.
    std::vector<std::string> forms{given};
    if (EndsWithExe(given)) forms.push_back(given.substr(0, given.size() - 4));
    const std::string base = (workDir != nullptr && *workDir != '\0') ? ResolvePath(workDir) : std::string();
    for (const std::string& f : forms) {
        std::string found = FindForm(f, base);
        if (!found.empty()) return found;
    }
    // The last place is beside the running program, where only the file name counts:
    // "bin/Tool.exe" is looked for as "Tool.exe", then "Tool".
    const std::string exeDir = ExecutableDir();
    if (exeDir.empty()) return std::string();
    for (const std::string& f : forms) {
        const size_t slash = f.rfind('/');
        const std::string leaf = slash == std::string::npos ? f : f.substr(slash + 1);
        if (leaf.empty() || leaf == "." || leaf == "..") continue;
        const std::string p = ResolvePath(Join(exeDir, leaf).c_str());
        if (IsExecutableFile(p)) return p;
    }
    return std::string();
}

int StartProgram(const std::vector<std::string>& args, const char* workDir, bool wait, Process* out) {
    if (out == nullptr) return EINVAL;
    *out = Process{};
    if (args.empty() || args[0].empty()) return EINVAL;
    const bool haveDir = workDir != nullptr && *workDir != '\0';
    std::string line = JoinCommandLine(args);
    if (haveDir) line += std::string("\tcwd=") + workDir;
    // Logged before any lookup, so the log also holds starts that are switched off or fail later.
    RecordStart(line);
    if (ExecOff()) {
        // Marked as ended, so ProcessWait and ProcessExitCode return 0 at once and never look at
        // pid.
        out->recorded = true;
        out->ended = true;
        out->exitCode = 0;
        return 0;
    }
    if (FailPoint("process.start")) return EAGAIN;

    std::string dir;
    if (haveDir) {
        dir = ResolvePath(workDir);
        if (!IsDirectory(dir.c_str())) return ENOENT;
    }
    const std::string path = FindProgram(args[0].c_str(), workDir);
    if (path.empty()) return ENOENT;

    // The pointers lead into args, which must stay unchanged until posix_spawn returns. Element 0
    // is the name as given, not the path found.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    // From here each step runs only while rc is 0, so the first error skips the rest, yet both
    // spawn objects are still destroyed.
    int rc = 0;
    if (haveDir) rc = posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // The child starts with no blocked signals and the default actions, whatever this process
    // (or SDL inside it) has set up for itself.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // exec resets caught signals by itself but leaves ignored ones ignored, so these are listed
    // for an explicit reset.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, sig);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (rc == 0) rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return rc;
    out->pid = static_cast<int>(pid);
    // The child's exit code goes into out; the return value says only that the start worked.
    if (wait) Reap(out, true);
    return 0;
}

int StartProcess(const char* commandLine, const char* workDir, bool wait, Process* out) {
    const std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty()) {
        // StartProgram's own reset isn't reached on this path, so out is cleared here and keeps no
        // old pid.
        if (out != nullptr) *out = Process{};
        return EINVAL;
    }
    return StartProgram(args, workDir, wait, out);
}

int ProcessExitCode(Process* p) {
    return Reap(p, false);
}

int ProcessWait(Process* p) {
    return Reap(p, true);
}

// ---- single-instance lock ------------------------------------------------------------------
std::string InstanceLockPath(const char* name) {
    std::string dir;
    // The first variable that is set and not empty wins. Two programs must get the same directory
    // here to compete for the same lock.
    for (const char* var : {"CORV_INSTANCE_DIR", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* v = getenv(var);
        if (v != nullptr && *v != '\0') {
            dir = v;
            break;
        }
    }
    if (dir.empty()) dir = "/tmp";
    std::string leaf = (name != nullptr && *name != '\0') ? name : "corvellan";
    // A separator would lead into another directory, so "a/b" gives the file name "a_b.lock".
    for (char& c : leaf)
        if (c == '/' || c == '\\') c = '_';
    return Join(dir, leaf + ".lock");
}

int InstanceLockTake(const char* name, InstanceLock* lock) {
    if (lock == nullptr) return -1;
    // Any descriptor already stored here is forgotten, so pass a lock that holds nothing. The
    // result is 1 when the lock was taken, 0 when someone else has it and -1 on an error.
    lock->fd = -1;
    const std::string path = InstanceLockPath(name);
    int fd;
    do {
        // A child that inherited this descriptor would keep the lock held after this program
        // ended, which O_CLOEXEC prevents.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    int r;
    do {
        // LOCK_NB gives an answer at once. The kernel drops the lock with the holder's last
        // descriptor, even after a crash, so a left-over file doesn't block the next start.
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? 0 : -1;
    }
    lock->fd = fd;
    return 1;
}

void InstanceLockRelease(InstanceLock* lock) {
    // The file stays on disk, since removing it could let two programs lock different files under
    // one name. The -1 set below makes a second release do nothing.
    if (lock == nullptr || lock->fd < 0) return;
    flock(lock->fd, LOCK_UN);
    close(lock->fd);
    lock->fd = -1;
}

} // namespace plat
