// The computer opponent's search on positions met in play.
//
// A fixed, seeded set of positions per player count (2, 3, 4): dealt as the game deals them and
// advanced by a few random legal turns (tests/ai/AiPositions.h); the player on turn is a computer
// player of the level under test. Every position is searched at every level 0..4.
//
//   Survey (printed before the benchmarks): per player count and level the median, 95th
//   percentile and maximum time per move, nodes per move (median / max), path-search steps and the
//   peak memory of one search; every returned move is checked for legality on the real board;
//   the stack depth of the deepest search is measured on a painted stack.
//   BM_Search/<players>/<level>: Google Benchmark over the same positions (time per move).
//
// Options (before the Google Benchmark ones):
//   --positions N   positions per player count (default 200)
//   --reference     time the literal reference search instead (slow; the "before" figures)
//   --compare       also run the reference on every position and require the same choice
//   --save DIR      write the slowest position of each level as DIR/slowest_level<N>.sav
//   --players P     only P players; --level L  only level L
//   --turns N       positions advanced by 1..N turns (default 16)
//   --survey-only   skip the Google Benchmark part
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ai/Graph.h"
#include "Ai/Thinx.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Thread.h"
#include "ai/AiPositions.h"
#include "ai/ThinxReference.h"

namespace {

// Times the computer opponent's search and checks the moves it returns. main turns the options
// into the globals below, runs Survey, and goes on to Google Benchmark only when Survey found no
// failure and the options allow it. A position is known by its player count and index alone, so
// Survey keeps no boards and deals the slowest one again from its seed for the stack measurement
// and the save. The shared game clock is reseeded before every timed search, so repeats and the
// reference comparison start from the same random state.
int gPositions = 200;
int gOnlyPlayers = 0; // 0: 2, 3 and 4
int gOnlyLevel = -1;  // -1: every level
int gMaxTurns = 16;
bool gReference = false;
bool gCompare = false;
std::string gSaveDir;

constexpr uint32_t kSeedBase = 7000000;

// The seeds of different player counts stay apart while the index is below 100000: 3 players and
// index 17 give 7000000 + 300000 + 17 = 7300017. The level is not part of the seed.
uint32_t PositionSeed(int players, int i) {
    return kSeedBase + 100000u * static_cast<uint32_t>(players) + static_cast<uint32_t>(i);
}

// Returns false when no position could be made from the seed; the loops that collect positions
// then leave that index out.
bool MakePosition(BASEMAP& b, int players, int i, int level) {
    aipos::Options o;
    o.players = players;
    o.level = level;
    o.minTurns = 1;
    o.maxTurns = gMaxTurns;
    return aipos::Make(b, PositionSeed(players, i), o);
}

// ---- legality of a returned move on the real board -------------------------------------------

bool Connected(const GRAPH& g, int a, int b) {
    const GRAPHNODE* n = g.FindNode(a);
    if (!n) return false;
    // Only the first `possible` entries count as connections, and an entry among them may be null.
    // The test goes one way, from a to b.
    for (int s = 0; s < n->possible; ++s)
        if (n->connections[s] && n->connections[s]->id == b) return true;
    return false;
}

// Empty when the move is legal, else what is wrong.
std::string CheckMove(const BASEMAP& real, const THINX& t) {
    const THINX_MOVE* m = t.Result();
    // Finding no move counts as legal here; Survey counts it in its "none" column.
    if (!m) return "";
    const int slot = InsertSlotOfField(m->stackField);
    if (slot < 0) return "stack field is no insert field";
    if (slot == real.GetBlockedSlot() || slot == real.GetStackSlot())
        return "pushes in from the blocked slot";
    // The move is replayed on a copy, because the untouched board is still needed for the goal
    // test below and for later searches of the same position.
    BASEMAP b(real);
    if (!b.SetStackField(m->stackField)) return "stack field refused";
    for (int r = 0; r < m->rotations; ++r)
        b.RotateTile(true, -1);
    if (!b.ShiftMap(true)) return "shift refused";
    const int p = b.GetCurrentPlayer();
    // The result path leaves out the starting field, so the walk is begun with the player's field,
    // read after the push since that is the board the player walks on.
    std::vector<int> ids{b.GetUniqueId(b.GetPlayerField(p))};
    for (int i = 0; i < t.ResultCount(); ++i)
        ids.push_back(t.ResultPath()[i]);
    GRAPH g;
    if (!g.InitFromBoard(b)) return "no graph";
    // With the wand the last id is reached through a wall and not over a graph connection, so it
    // is left out of the walk. For the ids {start, a, goal}, walked is 2 and only start to a is
    // tested.
    const size_t walked = m->usesWand ? ids.size() - 1 : ids.size();
    for (size_t i = 1; i < walked; ++i)
        if (!Connected(g, ids[i - 1], ids[i])) return "path step " + std::to_string(i) + " not connected";
    if (m->usesWand) {
        const int from = b.FindFieldOfId(ids[ids.size() - 2]);
        const int to = b.FindFieldOfId(ids.back());
        if (from != m->wandField) return "wand field is not where the walk ends";
        // FindMagicWandDirection is given a player and no field, so the figure has to stand at the
        // end of the walk before it is asked.
        b.MovePlayer(p, from);
        int dir = 0;
        if (!b.FindMagicWandDirection(p, dir) || dir != m->wandDirection || to != b.GetCurrentGoalField(p))
            return "wand use not allowed";
    }
    // The end of the walk may match the goal's field as it was before the push or as it is after
    // it; only a walk that misses both is reported.
    if (m->reachesGoal && b.FindFieldOfId(ids.back()) != real.GetCurrentGoalField(p) &&
        b.FindFieldOfId(ids.back()) != b.GetCurrentGoalField(p))
        return "reachesGoal but the walk does not end on the goal";
    // A move marked lostPath is exempt from this test, and a walk of one id has no step to test.
    // The single steps were checked above; this looks at the path as a whole.
    if (!m->lostPath && walked > 1 && !g.IsKnownPath(ids.data(), static_cast<int>(walked)))
        return "path is not a simple path of the board";
    return "";
}

// ---- stack measurement -----------------------------------------------------------------------

constexpr size_t kPaint = 192 * 1024;

// Fills 196608 bytes below the caller's frame with a known pattern that stays there after the
// return. noinline gives the buffer a frame of its own; volatile and the empty asm keep the
// compiler from dropping writes that nothing here reads.
__attribute__((noinline)) void PaintStack() {
    volatile uint8_t buf[kPaint];
    for (size_t i = 0; i < kPaint; ++i)
        buf[i] = 0xA5;
    __asm__ volatile("" : : "r"(buf) : "memory");
}

// Reads what PaintStack left in the same stack area (its frame sits where PaintStack's was).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((noinline)) size_t UsedStack() {
    // Left without a value on purpose: initialising it would wipe out the traces that are to be
    // read.
    volatile uint8_t buf[kPaint];
    size_t i = 0;
    // The stack grows downwards, so index 0 is the deepest byte and the first one that lost the
    // pattern marks how far the search got. If that is index 150000, the result is 196608 - 150000
    // = 46608 bytes. The result cannot exceed kPaint.
    while (i < kPaint && buf[i] == 0xA5)
        ++i;
    return kPaint - i;
}
#pragma GCC diagnostic pop

struct StackProbe {
    BASEMAP* board;
    int level;
    size_t used;
    // Set last by the thread. The release store and the acquire load in MeasureStack make `used`
    // visible to the waiting thread.
    std::atomic<int> done{0};
};

void StackThread(void* arg) {
    auto* probe = static_cast<StackProbe*>(arg);
    PaintStack();
    {
        // The inner block destroys the search object before the stack is read, so the stack used
        // by its destructor counts too.
        THINX t(probe->level, probe->board);
        t.Prepare(probe->board);
        t.Compute();
    }
    probe->used = UsedStack();
    probe->done.store(1, std::memory_order_release);
}

// Runs one search on a thread of its own, so that the painted area lies in a fresh stack. A result
// of 0 means the thread could not be created.
size_t MeasureStack(BASEMAP& board, int level) {
    StackProbe probe{&board, level, 0};
    THREAD th{};
    if (Thread_Create(&th, StackThread, &probe, 1, 1024 * 1024) != 0) return 0;
    // The probe lives in this frame and the thread writes to it, so the function must not return
    // before done is set.
    while (!probe.done.load(std::memory_order_acquire))
        SleepMs(1);
    ThreadClose(&th);
    return probe.used;
}

// ---- survey ----------------------------------------------------------------------------------

struct Sample {
    double ms;
    int nodes;
    uint64_t steps;
    size_t bytes;
    int position;
};

// Takes the values by copy because it sorts them, and picks the nearest rank without
// interpolating. With 200 values, q = 0.95 gives 189.05 + 0.5, cut to index 189; q = 0.5 gives
// index 100, and q = 1.0 the maximum.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(k, v.size() - 1)];
}

// Node count of the latest reference search, left here by TimeOnce because its return value is the
// time.
int gReferenceNodes = 0;

double TimeOnce(BASEMAP& board, int level, uint32_t seed, THINX& t) {
    // Reseeding happens before the clock is read, so it costs no measured time and every repeat of
    // a position draws the same random numbers.
    GameClock().Reseed(seed);
    const auto t0 = std::chrono::steady_clock::now();
    // In reference mode t is never run, so it holds no result to check; Survey skips the legality
    // test and the comparison then, even with --compare.
    if (gReference)
        gReferenceNodes = thinxref::Search(board, level).nodes;
    else
        t.Compute();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int Survey() {
    std::printf("Computer opponent: %d positions per player count, %s\n", gPositions,
                gReference ? "REFERENCE search" : "THINX");
    std::printf("%-7s %-5s %9s %9s %9s %8s %8s %12s %9s %8s %7s\n", "players", "level", "median_ms", "p95_ms",
                "max_ms", "nodes50", "nodesMax", "steps/move", "peak_KB", "moves", "none");
    int illegal = 0, mismatches = 0;
    size_t deepestStack = 0;
    // The level is the outer loop so that the slowest position of a level is found across all
    // player counts.
    for (int level = 0; level < THINX_LEVEL_COUNT; ++level) {
        if (gOnlyLevel >= 0 && level != gOnlyLevel) continue;
        double slowestMs = -1;
        int slowestPlayers = 0, slowestPosition = 0;
        for (int players = 2; players <= 4; ++players) {
            if (gOnlyPlayers && players != gOnlyPlayers) continue;
            std::vector<Sample> samples;
            int moves = 0, none = 0;
            for (int i = 0; i < gPositions; ++i) {
                BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
                // A skipped index adds no sample, so a row can rest on fewer than gPositions
                // searches.
                if (!MakePosition(board, players, i, level)) continue;
                // Gives the search a fixed seed of its own, different from the one that dealt the
                // board.
                const uint32_t seed = PositionSeed(players, i) ^ 0x5A5A5Au;
                THINX t(level, &board);
                // Prepare stays outside the measured time here, whereas BM_Search measures it
                // along with the search.
                t.Prepare(&board);
                double ms = TimeOnce(board, level, seed, t);
                // the machine is shared: a time above 1 ms is measured again, best of three
                for (int again = 0; again < 2 && ms > 1.0; ++again)
                    ms = std::min(ms, TimeOnce(board, level, seed, t));
                if (!gReference) {
                    const std::string why = CheckMove(board, t);
                    if (!why.empty()) {
                        ++illegal;
                        std::printf("ILLEGAL MOVE players %d level %d position %d: %s\n", players, level, i,
                                    why.c_str());
                    }
                    t.Result() ? ++moves : ++none;
                    if (gCompare) {
                        // The clock was advanced by the search just timed; it goes back to the
                        // same seed so that the reference faces the same random choices.
                        GameClock().Reseed(seed);
                        const thinxref::Result ref = thinxref::Search(board, level);
                        const THINX_MOVE* m = t.Result();
                        // A truncated reference graph counts as agreement, since its choice is no
                        // yardstick. Otherwise both must find a move or both none, and for a found
                        // move the node counts must match as well as the listed fields.
                        const bool same =
                            ref.graphTruncated ||
                            (ref.found == (m != nullptr) &&
                             (!m ||
                              (ref.move.stackField == m->stackField && ref.move.rotations == m->rotations &&
                               ref.move.stepCount == m->stepCount && ref.move.targetField == m->targetField &&
                               ref.move.usesWand == (m->usesWand != 0) &&
                               ref.move.lostPath == (m->lostPath != 0) && ref.nodes == t.NodesBuilt())));
                        if (!same) {
                            ++mismatches;
                            std::printf("MISMATCH players %d level %d position %d\n", players, level, i);
                        }
                    }
                }
                // The time kept is the lowest of up to three runs.
                samples.push_back(Sample{ms, gReference ? gReferenceNodes : t.NodesBuilt(), t.PathSteps(),
                                         t.PeakBytes(), i});
                if (ms > slowestMs) {
                    slowestMs = ms;
                    slowestPlayers = players;
                    slowestPosition = i;
                }
            }
            std::vector<double> ms, nodes, steps;
            size_t peak = 0;
            for (const Sample& s : samples) {
                ms.push_back(s.ms);
                nodes.push_back(s.nodes);
                steps.push_back(static_cast<double>(s.steps));
                peak = std::max(peak, s.bytes);
            }
            // The maximum columns are the 1.0 percentile, and the steps figure is the median over
            // the positions, not a mean.
            std::printf("%-7d %-5d %9.2f %9.2f %9.2f %8.0f %8.0f %12.0f %9.1f %8d %7d\n", players, level,
                        Percentile(ms, 0.5), Percentile(ms, 0.95), Percentile(ms, 1.0),
                        Percentile(nodes, 0.5), Percentile(nodes, 1.0), Percentile(steps, 0.5),
                        static_cast<double>(peak) / 1024.0, moves, none);
            std::fflush(stdout);
        }
        BASEMAP slowest(BOARD_WIDTH, BOARD_HEIGHT);
        MakePosition(slowest, slowestPlayers, slowestPosition, level);
        std::printf("        level %d slowest: %d players, position %d (seed %" PRIu32 "), %.1f ms\n", level,
                    slowestPlayers, slowestPosition, PositionSeed(slowestPlayers, slowestPosition),
                    slowestMs);
        if (!gReference) {
            const size_t used = MeasureStack(slowest, level);
            deepestStack = std::max(deepestStack, used);
            std::printf("        stack used by that search: %zu bytes\n", used);
        }
        if (!gSaveDir.empty()) {
            const std::string file = gSaveDir + "/slowest_level" + std::to_string(level) + ".sav";
            std::printf("        saved as %s: %s\n", file.c_str(),
                        slowest.Save(file.c_str()) ? "ok" : "FAILED");
        }
    }
    if (!gReference) {
        std::printf("deepest stack of the slowest searches: %zu bytes (search thread stack %u bytes)\n",
                    deepestStack, THINX_STACK_BYTES);
        // The deepest recursion there is: a board without walls, where walks cross all 49 fields
        // (path search 49 calls deep) in a five-ply tree.
        BASEMAP open(BOARD_WIDTH, BOARD_HEIGHT);
        MakePosition(open, 2, 0, 3);
        // Clearing the bounds of each tile removes its walls; fields without a tile are passed
        // over.
        for (int f = 0; f < BOARD_FIELDS; ++f)
            if (MAP_FIELD* tile = open.GetMapField(f)) tile->bounds = 0;
        // Makes the player on turn the only computer player of the two.
        for (int i = 0; i < 2; ++i)
            open.SetAIPlayer(i, i == open.GetCurrentPlayer());
        std::printf("stack of a search on a board without walls (level 3, 2 players): %zu bytes\n",
                    MeasureStack(open, 3));
        std::printf("illegal moves: %d%s\n", illegal, gCompare ? "" : " (reference comparison off)");
        if (gCompare) std::printf("choices different from the reference: %d\n", mismatches);
    }
    // Both counts change only outside reference mode, so a reference run always returns 0.
    return illegal + mismatches;
}

// ---- Google Benchmark ------------------------------------------------------------------------

void BM_Search(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    const int count = std::min(gPositions, 50);
    // The boards are dealt before the timed loop, at most 50 of them, and are deleted at the end
    // of this function.
    std::vector<BASEMAP*> boards;
    for (int i = 0; i < count; ++i) {
        auto* b = new BASEMAP(BOARD_WIDTH, BOARD_HEIGHT);
        if (MakePosition(*b, players, i, level))
            boards.push_back(b);
        else
            delete b;
    }
    size_t k = 0;
    int64_t nodes = 0;
    for (auto _ : state) {
        BASEMAP* b = boards[k];
        // The seed follows the board's index, so a board is searched with the same random numbers
        // each time its turn comes round: index 0 with seed 1, index 49 with seed 50.
        GameClock().Reseed(static_cast<uint32_t>(k) + 1);
        THINX t(level, b);
        t.Prepare(b);
        t.Compute();
        nodes += t.NodesBuilt();
        if (++k == boards.size()) k = 0;
    }
    // This is a mean over all iterations, while the survey prints median and maximum.
    state.counters["nodes_per_move"] =
        benchmark::Counter(static_cast<double>(nodes) / static_cast<double>(state.iterations()));
    for (BASEMAP* b : boards)
        delete b;
}
// Registers 3 x 5 = 15 benchmarks; --players and --level narrow the survey but not these.
BENCHMARK(BM_Search)->ArgsProduct({{2, 3, 4}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace

int main(int argc, char** argv) {
    InitBLMEM(nullptr, 0);
    InitBL();
    LogAllOff();
    bool surveyOnly = false;
    // Google Benchmark expects the program name first; arguments not recognised below are
    // collected behind it and handed on.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last falls through to the rest. Zero, negative
        // or non-numeric counts become 1.
        if (!std::strcmp(argv[i], "--positions") && i + 1 < argc)
            gPositions = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--reference"))
            gReference = true;
        else if (!std::strcmp(argv[i], "--compare"))
            gCompare = true;
        else if (!std::strcmp(argv[i], "--save") && i + 1 < argc)
            gSaveDir = argv[++i];
        else if (!std::strcmp(argv[i], "--turns") && i + 1 < argc)
            gMaxTurns = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--players") && i + 1 < argc)
            gOnlyPlayers = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--level") && i + 1 < argc)
            gOnlyLevel = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--survey-only"))
            surveyOnly = true;
        else
            rest.push_back(argv[i]);
    }
    const int failures = Survey();
    // The exit status is 1 and not the number of failures, because a status keeps only 8 bits and
    // 256 failures would read as success. A reference run ends here too, since BM_Search always
    // runs THINX.
    if (failures || surveyOnly || gReference) return failures ? 1 : 0;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
