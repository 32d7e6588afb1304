// Whole frames of the game screen as a player sees them during a turn: the overview with the score
// panel, the goal box, the time display, the game menu open over it and the pointer; the overview
// in the move phase with a field's markers; the close-up around the figure. Each is composed on
// the off-screen surface and presented through the platform layer. The screen runs inside a whole
// program start (dummy video and audio drivers unless set otherwise).
//
// Each frame is timed on its own (wall clock and the main thread's CPU time); the counters give
// the median and the 95th percentile in milliseconds.
#include "flow/ScreenHarness.h"

#include "Gfx/GfxSys.h"
#include "Input/KeyTables.h"
#include "Platform/Media/PlatDisplay.h"
#include "Png/PngWriter.h"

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

// The running screen while the benchmarks run (null when it did not reach a turn).
struct Screen {
    MAINMAP* screen = nullptr;
    GAME_DATA* data = nullptr;
    GLOBAL_CONTROL_BASE* control = nullptr;
} g;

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

// CORV_BENCH_DUMP=DIR keeps a picture of each measured frame in DIR.
void Dump(const char* name) {
    const char* dir = std::getenv("CORV_BENCH_DUMP");
    if (dir == nullptr || gfxsys == nullptr) return;
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (plat::CopyPresentedFrame(gfxsys->directDraw, &rgb, &w, &h))
        png::WriteFile((fs::path(dir) / name).string(), rgb.data(), w, h, png::Channels::kRgb);
}

void Passes(int n) {
    for (int i = 0; i < n; ++i)
        screenharness::Pass(*g.screen, *g.control);
}

void TimeFrames(benchmark::State& state, const char* dumpName) {
    Dump(dumpName);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        g.screen->Draw();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu.push_back(ThreadCpuMs() - c0);
    }
    state.counters["wall_median_ms"] = Percentile(wall, 0.5);
    state.counters["wall_p95_ms"] = Percentile(wall, 0.95);
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p95_ms"] = Percentile(cpu, 0.95);
}

// The shift phase with the score panel open, the goal box open and the game menu over the board.
void GameScreenWithMenu(benchmark::State& state) {
    if (g.screen == nullptr) {
        state.SkipWithError("the game screen did not reach a turn");
        return;
    }
    g.data->score_panel_open = 1;
    if (g.screen->State() == SCREEN_STATE::GAME) screenharness::KeyUp(KEY_ESCAPE);
    Passes(40);
    screenharness::MoveTo(520, 420);
    Passes(2);
    TimeFrames(state, "menu.png");
}
BENCHMARK(GameScreenWithMenu)->Unit(benchmark::kMillisecond)->Iterations(2000);

// The move phase in the overview: the tile pushed in, the pointer resting on a field (its markers
// shown), the score panel and the goal box open.
void Overview(benchmark::State& state) {
    if (g.screen == nullptr) {
        state.SkipWithError("the game screen did not reach a turn");
        return;
    }
    if (g.screen->State() == SCREEN_STATE::INGAME_MENU) screenharness::KeyUp(KEY_ESCAPE);
    Passes(2);
    GAMEMAP& map = *g.screen->Map();
    if (map.turn.state == TURN_SHIFT) screenharness::KeyUp(KEY_RETURN);
    if (!screenharness::PassUntil(
            *g.screen, *g.control, [&] { return map.turn.state == TURN_MOVE; }, 10000)) {
        state.SkipWithError("the pushed tile did not settle");
        return;
    }
    screenharness::MoveTo(400, 330);
    const auto until = Clock::now() + std::chrono::milliseconds(1300);
    while (Clock::now() < until)
        Passes(1);
    TimeFrames(state, "overview.png");
}
BENCHMARK(Overview)->Unit(benchmark::kMillisecond)->Iterations(2000);

// The close-up around the current player's figure.
void CloseUp(benchmark::State& state) {
    if (g.screen == nullptr || g.screen->Map()->turn.state != TURN_MOVE) {
        state.SkipWithError("not in the move phase");
        return;
    }
    if (g.screen->Map()->Iso()->GetZoom() == 0) screenharness::KeyUp(KEY_F12);
    Passes(60);
    TimeFrames(state, "closeup.png");
}
BENCHMARK(CloseUp)->Unit(benchmark::kMillisecond)->Iterations(2000);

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
                PassUntil(screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }) &&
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
            g = {&screen, &data, &control};
            benchmark::RunSpecifiedBenchmarks();
            g = {};
        },
        false);
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
    benchmark::Shutdown();
    return 0;
}
