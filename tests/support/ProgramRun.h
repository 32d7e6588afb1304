// Running a program of the build as a child process in a test: its environment, its standard
// error in a file, its end awaited with a limit; an X server of its own on a free display; frame
// dumps read back as RGB pictures for pixel probes.
#pragma once

#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace progrun {

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child process with extra environment (before the inherited one, so it wins in getenv), its
// standard error kept in a file. Killed with the object when it still runs.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& errFile) {
        std::vector<std::string> all = env;
        for (char** e = environ; *e != nullptr; ++e)
            all.emplace_back(*e);
        std::vector<char*> envp, args;
        for (std::string& e : all)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = argv;
        for (std::string& s : a)
            args.push_back(s.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Child() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (done_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) Finish(status);
        return !done_;
    }
    // The exit code (128 + signal), or -1000 when it did not end within ms.
    int Wait(int ms) {
        for (int waited = 0; waited < ms && Running(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done_ ? code_ : -1000;
    }
    void Signal(int sig) const { kill(pid_, sig); }

private:
    void Finish(int status) {
        done_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid_ = -1;
    bool done_ = false;
    int code_ = 0;
};

inline bool WaitForText(const std::string& file, const std::string& text, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (Slurp(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// An X server on a free display, stopped with the object; screen: "WIDTHxHEIGHTxDEPTH".
class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "1024x768x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              screen.c_str(), "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        const bool spawned =
            posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (spawned && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            display_ += c;
        close(fds[0]);
        if (!spawned) pid_ = -1;
        if (!display_.empty()) display_ = ":" + display_;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// An empty picture when the file is missing or no PNG.
inline Picture ReadPng(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    return p;
}

} // namespace progrun
