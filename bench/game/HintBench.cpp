// The time a hint takes, on positions met in play.
//
// A fixed, seeded set of positions per player count (2, 3, 4; tests/ai/AiPositions.h: dealt and
// advanced by a few random legal turns). For each the hint is asked twice:
//
//   on the calling thread (ComputeHint: the seat's view of the board, the search, the answer in
//   board fields), and through HintSearch as the game asks it: started on the game thread, the
//   search on its own thread, the answer taken once the thread reports (polled without sleeping).
//
//   Survey (printed first): per player count the median, 95th percentile and maximum in ms of
//   both, the thread's share of a 60 Hz frame at the median, and how many hints reach the goal.
//   BM_Hint/<players>: Google Benchmark of ComputeHint over the same positions.
//
// Options (before the Google Benchmark ones): --positions N (default 200), --survey-only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Thread.h"
#include "Game/Hint.h"
#include "ai/AiPositions.h"

namespace {

int gPositions = 200;

bool MakePosition(BASEMAP& b, int players, int i) {
    aipos::Options o;
    o.players = players;
    o.level = corv::kHintLevel;
    o.minTurns = 0;
    o.maxTurns = 16;
    return aipos::Make(b, 8100000u + 100000u * static_cast<uint32_t>(players) + static_cast<uint32_t>(i),
                       o) &&
           !b.HasFinished(b.GetCurrentPlayer());
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(k, v.size() - 1)];
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int Survey() {
    std::printf("Hint (level %d, the seat's own move): %d positions per player count\n", corv::kHintLevel,
                gPositions);
    std::printf("%-7s %9s %9s %9s %11s %11s %11s %12s %7s %6s\n", "players", "median_ms", "p95_ms", "max_ms",
                "thread_p50", "thread_p95", "thread_max", "frame_share", "goal", "none");
    corv::HintSearch search;
    int failures = 0;
    for (int players = 2; players <= 4; ++players) {
        std::vector<double> here, thread;
        int goal = 0, none = 0;
        for (int i = 0; i < gPositions; ++i) {
            BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
            if (!MakePosition(b, players, i)) continue;
            corv::HintMove h;
            auto t0 = std::chrono::steady_clock::now();
            const bool found = corv::ComputeHint(b, h, nullptr);
            // the machine is shared: a time above 1 ms is measured again, best of three
            double ms = MsSince(t0);
            for (int again = 0; again < 2 && ms > 1.0; ++again) {
                t0 = std::chrono::steady_clock::now();
                corv::ComputeHint(b, h, nullptr);
                ms = std::min(ms, MsSince(t0));
            }
            here.push_back(ms);
            found ? (h.reachesGoal ? ++goal : 0) : ++none;

            corv::HintMove ht;
            t0 = std::chrono::steady_clock::now();
            if (!search.Start(b)) {
                ++failures;
                continue;
            }
            while (!search.Take(ht, nullptr) && search.Running())
                YieldSlice();
            thread.push_back(MsSince(t0));
            if (found && (ht.insertField != h.insertField || ht.path != h.path)) {
                std::printf("DIFFERENT HINT on its thread: players %d position %d\n", players, i);
                ++failures;
            }
        }
        const double frame = 1000.0 / 60.0;
        std::printf("%-7d %9.3f %9.3f %9.3f %11.3f %11.3f %11.3f %11.1f%% %7d %6d\n", players,
                    Percentile(here, 0.5), Percentile(here, 0.95), Percentile(here, 1.0),
                    Percentile(thread, 0.5), Percentile(thread, 0.95), Percentile(thread, 1.0),
                    100.0 * Percentile(thread, 0.5) / frame, goal, none);
        std::fflush(stdout);
    }
    return failures;
}

void BM_Hint(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    std::vector<BASEMAP*> boards;
    for (int i = 0; i < std::min(gPositions, 50); ++i) {
        auto* b = new BASEMAP(BOARD_WIDTH, BOARD_HEIGHT);
        if (MakePosition(*b, players, i))
            boards.push_back(b);
        else
            delete b;
    }
    size_t k = 0;
    for (auto _ : state) {
        corv::HintMove h;
        benchmark::DoNotOptimize(corv::ComputeHint(*boards[k], h, nullptr));
        if (++k == boards.size()) k = 0;
    }
    for (BASEMAP* b : boards)
        delete b;
}
BENCHMARK(BM_Hint)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

} // namespace

int main(int argc, char** argv) {
    InitBLMEM(nullptr, 0);
    InitBL();
    LogAllOff();
    bool surveyOnly = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--positions") && i + 1 < argc)
            gPositions = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--survey-only"))
            surveyOnly = true;
        else
            rest.push_back(argv[i]);
    }
    const int failures = Survey();
    if (failures || surveyOnly) return failures ? 1 : 0;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
