/*
 * Starts a program directly with posix_spawn, feeds its stdin if asked and blocks until it ends.
 * RunProcess finds the program with FindOnPath, sets up the three standard streams, spawns, pumps
 * the feed into the pipe, closes it and only then waits. After a failed run the end of the stderr
 * file becomes the error text.
 */
#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files.h"

extern char** environ;

namespace datagen {

// A name with a slash is tested as it stands; any other is tried in each PATH directory in order,
// and the first match wins.
std::string FindOnPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound includes p.size() so that a colon at the end still yields its empty last entry,
    // which means the current directory.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string full = dir + "/" + name;
        struct stat st {};
        // Directories usually pass the X_OK test too, hence the check for a regular file.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
            return full;
        start = end + 1;
    }
    return "";
}

static std::string Tail(const std::string& path) {
    auto t = ReadTextFile(path);
    if (!t) return "";
    std::string s = *t;
    if (s.size() > 2000) s = "..." + s.substr(s.size() - 2000);
    return s;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const FeedFn& feed,
                         const std::string& stdoutPath, const std::string& stderrPath) {
    ProcessResult r;
    if (argv.empty()) {
        r.error = "empty command";
        return r;
    }
    std::string prog = FindOnPath(argv[0]);
    if (prog.empty()) {
        r.error = "program '" + argv[0] + "' not found on PATH";
        return r;
    }
    int pipefd[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the write end, which would hold its own stdin
    // open so that it never saw the end of input. The copy made by dup2 on descriptor 0 does stay
    // open.
    if (feed && pipe2(pipefd, O_CLOEXEC) != 0) {
        r.error = std::string("pipe: ") + std::strerror(errno);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (feed)
        posix_spawn_file_actions_adddup2(&fa, pipefd[0], 0);
    else
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers borrow the strings of argv. The child sees argv[0] as given, while the path
    // found is what gets executed.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // With the parent's read end closed, a write fails once the child has closed its own, which is
    // how the feed learns to stop.
    if (feed) close(pipefd[0]);
    if (rc != 0) {
        if (feed) close(pipefd[1]);
        r.error = "cannot start " + prog + ": " + std::strerror(rc);
        return r;
    }
    r.started = true;
    if (feed) {
        // A child that exits early must not kill us with SIGPIPE.
        struct sigaction ign {
        }, old{};
        ign.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ign, &old);
        bool open = true;
        // Writes everything, going on after partial writes and interruptions; after any other
        // error it stays shut and returns false.
        WriteFn write = [&](const void* data, size_t n) -> bool {
            const auto* c = static_cast<const char*>(data);
            while (open && n > 0) {
                ssize_t w = ::write(pipefd[1], c, n);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    open = false;
                    break;
                }
                c += w;
                n -= static_cast<size_t>(w);
            }
            return open;
        };
        while (open && feed(write)) {
        }
        // This is the child's end of input. It has to come before waitpid, or a child reading to
        // the end and this process would wait for each other.
        close(pipefd[1]);
        sigaction(SIGPIPE, &old, nullptr);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            r.error = std::string("waitpid: ") + std::strerror(errno);
            return r;
        }
    }
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.exitCode = 128 + WTERMSIG(status);
    if (r.exitCode != 0 && !stderrPath.empty()) r.error = Tail(stderrPath);
    return r;
}

} // namespace datagen
