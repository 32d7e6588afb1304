// Path graph: Init + FindPaths between random reachable pairs on boards dealt the way a new game
// is dealt, as the computer opponent calls them for every candidate board.
//
//   BM_InitFindPaths/<variant>   queries per second (items/s) over a fixed set of boards
//     variant 0: freshly dealt boards
//     variant 1: dealt boards after 0-40 random pushes of the stack tile (boards met in play)
//     variant 2: as 1, with 1-4 walls removed by the magic wand (one per player)
//   BM_Survey/<variant>          one pass over 2000 boards (CORV_SURVEY_BOARDS) x 16 pairs: the largest path
//   count, the
//                                slowest single query (relative to the median) and the board seed
//                                that produced it, printed as counters
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Ai/Graph.h"
#include "Base/Timer.h"
#include "board/BoardDeal.h"

namespace {

struct Query {
    int board;
    int start, target; // unique ids
};

struct Boards {
    std::vector<BASEMAP*> boards;
    std::vector<Query> queries;
    ~Boards() {
        for (BASEMAP* b : boards)
            delete b;
    }
};

int RandomInnerField() {
    return TimerRandomRange(1, 7) * BOARD_WIDTH + TimerRandomRange(1, 7);
}

// A board as the game meets it: dealt, then pushed about and opened up by wands.
void MakeBoard(BASEMAP& b, uint32_t seed, int variant) {
    GameClock().Reseed(seed);
    boarddeal::Deal(b, static_cast<int>(seed & 1), 4);
    if (variant >= 1) {
        const int pushes = TimerRandomRange(0, 40);
        for (int i = 0; i < pushes; ++i) {
            int slot = TimerRandomRange(0, 11);
            if (slot == b.GetBlockedSlot()) slot = b.NextInsertSlot(slot);
            b.SetStackField(InsertSlotField(slot));
            for (int r = TimerRandomRange(0, 3); r > 0; --r)
                b.RotateTile(true, -1);
            b.ShiftMap(true);
        }
    }
    if (variant >= 2) {
        const int wands = TimerRandomRange(1, 4);
        for (int w = 0; w < wands; ++w) {
            for (int tries = 0; tries < 20; ++tries) {
                const int field = RandomInnerField();
                const int dir = 1 << TimerRandomRange(0, 3);
                if (b.GetMapField(field)->bounds & dir) {
                    b.UseMagicWand(w, field, dir);
                    break;
                }
            }
        }
    }
}

// `pairs` reachable pairs per board (fewer when a board has small regions only).
void Build(Boards& set, int boardCount, int pairs, int variant, uint32_t seedBase) {
    GRAPH g;
    for (int i = 0; i < boardCount; ++i) {
        auto* b = new BASEMAP(9, 9);
        MakeBoard(*b, seedBase + static_cast<uint32_t>(i), variant);
        g.InitFromBoard(*b);
        int found = 0;
        for (int tries = 0; tries < pairs * 20 && found < pairs; ++tries) {
            const int s = b->GetUniqueId(RandomInnerField());
            const int t = b->GetUniqueId(RandomInnerField());
            if (s == t || !g.IsReachable(s, t)) continue;
            set.queries.push_back(Query{static_cast<int>(set.boards.size()), s, t});
            ++found;
        }
        set.boards.push_back(b);
    }
}

void BM_InitFindPaths(benchmark::State& state) {
    Boards set;
    Build(set, 200, 16, static_cast<int>(state.range(0)), 1000);
    GRAPH g;
    size_t q = 0;
    int64_t paths = 0;
    for (auto _ : state) {
        const Query& query = set.queries[q];
        g.InitFromBoard(*set.boards[query.board]);
        paths += g.FindPaths(query.start, query.target);
        if (++q == set.queries.size()) q = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["paths_per_query"] =
        benchmark::Counter(static_cast<double>(paths) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_InitFindPaths)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

struct Timed {
    double us;
    uint32_t seed;
    int start, target;
};

double TimeQuery(GRAPH& g, const BASEMAP& b, int s, int t) {
    const auto t0 = std::chrono::steady_clock::now();
    g.InitFromBoard(b);
    g.FindPaths(s, t);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Survey(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    for (auto _ : state) {
        int maxPaths = 0, maxNearest = 0, truncated = 0;
        uint32_t maxPathsSeed = 0;
        std::vector<Timed> timed;
        std::vector<int> counts, nearestCounts;
        GRAPH g;
        BASEMAP b(9, 9);
        const char* env = std::getenv("CORV_SURVEY_BOARDS"); // a longer survey on request
        const uint32_t boards = env ? static_cast<uint32_t>(std::atoi(env)) : 2000u;
        for (uint32_t seed = 50000; seed < 50000 + boards; ++seed) {
            MakeBoard(b, seed, variant);
            for (int k = 0; k < 16; ++k) {
                const int s = b.GetUniqueId(RandomInnerField());
                const int t = b.GetUniqueId(RandomInnerField());
                if (s == t) continue;
                const double us = TimeQuery(g, b, s, t);
                const int n = g.IsFound() ? g.Paths().Count() : g.NearestPaths().Count();
                truncated += g.WasTruncated();
                if (!g.IsFound()) {
                    nearestCounts.push_back(n);
                    maxNearest = std::max(maxNearest, n);
                    continue;
                }
                timed.push_back(Timed{us, seed, s, t});
                counts.push_back(n);
                if (n > maxPaths) {
                    maxPaths = n;
                    maxPathsSeed = seed;
                }
            }
        }
        // single timings are noisy (the machine is shared): the slowest queries are timed again,
        // best of 20, before the worst one is named
        std::sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& c) { return a.us < c.us; });
        const double median = timed[timed.size() / 2].us;
        Timed worst{0, 0, 0, 0};
        for (size_t i = timed.size() > 20 ? timed.size() - 20 : 0; i < timed.size(); ++i) {
            MakeBoard(b, timed[i].seed, variant);
            double best = 1e30;
            for (int r = 0; r < 20; ++r)
                best = std::min(best, TimeQuery(g, b, timed[i].start, timed[i].target));
            if (best > worst.us) worst = Timed{best, timed[i].seed, timed[i].start, timed[i].target};
        }
        std::sort(counts.begin(), counts.end());
        std::sort(nearestCounts.begin(), nearestCounts.end());
        state.counters["reachable_queries"] = static_cast<double>(counts.size());
        state.counters["paths_p50"] = counts[counts.size() / 2];
        state.counters["paths_p99"] = counts[counts.size() * 99 / 100];
        state.counters["paths_max"] = maxPaths;
        state.counters["paths_max_seed"] = maxPathsSeed;
        state.counters["nearest_p99"] = nearestCounts[nearestCounts.size() * 99 / 100];
        state.counters["nearest_max"] = maxNearest;
        state.counters["worst_over_median"] = worst.us / median;
        state.counters["worst_seed"] = worst.seed;
        state.counters["truncated"] = truncated;
    }
}
BENCHMARK(BM_Survey)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Run by the main program of bench_ai (AiBench.cpp).
