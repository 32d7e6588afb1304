// What the corvellan program costs while nobody does anything: the CPU time its threads use per
// second of wall time over 10 s, read from the kernel's per-thread clocks, in the main menu and
// in a game waiting for a person (two people, the first one's turn begun with a press on the goal
// card, nothing pressed since: the time display runs, the figures and goal objects idle), under
// the dummy video driver and under Xvfb with the software renderer. Counters: total_pct (all
// threads, per cent of one core), window_pct (the window thread: messages and presenting),
// main_pct (the main thread: the game screen's passes and drawing), other_pct (sound and the
// rest), and total_copies_per_s: the same CPU time in full-screen copies (memcpy of the 960,000
// bytes of the 16-bit frame, timed on this thread's CPU clock). From the program's own count
// (CORV_FRAME_STATS) over the last seconds: frames_per_s, changed_frames_per_s (frames in which
// something was drawn anew), changed_px_mean (pixels drawn per changed frame) and changed_px_max.
#include "ProgramRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace benchrun;

constexpr int kSeconds = 10;

// Median milliseconds of one memcpy of a full-screen 16-bit 800 x 600 frame (thread CPU time).
double FullScreenCopyMs() {
    static const double ms = [] {
        const size_t bytes = 800u * 600u * 2u;
        std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
        std::vector<double> t;
        for (int i = 0; i < 2000; ++i) {
            timespec s{}, e{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &s);
            std::memcpy(b.data(), a.data(), bytes);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &e);
            t.push_back((e.tv_sec - s.tv_sec) * 1e3 + (e.tv_nsec - s.tv_nsec) / 1e6);
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }();
    return ms;
}

enum class Scene { kMainMenu, kWaitingGame };

void Idle(benchmark::State& state, Scene scene, bool x11) {
    std::string display;
    if (x11) {
        display = XDisplay();
        if (display.empty()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
    }
    const bool game = scene == Scene::kWaitingGame;
    const fs::path dir = RunDir(game);
    for (auto _ : state) {
        // The picture on screen once the scene is reached: the main menu, or the board.
        const fs::path shot = dir / "idle_reached.bmp";
        fs::remove(shot);
        std::vector<std::string> env;
        const fs::path script = dir / "idle_script.txt";
        if (game) {
            // "Play", then the first person's turn begins with a press on the goal card
            std::ofstream(script)
                << "wait 1500\nclick left 289 170\nwait 2500\nclick left 740 70\nwait 1500\n";
            env.push_back("CORV_INPUT_SCRIPT=" + script.string());
        }
        // the frames are numbered from the first one on screen: take one well after the scene
        // is reached, when it is the 400th presented frame (6.4 s at 16 ms)
        env.push_back("CORV_DUMP_FRAMES=400:" + shot.string());
        const fs::path counts = dir / "idle_frames.txt";
        fs::remove(counts);
        env.push_back("CORV_FRAME_STATS=" + counts.string());
        const pid_t pid = Start(dir, env, x11, display);
        if (pid == 0) {
            state.SkipWithError("corvellan did not start");
            return;
        }
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!FrameWritten(shot) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool menu = FrameWritten(shot) && ShowsMainMenu(shot);
        if (!FrameWritten(shot) || menu != !game) {
            Stop(pid);
            state.SkipWithError(game ? "the game did not start" : "no main menu");
            return;
        }
        std::map<long, uint64_t> before;
        for (const ThreadTime& t : ThreadTimes(pid))
            before[t.tid] = t.ns;
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const std::vector<ThreadTime> after = ThreadTimes(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        Stop(pid);
        // the window thread is the process's first; the main thread names itself
        double window = 0, main = 0, other = 0;
        for (const ThreadTime& t : after) {
            const double ms = static_cast<double>(t.ns - (before.count(t.tid) ? before[t.tid] : 0)) / 1e6;
            (t.tid == pid ? window : t.name == "corv-main" ? main : other) += ms;
        }
        const double perSecond = (window + main + other) / wall; // ms of CPU per s of wall time
        state.SetIterationTime(wall);
        state.counters["total_pct"] = perSecond / 10.0;
        state.counters["window_pct"] = window / wall / 10.0;
        state.counters["main_pct"] = main / wall / 10.0;
        state.counters["other_pct"] = other / wall / 10.0;
        state.counters["total_copies_per_s"] = perSecond / FullScreenCopyMs();
        // a line a second: milliseconds, frames, changed frames, pixels drawn, the most in one
        std::vector<std::vector<double>> lines;
        std::ifstream in(counts);
        for (std::vector<double> l(5); in >> l[0] >> l[1] >> l[2] >> l[3] >> l[4];)
            lines.push_back(l);
        double ms = 0, frames = 0, changed = 0, area = 0, largest = 0;
        for (size_t i = lines.size() > kSeconds - 1 ? lines.size() - (kSeconds - 1) : 0; i < lines.size();
             ++i) {
            ms += lines[i][0];
            frames += lines[i][1];
            changed += lines[i][2];
            area += lines[i][3];
            largest = std::max(largest, lines[i][4]);
        }
        if (ms > 0) {
            state.counters["frames_per_s"] = frames * 1000.0 / ms;
            state.counters["changed_frames_per_s"] = changed * 1000.0 / ms;
            state.counters["changed_px_mean"] = changed > 0 ? area / changed : 0;
            state.counters["changed_px_max"] = largest;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(Idle, main_menu_dummy, Scene::kMainMenu, false)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Idle, waiting_game_dummy, Scene::kWaitingGame, false)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Idle, main_menu_xvfb, Scene::kMainMenu, true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Idle, waiting_game_xvfb, Scene::kWaitingGame, true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
