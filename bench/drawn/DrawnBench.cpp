// The overview as the game draws it while a row slides: a dealt four-player board (the tiles with
// their walls and posts, the stack tile, four figures, 28 goal objects) from the generated sprite
// files, on a 16-bit 800 x 600 display without window. One iteration is one frame: the clock moves
// 16 ms, the engine processes the shift and draws the board. Then the draw list alone: its rebuild
// as Process does it (the order is kept while the footprints stay as they were, as they do while
// a row slides), the order computed afresh for the same 303 objects, the order while a figure
// walks (its footprint moves every frame), and the exchange sort it replaces, for comparison.
// Every benchmark reports its median and 95th percentile in microseconds and as multiples of one
// full-screen copy (memcpy of the 960,000 bytes of the 16-bit frame, timed on the thread's CPU
// clock): *_x_copy. Sprite files: $CORV_DATA (the data directory's parent) or the build's.
#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Gfx/GfxSys.h"
#include "Drawn/GfxIsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/TurnDriverHarness.h"
#include "support/ReferenceDrawOrder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Scene {
    Scene() {
        SetOutputs(0);
        LogAllOff();
        InitBL();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER, false) != 1) return;
        plat::SetManualClock(true);
        GameClock().Reseed(11);
        GameClock().Update();
        const char* env = std::getenv("CORV_DATA");
        const std::string dir = std::string(env ? env : CORV_BENCH_DATA_DIR) + "/data/obj";
        auto lib = std::make_unique<corv::GFXSPRITELIB>();
        if (!lib->LoadSprites(dir.c_str())) return;
        sprites = lib.get();
        auto e = std::make_unique<corv::GFXISOENGINE>();
        e->SetOrigin(corv::iso::kOriginX, corv::iso::kOriginY);
        e->SetDefaultPickPolygon(corv::iso::kPickPolygon);
        e->SetSpriteLib(sprites);
        engine = e.get();
        corv::Presentation p;
        p.sprites = std::move(lib);
        p.engine = std::move(e);
        p.fields = std::make_unique<corv::FieldManager>(nullptr, nullptr);
        p.fields->AddStandInRawFields();
        p.effects = std::make_unique<corv::EffectRecorder>();
        p.sound = &corv::HeadlessSound();
        map = std::make_unique<GAMEMAP>(std::move(p));
        GAME_DATA gd;
        gd.InitLevel();
        TextInfoLoader cfg;
        const int levels[MAX_PLAYERS] = {2, 2, 2, 2};
        if (!map->IsOk() || !HarnessConfig(cfg, 4, levels, false) || !map->NewGame(1, gd, &cfg)) return;
        screen.reset(gfx.CreateOSGFX());
        copy.reset(gfx.CreateOSGFX());
        ok = screen && copy && screen->Create(0, 0, 800, 600, 0) == 0 && copy->Create(0, 0, 800, 600, 0) == 0;
    }
    GFXSYS gfx;
    corv::GFXSPRITELIB* sprites = nullptr;
    corv::GFXISOENGINE* engine = nullptr;
    std::unique_ptr<GAMEMAP> map;
    std::unique_ptr<OSGFX> screen, copy;
    bool ok = false;
};

Scene& TheScene() {
    static Scene s;
    return s;
}

double ThreadUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Median microseconds of one memcpy of a full-screen 16-bit 800 x 600 frame (thread CPU time).
double FullScreenCopyUs() {
    static const double us = [] {
        const size_t bytes = 800u * 600u * 2u;
        std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
        std::vector<double> t;
        for (int i = 0; i < 2000; ++i) {
            const double s = ThreadUs();
            std::memcpy(b.data(), a.data(), bytes);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            t.push_back(ThreadUs() - s);
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }();
    return us;
}

void Percentiles(benchmark::State& state, std::vector<double>& us, const std::string& prefix = "") {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2], p95 = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    state.counters[prefix + "median_us"] = median;
    state.counters[prefix + "p95_us"] = p95;
    state.counters[prefix + "median_x_copy"] = median / FullScreenCopyUs();
    state.counters[prefix + "p95_x_copy"] = p95 / FullScreenCopyUs();
}

void BM_OverviewWhileRowShifts(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<double> us, cpu;
    bool rightwards = true;
    for (auto _ : state) {
        if (!s.engine->IsShifting()) {
            s.engine->ShiftRow(4, rightwards, 500);
            rightwards = !rightwards;
        }
        plat::AdvanceManualClock(16);
        GameClock().Update();
        const double c0 = ThreadUs();
        const auto t0 = std::chrono::steady_clock::now();
        s.engine->Process();
        s.sprites->UpdateAll();
        s.engine->DrawOn(*s.screen);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(ThreadUs() - c0);
    }
    state.counters["objects"] = static_cast<double>(s.engine->DrawList().size());
    Percentiles(state, us);
    Percentiles(state, cpu, "cpu_");
}
BENCHMARK(BM_OverviewWhileRowShifts)->Unit(benchmark::kMicrosecond);

// The draw list rebuilt as Process rebuilds it on every frame of a shift: the objects collected,
// their footprints compared with the last ones and, being the same, the order kept.
void BM_DrawListRebuild(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        s.engine->Invalidate();
        const double t0 = ThreadUs();
        s.engine->Process();
        us.push_back(ThreadUs() - t0);
    }
    state.counters["objects"] = static_cast<double>(s.engine->DrawList().size());
    Percentiles(state, us);
}
BENCHMARK(BM_DrawListRebuild)->Unit(benchmark::kMicrosecond);

// The order itself for the board's objects, computed afresh each time (arg 1: the exchange sort it
// replaces).
void BM_DrawOrder(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<corv::ISOOBJECT*> objects;
    std::vector<corv::iso::DrawItem> items;
    s.engine->CollectDrawItems(objects, items);
    std::vector<int> order;
    std::vector<double> us;
    for (auto _ : state) {
        const double t0 = ThreadUs();
        if (state.range(0) == 0)
            corv::iso::DrawOrder(items, order);
        else
            order = drawref::ExchangeSortOrder(items);
        us.push_back(ThreadUs() - t0);
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["objects"] = static_cast<double>(items.size());
    Percentiles(state, us);
}
BENCHMARK(BM_DrawOrder)->ArgName("exchange_sort")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Process while a figure walks to its neighbour field: its footprint moves every frame, so the
// order is computed every frame.
void BM_DrawListWhileFigureWalks(benchmark::State& state) {
    Scene& s = TheScene();
    corv::SPRITEBASE* figure = s.ok ? s.sprites->FindInstanceByDefID(50) : nullptr;
    if (figure == nullptr) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<double> us;
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 45;
        s.engine->SetObjectMove(figure, step, step * 41 / 45);
        const double t0 = ThreadUs();
        s.engine->Process();
        us.push_back(ThreadUs() - t0);
    }
    s.engine->ResetObjectMove(figure);
    Percentiles(state, us);
}
BENCHMARK(BM_DrawListWhileFigureWalks)->Unit(benchmark::kMicrosecond);

void BM_FullScreenCopy(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no display or no sprite files (set CORV_DATA)");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.screen->Copy(s.copy.get(), 0);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    Percentiles(state, us);
}
BENCHMARK(BM_FullScreenCopy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
