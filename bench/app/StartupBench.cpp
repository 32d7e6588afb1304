// Start-up of the corvellan program, measured from outside as a person sees it: from the process
// start to the first frame on screen (the logo), to the logo with its version line (the second
// frame, logo_ms) and to the first frame that shows the main menu (menu_ms). The platform writes
// those frames to files as it shows them (CORV_DUMP_FRAMES); the benchmark watches for the files,
// then closes the program the normal way (SIGTERM is a window close). Each repetition is one
// start; the aggregates give the median of 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uintmax_t kFrameFileSize = 54 + 800u * 600u * 3u; // a 24-bit bitmap of the whole frame

// A run directory with the data set linked in: the build's own, or CORV_BENCH_DATA's.
fs::path RunDir() {
    static fs::path dir;
    if (dir.empty()) {
        const char* other = std::getenv("CORV_BENCH_DATA");
        const fs::path data = other != nullptr ? other : CORV_DATA_DIR;
        char tmpl[] = "/tmp/corv_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_symlink(data / "data", dir / "data");
        fs::copy_file(data / "corvellan.ini", dir / "corvellan.ini");
    }
    return dir;
}

// An X server for the whole run (null display when there is none).
std::string XDisplay() {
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

bool FrameWritten(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && fs::file_size(p, ec) == kFrameFileSize;
}

// Whether a written frame shows the main menu: the parchment of its "Play" button around (289, 170).
bool ShowsMainMenu(const fs::path& p) {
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

void Startup(benchmark::State& state, bool x11) {
    const fs::path dir = RunDir();
    std::string display;
    if (x11) {
        display = XDisplay();
        if (display.empty()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
    }
    for (auto _ : state) {
        const fs::path first = dir / "frame1.bmp", logo = dir / "frame2.bmp";
        fs::remove(first);
        fs::remove(logo);
        // the frames after the logo, until the main menu is on screen
        std::string dumps = "CORV_DUMP_FRAMES=1:" + first.string() + ",2:" + logo.string();
        std::vector<fs::path> later;
        for (int n = 3; n <= 6; ++n) {
            later.push_back(dir / ("frame" + std::to_string(n) + ".bmp"));
            fs::remove(later.back());
            dumps += "," + std::to_string(n) + ":" + later.back().string();
        }
        std::vector<std::string> env = {dumps, "CORV_EXEC=off", "CORV_INSTANCE_DIR=" + dir.string(),
                                        "SDL_AUDIODRIVER=dummy"};
        if (x11)
            env.insert(env.end(),
                       {"SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software", "DISPLAY=" + display});
        else
            env.push_back("SDL_VIDEODRIVER=dummy");
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = CORV_PROGRAM;
        std::string userDir = "--user-dir=" + dir.string();
        char* argv[] = {program.data(), userDir.data(), nullptr};
        const std::string cwd = fs::current_path();
        fs::current_path(dir);
        pid_t pid = 0;
        const auto start = Clock::now();
        const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data());
        fs::current_path(cwd);
        if (rc != 0) {
            state.SkipWithError("corvellan did not start");
            return;
        }
        double firstMs = -1, logoMs = -1, menuMs = -1;
        size_t looked = 0; // frames after the logo already looked at
        while (Clock::now() - start < std::chrono::seconds(20) && menuMs < 0 && looked < later.size()) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (firstMs < 0 && FrameWritten(first)) firstMs = ms;
            if (firstMs >= 0 && logoMs < 0 && FrameWritten(logo)) logoMs = ms;
            if (logoMs >= 0 && FrameWritten(later[looked])) {
                if (ShowsMainMenu(later[looked])) menuMs = ms;
                ++looked;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (logoMs < 0) {
            state.SkipWithError("no logo frame within 20 s");
            return;
        }
        state.SetIterationTime(firstMs / 1000.0);
        state.counters["logo_ms"] = logoMs;
        if (menuMs < 0) {
            state.SkipWithError("no main menu within the first six frames");
            return;
        }
        state.counters["menu_ms"] = menuMs;
    }
}

} // namespace

BENCHMARK_CAPTURE(Startup, dummy, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Startup, xvfb, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
