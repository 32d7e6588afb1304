// Starting the corvellan program from a benchmark as a person would: a run directory with the
// data set linked in (and, when asked, a player configuration of two people), an X server for
// the runs under Xvfb, the process started with the test hooks it is given, the frames it writes
// (CORV_DUMP_FRAMES) recognised, and the CPU time of its threads read from the kernel's per-thread
// clocks.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchrun {

namespace fs = std::filesystem;

constexpr uintmax_t kFrameFileSize = 54 + 800u * 600u * 3u; // a 24-bit bitmap of the whole frame

// A run directory with the data set (the build's own, or CORV_BENCH_DATA's) linked in entry by
// entry; with people, data/player.cfg holds two people (Anna and Ben, the time limit on).
inline fs::path RunDir(bool people) {
    static fs::path dirs[2];
    fs::path& dir = dirs[people ? 1 : 0];
    if (!dir.empty()) return dir;
    const char* other = std::getenv("CORV_BENCH_DATA");
    const fs::path data = other != nullptr ? other : CORV_DATA_DIR;
    char tmpl[] = "/tmp/corv_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(dir / "data");
    for (const auto& e : fs::directory_iterator(data / "data"))
        if (!people || e.path().filename() != "player.cfg")
            fs::create_symlink(e.path(), dir / "data" / e.path().filename());
    if (people)
        std::ofstream(dir / "data/player.cfg")
            << "#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n#id_player_4 = \"3\"\n"
               "#player_1_active = \"true\"\n#player_2_active = \"false\"\n#player_3_active = \"false\"\n"
               "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_4 = \"0\"\n"
               "#name_player_1 = \"Anna\"\n#name_player_4 = \"Ben\"\n#tlimit = \"true\"\n";
    fs::copy_file(data / "corvellan.ini", dir / "corvellan.ini");
    return dir;
}

// An X server for the whole run ("" when there is none).
inline std::string XDisplay() {
    static std::string display;
    static bool tried = false;
    if (tried) return display;
    tried = true;
    int fds[2];
    if (pipe(fds) != 0) return display;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    std::string number;
    while (spawned && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) {
        display = ":" + number;
        static pid_t server = pid;
        std::atexit([] { kill(server, SIGTERM); });
    }
    return display;
}

// Starts the program in dir with the extra environment (dummy audio, no closing films, its own
// instance lock; dummy video or the X server). 0 when it could not be started.
inline pid_t Start(const fs::path& dir, std::vector<std::string> env, bool x11, const std::string& display) {
    env.insert(env.end(), {"CORV_EXEC=off", "CORV_INSTANCE_DIR=" + dir.string(), "SDL_AUDIODRIVER=dummy"});
    if (x11)
        env.insert(env.end(), {"SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software", "DISPLAY=" + display});
    else
        env.push_back("SDL_VIDEODRIVER=dummy");
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = CORV_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data());
    fs::current_path(cwd);
    return rc == 0 ? pid : 0;
}

// Ends the program the normal way (SIGTERM is a window close) and waits for it.
inline void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

inline bool FrameWritten(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && fs::file_size(p, ec) == kFrameFileSize;
}

// Whether a written frame shows the main menu: the parchment of its "Play" button around (289, 170).
inline bool ShowsMainMenu(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bmp.size() != kFrameFileSize) return false;
    int parchment = 0;
    for (int y = 150; y < 190; ++y)
        for (int x = 229; x < 349; ++x) {
            const unsigned char* px =
                &bmp[54 + (static_cast<size_t>(599 - y) * 800 + x) * 3]; // rows bottom up, BGR
            parchment += px[2] > 200 && px[1] > 180 && px[0] > 130 && px[2] >= px[0];
        }
    return parchment > 2000;
}

// One thread of a process: its id, its name and the CPU time it has used (the kernel's clock of
// the thread, /proc/PID/task/TID/schedstat).
struct ThreadTime {
    long tid = 0;
    std::string name;
    uint64_t ns = 0;
};

inline std::vector<ThreadTime> ThreadTimes(pid_t pid) {
    std::vector<ThreadTime> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        ThreadTime t;
        t.tid = std::strtol(e.path().filename().c_str(), nullptr, 10);
        std::ifstream(e.path() / "schedstat") >> t.ns;
        std::getline(std::ifstream(e.path() / "comm"), t.name);
        out.push_back(t);
    }
    return out;
}

} // namespace benchrun
