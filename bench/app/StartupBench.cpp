// Start-up of the corvellan program, measured from outside as a person sees it: from the process
// start to the first frame on screen (the logo), to the logo with its version line (the second
// frame, logo_ms) and to the first frame that shows the main menu (menu_ms). The platform writes
// those frames to files as it shows them (CORV_DUMP_FRAMES); the benchmark watches for the files,
// then closes the program the normal way (SIGTERM is a window close). Each repetition is one
// start; the aggregates give the median of 10.
#include "ProgramRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace benchrun;

void Startup(benchmark::State& state, bool x11) {
    const fs::path dir = RunDir(false);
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
        const auto start = Clock::now();
        const pid_t pid = Start(dir, {dumps}, x11, display);
        if (pid == 0) {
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
        Stop(pid);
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
