// One whole frame of the game screen as a player sees it in the middle of a turn: the board in the
// overview, the score panel open, the goal box, the time display, the game menu open over it and
// the pointer; composed on the off-screen surface and presented through the platform layer. The
// screen runs inside a whole program start (dummy video and audio drivers unless set otherwise).
//
// Each frame is timed on its own (wall clock and the main thread's CPU time); the counters give
// the median and the 95th percentile in milliseconds.
#include "flow/ScreenHarness.h"

#include "App/PngFile.h"
#include "Gfx/GfxSys.h"
#include "Input/KeyTables.h"
#include "Platform/Media/PlatDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

MAINMAP* g_screen = nullptr;

// A run directory: the data set linked in entry by entry, with a player configuration of its own
// (two people, the time limit on).
fs::path MakeRunDir() {
    const char* other = std::getenv("CORV_BENCH_DATA");
    const fs::path src = other != nullptr ? other : CORV_DATA_DIR;
    char tmpl[] = "/tmp/corv_frame_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    fs::create_directories(dir / "data");
    for (const auto& e : fs::directory_iterator(src / "data"))
        if (e.path().filename() != "player.cfg")
            fs::create_symlink(e.path(), dir / "data" / e.path().filename());
    std::ofstream(dir / "data/player.cfg")
        << "#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n#id_player_4 = \"3\"\n"
           "#player_1_active = \"true\"\n#player_2_active = \"false\"\n#player_3_active = \"false\"\n"
           "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_4 = \"0\"\n"
           "#name_player_1 = \"Anna\"\n#name_player_4 = \"Ben\"\n#tlimit = \"true\"\n";
    fs::copy_file(src / "corvellan.ini", dir / "corvellan.ini");
    return dir;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void GameScreenFrame(benchmark::State& state) {
    if (g_screen == nullptr) {
        state.SkipWithError("the game screen did not reach a turn");
        return;
    }
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        g_screen->Draw();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu.push_back(ThreadCpuMs() - c0);
    }
    state.counters["wall_median_ms"] = Percentile(wall, 0.5);
    state.counters["wall_p95_ms"] = Percentile(wall, 0.95);
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = Percentile(cpu, 0.95);
}
BENCHMARK(GameScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // unpaced presenting: the wall time is the frame's own work, not the wait for the next frame
    setenv("CORV_FRAME_MS", "0", 0);
    benchmark::Initialize(&argc, argv);
    const fs::path dir = MakeRunDir();
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    setenv("CORV_INSTANCE_DIR", dir.c_str(), 1);
    setenv("CORV_EXEC", "off", 1);
    setenv("CORV_EXEC_LOG", (dir / "exec.log").c_str(), 1);
    using namespace screenharness;
    Run(
        [](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
            // "Play", then the first person's turn begins with a press on the goal card
            Pass(screen, control);
            Pass(screen, control);
            Click(289, 170);
            const bool started =
                PassUntil(screen, control, [&] { return screen.State() == flow::STATE_GAME; }) &&
                PassUntil(screen, control, [&] { return screen.Map()->turn.state == TURN_START; });
            MoveTo(740, 70);
            Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
            Pass(screen, control);
            Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
            if (!started ||
                !PassUntil(
                    screen, control, [&] { return screen.Map()->turn.state == TURN_SHIFT; }, 5000)) {
                benchmark::RunSpecifiedBenchmarks();
                return;
            }
            // the score panel open, the goal box open (the press above), the game menu over it
            data.score_panel_open = 1;
            KeyUp(KEY_ESCAPE);
            for (int i = 0; i < 40; ++i)
                Pass(screen, control);
            MoveTo(520, 420);
            Pass(screen, control);
            // CORV_BENCH_DUMP=FILE.png keeps a picture of the measured frame
            if (const char* dump = std::getenv("CORV_BENCH_DUMP"); dump != nullptr && gfxsys != nullptr) {
                std::vector<uint8_t> rgb;
                int w = 0, h = 0;
                if (plat::CopyPresentedFrame(gfxsys->directDraw, &rgb, &w, &h))
                    WritePngRgb(dump, rgb.data(), w, h);
            }
            g_screen = &screen;
            benchmark::RunSpecifiedBenchmarks();
            g_screen = nullptr;
        },
        false);
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
    benchmark::Shutdown();
    return 0;
}
